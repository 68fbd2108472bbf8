#include <vantrel/context/app_context.hpp>
#include <vantrel/context/build_settings.hpp>
#include <vantrel/context/embedded_assets.hpp>
#include <vantrel/context/permissions.hpp>

namespace vantrel::context {

namespace {

namespace bs = vantrel::build_settings;

WindowDefinition main_window() {
  WindowDefinition w;
  w.label = "main";
  w.create = true;
  w.url = "/";
  w.title = "Vantrel";
  w.width = 800;
  w.height = 600;
  // Below the default size on purpose: leaving the maximised state never gives less.
  w.minWidth = 1024;
  w.minHeight = 720;
  w.maximized = true;
  w.decorations = false;  // the UI draws its own title bar
  w.dragDropEnabled = false;  // the page handles drops itself
  w.resizable = w.maximizable = w.minimizable = w.closable = true;
  w.focus = w.focusable = w.visible = w.shadow = true;
  w.allowLinkPreview = true;
  w.incognito = false;  // storage survives a restart
  w.zoomHotkeysEnabled = false;  // the UI zooms itself
  w.fullscreen = w.transparent = w.alwaysOnTop = w.alwaysOnBottom = false;
  w.visibleOnAllWorkspaces = w.skipTaskbar = w.center = false;
  return w;
}

// The minisign public-key file, as the updater expects it: Base64 of the whole file. Empty when
// the build has no key file; the updater then refuses every package.
std::string update_pubkey() {
  if (!bs::updatePubkeyFileFound) return {};
  return base64_encode(bs::updatePubkeyFileText);
}

}  // namespace

AppContext build_generated_context() {
  AppContext ctx;

  ApplicationConfig& c = ctx.config;
  c.productName = "Vantrel";
  c.version = "1.0.0";
  c.identifier = "id.co.vantrel";
  c.windows = {main_window()};
  c.security = SecuritySettings{};  // no content security policy, no isolation, no asset protocol
  c.plugins["updater"] = Json{
      {"endpoints", Json::array({std::string(bs::updateUrl)})},
      {"dangerousInsecureTransportProtocol", false},
      {"pubkey", update_pubkey()},
  };
  c.frontendDist = "../dist";
  c.bundleIcons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                   "icons/icon.ico"};

  ctx.assets = &embedded_assets();
  ctx.defaultWindowIcon = Icon{32, 32, default_window_icon_rgba()};
  ctx.packageInfo = AppPackageInfo{"Vantrel", "1.0.0", "you", "Vantrel", "vantrel"};
  ctx.permissions = &permission_table();
  return ctx;
}

}  // namespace vantrel::context
