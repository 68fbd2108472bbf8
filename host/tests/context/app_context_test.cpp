// The context's values, the icon, and the names derived from the identifier.

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <vantrel/context/app_context.hpp>
#include <vantrel/context/app_names.hpp>
#include <vantrel/context/build_settings.hpp>
#include <vantrel/context/embedded_assets.hpp>
#include <vantrel/context/permissions.hpp>

namespace {

using namespace vantrel::context;
namespace bs = vantrel::build_settings;

// The last two checks compare addresses: the context has to point at the very tables that
// embedded_assets() and permission_table() return, so an equal copy would fail.
TEST(AppContext, ConfigurationValues) {
  const AppContext ctx = build_generated_context();
  const ApplicationConfig& c = ctx.config;
  EXPECT_EQ(c.productName, "Vantrel");
  EXPECT_EQ(c.version, "1.0.0");
  EXPECT_EQ(c.identifier, "id.co.vantrel");
  EXPECT_EQ(c.frontendDist, "../dist");
  EXPECT_EQ(c.bundleIcons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                                     "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_FALSE(c.security.contentSecurityPolicy);
  EXPECT_FALSE(c.security.devContentSecurityPolicy);
  EXPECT_FALSE(c.security.freezePrototype);
  EXPECT_FALSE(c.security.assetProtocolEnabled);
  EXPECT_TRUE(c.security.customHeaders.empty());
  EXPECT_FALSE(c.security.isolation);

  const AppPackageInfo& p = ctx.packageInfo;
  EXPECT_EQ(p.name, "Vantrel");
  EXPECT_EQ(p.version, "1.0.0");
  EXPECT_EQ(p.authors, "you");
  EXPECT_EQ(p.description, "Vantrel");
  EXPECT_EQ(p.packageName, "vantrel");

  EXPECT_EQ(ctx.assets, &embedded_assets());
  EXPECT_EQ(ctx.permissions, &permission_table());
}

TEST(AppContext, TheOneWindow) {
  const AppContext ctx = build_generated_context();
  // Ends the test on a wrong count, because windows[0] on an empty vector would be undefined
  // behaviour.
  ASSERT_EQ(ctx.config.windows.size(), 1u);
  const WindowDefinition& w = ctx.config.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create);
  EXPECT_EQ(w.url, "/");
  EXPECT_EQ(w.title, "Vantrel");
  EXPECT_EQ(w.width, 800);
  EXPECT_EQ(w.height, 600);
  EXPECT_EQ(w.minWidth, 1024);
  EXPECT_EQ(w.minHeight, 720);
  EXPECT_FALSE(w.maxWidth);
  EXPECT_FALSE(w.maxHeight);
  EXPECT_FALSE(w.x);
  EXPECT_FALSE(w.y);
  EXPECT_TRUE(w.maximized);
  EXPECT_FALSE(w.decorations);
  EXPECT_FALSE(w.dragDropEnabled);
  EXPECT_FALSE(w.zoomHotkeysEnabled);
  for (bool on : {w.resizable, w.maximizable, w.minimizable, w.closable, w.focus, w.focusable, w.visible, w.shadow,
                  w.allowLinkPreview}) {
    EXPECT_TRUE(on);
  }
  for (bool off : {w.incognito, w.fullscreen, w.transparent, w.alwaysOnTop, w.alwaysOnBottom,
                   w.visibleOnAllWorkspaces, w.skipTaskbar, w.center}) {
    EXPECT_FALSE(off);
  }
}

TEST(AppContext, UpdaterSettings) {
  const AppContext ctx = build_generated_context();
  ASSERT_EQ(ctx.config.plugins.size(), 1u);
  const Json& u = ctx.config.plugins.at("updater");
  // Exactly the three keys checked below; a fourth setting fails here until it gets a check of its
  // own.
  EXPECT_EQ(u.size(), 3u);
  EXPECT_EQ(u.at("endpoints"), Json::array({std::string(bs::updateUrl)}));
  EXPECT_EQ(u.at("dangerousInsecureTransportProtocol"), false);
  ASSERT_TRUE(u.at("pubkey").is_string());
  const std::string pubkey = u.at("pubkey");
  // A build without a key file must give an empty key, and then there is no file to compare with.
  if (!bs::updatePubkeyFileFound) {
    EXPECT_EQ(pubkey, "");
    return;
  }
  // The key file as it is on disk, Base64-encoded whole.
  std::ifstream in(std::string(bs::updatePubkeyFilePath), std::ios::binary);
  // Binary mode keeps line ends as they are, so the comparison really is byte for byte.
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(file, bs::updatePubkeyFileText);
  EXPECT_EQ(pubkey, base64_encode(file));
  // A minisign public-key file: comment line + key line, 152 Base64 characters.
  EXPECT_EQ(pubkey.size(), 152u);
  // The prefix is 19 bytes: the first 18 fill 24 Base64 characters, and the last one shares its
  // group with whatever text follows it in the file. Only those 24 characters are fixed, so the
  // padded tail is cut off.
  EXPECT_TRUE(pubkey.starts_with(base64_encode("untrusted comment: ").substr(0, 24)));
}

TEST(AppContext, DefaultWindowIcon) {
  const AppContext ctx = build_generated_context();
  const Icon& icon = ctx.defaultWindowIcon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // Four bytes per pixel, row by row, alpha last. px(31, 31) starts at (31 * 32 + 31) * 4 = 4092,
  // so its alpha is byte 4095, the last one; the size check above keeps this in range.
  auto px = [&](int x, int y) { return &icon.rgba[static_cast<std::size_t>((y * 32 + x) * 4)]; };
  // Rounded corners are transparent, the body opaque.
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) EXPECT_EQ(px(x, y)[3], 0) << x << "," << y;
  EXPECT_EQ(px(16, 2)[3], 255);
  EXPECT_EQ(px(2, 16)[3], 255);
  // Blue ground, white mark.
  int white = 0, blue = 0;
  for (int i = 0; i < 1024; ++i) {
    const std::uint8_t* p = &icon.rgba[static_cast<std::size_t>(i) * 4];
    // Partly transparent pixels, such as smoothed edges, count towards neither colour.
    if (p[3] != 255) continue;
    if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
    // The sum is an int and cannot wrap at 255. A white pixel has red above 240 and would need
    // blue above 300, so no pixel counts as both.
    if (p[2] > p[0] + 60) ++blue;
  }
  EXPECT_GT(white, 60);
  EXPECT_GT(blue, 500);
  EXPECT_EQ(icon.rgba.data(), default_window_icon_rgba().data());  // constant data, not a copy
}

TEST(AppNames, SingleInstanceNames) {
  // The context is a temporary that is gone after this line, so the names must not point into its
  // identifier.
  const SingleInstanceNames n = single_instance_names(build_generated_context().config.identifier);
  EXPECT_EQ(n.mutex, "id.co.vantrel-sim");
  EXPECT_EQ(n.window_class, "id.co.vantrel-sic");
  EXPECT_EQ(n.window_name, "id.co.vantrel-siw");
}

TEST(AppNames, FoldersNamedAfterTheIdentifier) {
  const UserBaseFolders base{"/home/u/.config", "/home/u/.local/share", "/home/u/.cache", "/home/u/.local/state"};
  // data and local_data share the second base folder, and log goes under the fourth, the state
  // folder.
  const auto f = app_folders(base, "id.co.vantrel");
  EXPECT_EQ(f.config, "/home/u/.config/id.co.vantrel");
  EXPECT_EQ(f.data, "/home/u/.local/share/id.co.vantrel");
  EXPECT_EQ(f.local_data, "/home/u/.local/share/id.co.vantrel");
  EXPECT_EQ(f.cache, "/home/u/.cache/id.co.vantrel");
  EXPECT_EQ(f.log, "/home/u/.local/state/id.co.vantrel");
}

TEST(AppNames, FolderEdgeCases) {
  struct Case {
    std::string base, identifier, expected;
  };
  // Trailing slashes of the base collapse into one separator, and the root keeps its own. An
  // identifier that is empty, ".." or holds a slash would name the base itself, its parent or a
  // nested folder, so it gives no folder.
  const Case cases[] = {
      {"/x/", "id.co.vantrel", "/x/id.co.vantrel"},
      {"/x//", "id.co.vantrel", "/x/id.co.vantrel"},
      {"/", "id.co.vantrel", "/id.co.vantrel"},
      {"", "id.co.vantrel", ""},           // unknown base: no folder, never the working folder
      {"relative/dir", "id.co.vantrel", ""},
      {"/x", "", ""},
      {"/x", "..", ""},
      {"/x", "a/b", ""},
  };
  for (const auto& c : cases) {
    const auto f = app_folders(UserBaseFolders{c.base, c.base, c.base, c.base}, c.identifier);
    EXPECT_EQ(f.config, c.expected) << c.base << " + " << c.identifier;
    EXPECT_EQ(f.local_data, c.expected);
    EXPECT_EQ(f.log, c.expected);
  }
}

TEST(Base64, KnownVectors) {
  // Covers one, two and no bytes left over after the groups of three. The last case needs its
  // explicit length to keep the NUL: FF FE 00 splits into the 6-bit values 63, 63, 56 and 0, which
  // is "//4A".
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\x00", 3), "//4A"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(base64_encode(in), out);
}

}  // namespace
