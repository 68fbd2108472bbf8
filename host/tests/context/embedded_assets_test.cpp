// The embedded test page set: lookups, the path mapping and media types.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

#include <vantrel/context/embedded_assets.hpp>

namespace {

using namespace vantrel::context;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty vector, not as an error.
std::vector<std::uint8_t> file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The leading "/" has to go: joining a path with an absolute one drops the left side, and the test
// folder would be lost. The key must not be empty, or substr throws.
std::vector<std::uint8_t> page_bytes(std::string_view key) { return file_bytes(fs::path(VANTREL_TEST_PAGES) / key.substr(1)); }

TEST(EmbeddedAssets, CarriesEveryFileOfTheFolder) {
  const EmbeddedAssets& assets = embedded_assets();
  std::set<std::string> on_disk;
  for (const auto& e : fs::recursive_directory_iterator(VANTREL_TEST_PAGES)) {
    // Builds the key as the table spells it: relative to the folder, with forward slashes on each
    // platform and a "/" in front. Folders themselves get no key.
    if (e.is_regular_file()) on_disk.insert("/" + e.path().lexically_relative(VANTREL_TEST_PAGES).generic_string());
  }
  // Makes sure the test folder still holds a dot file and a name with a space and a non-ASCII
  // letter; without them the comparison below would prove less.
  ASSERT_TRUE(on_disk.contains("/.hidden-note"));
  ASSERT_TRUE(on_disk.contains("/pictures/caf\xC3\xA9 menu.svg"));
  std::set<std::string> packed;
  for (const auto& e : assets.entries()) packed.insert(std::string(e.key));
  // Equal sets mean that no file is missing and no entry is extra. A duplicate key would vanish in
  // the set, but the strict order check at the end catches it.
  EXPECT_EQ(packed, on_disk);
  for (const auto& key : on_disk) {
    auto bytes = assets.get(key);
    ASSERT_TRUE(bytes) << key;
    EXPECT_EQ(*bytes, page_bytes(key)) << key;
  }
  // Sorted, so that lookups can bisect.
  for (std::size_t i = 1; i < assets.entries().size(); ++i) {
    EXPECT_LT(assets.entries()[i - 1].key, assets.entries()[i].key);
  }
}

// get() takes a finished key and does no mapping, so "/" and "/index" find nothing here although
// resolve() answers both with the index page.
TEST(EmbeddedAssets, GetComparesKeysExactly) {
  const EmbeddedAssets& assets = embedded_assets();
  for (const char* key : {"/INDEX.HTML", "index.html", "/index.html/", "/index", "", "/", "/assets", "//index.html"}) {
    EXPECT_FALSE(assets.get(key)) << key;
  }
  // The path has 11 characters, so a length of 12 takes in the NUL. A lookup that stopped at the
  // NUL would wrongly find the page.
  EXPECT_FALSE(assets.get(std::string_view("/index.html\0", 12)));
  EXPECT_TRUE(assets.get("/index.html"));
}

struct Mapping {
  std::string request;
  std::string key;
  std::string media_type;
};

// The key expected is the first candidate of map_request_path() that is in the table. "/docs//"
// loses one slash and becomes "/docs/"; neither that nor its two suffixed forms exist, so the
// index page answers.
TEST(EmbeddedAssets, ResolvesRequestPaths) {
  const std::vector<Mapping> cases = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/index", "/index.html", "text/html"},
      // Routes of the UI load the one page.
      {"/login", "/index.html", "text/html"},
      {"/register?next=/x", "/index.html", "text/html"},
      {"/?trade=abc123", "/index.html", "text/html"},
      {"/#fragment", "/index.html", "text/html"},
      // Files.
      {"/assets/index-T3stH4sh.js", "/assets/index-T3stH4sh.js", "text/javascript"},
      {"/assets/index-T3stH4sh.js?v=1", "/assets/index-T3stH4sh.js", "text/javascript"},
      {"/assets/index-T3stH4sh.css", "/assets/index-T3stH4sh.css", "text/css"},
      {"/favicon.ico", "/favicon.ico", "image/x-icon"},
      {"/fonts/Sample-Regular.woff2#x", "/fonts/Sample-Regular.woff2", "font/woff2"},
      {"/manifest.json", "/manifest.json", "application/json"},
      {"/pictures/caf%C3%A9%20menu.svg", "/pictures/caf\xC3\xA9 menu.svg", "image/svg+xml"},
      {"/pictures/caf\xC3\xA9 menu.svg", "/pictures/caf\xC3\xA9 menu.svg", "image/svg+xml"},
      {"/assets%2Findex-T3stH4sh.js", "/assets/index-T3stH4sh.js", "text/javascript"},
      {"/.hidden-note", "/.hidden-note", "application/octet-stream"},
      // path + ".html", path + "/index.html"; one trailing "/" dropped.
      {"/about", "/about.html", "text/html"},
      {"/about/", "/about.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/docs//", "/index.html", "text/html"},
      // A missing file answers the page, not an error.
      {"/missing-picture.png", "/index.html", "text/html"},
      {"/images/workspace-blank.png", "/index.html", "text/html"},
      {"/fonts/", "/index.html", "text/html"},
      {"/fonts", "/index.html", "text/html"},
      {"/FAVICON.ICO", "/index.html", "text/html"},
      // Malformed percent-encodings and invalid UTF-8 never fail.
      {"/%", "/index.html", "text/html"},
      {"%", "/index.html", "text/html"},
      {"/%zz", "/index.html", "text/html"},
      {"/%4", "/index.html", "text/html"},
      {"/favicon.ico%", "/index.html", "text/html"},
      {"/favicon%2", "/index.html", "text/html"},
      {"/%E9", "/index.html", "text/html"},
      {"/caf%C3", "/index.html", "text/html"},
      {"/%ED%A0%80", "/index.html", "text/html"},
      {"/%C0%AFetc", "/index.html", "text/html"},
      {"/\xFF\xFE", "/index.html", "text/html"},
      {"/%00", "/index.html", "text/html"},
      {"/favicon.ico%00", "/index.html", "text/html"},
      // Nothing to escape to: there is no file system behind the table.
      {"/%2e%2e/%2e%2e/etc/passwd", "/index.html", "text/html"},
      {"/../index.html", "/index.html", "text/html"},
      {"/assets/../favicon.ico", "/index.html", "text/html"},
      {"/%2e%2e", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    auto r = embedded_assets().resolve(c.request);
    ASSERT_TRUE(r) << c.request;
    EXPECT_EQ(r->key, c.key) << c.request;
    // The type follows the file that was found, not the request: "/missing-picture.png" gets the
    // index page and so must be text/html.
    EXPECT_EQ(r->media_type, c.media_type) << c.request;
    EXPECT_EQ(r->bytes, page_bytes(c.key)) << c.request;
  }
}

TEST(EmbeddedAssets, NotFoundOnlyWithoutAnIndexPage) {
  // An array cannot have zero elements, so this one holds a dummy entry and the spans below take
  // none of it. With an empty table even the final fallback has nothing to find.
  const EmbeddedAsset none[] = {{"/other.html", {}, 0}};
  EXPECT_FALSE(EmbeddedAssets(std::span(none, 0)).resolve("/"));
  EXPECT_FALSE(EmbeddedAssets(std::span(none, 0)).resolve("/login"));
}

// The order is the order of preference: the path itself, with ".html", with "/index.html", and
// last the index page that serves the routes of the UI.
TEST(PathMapping, CandidateKeysInOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(map_request_path("/fonts/"), (V{"/fonts", "/fonts.html", "/fonts/index.html", "/index.html"}));
  // "/" turns into "/index.html" before the suffixes are added, so the same key stands first and
  // last; duplicates are not removed.
  EXPECT_EQ(map_request_path("/"), (V{"/index.html", "/index.html.html", "/index.html/index.html", "/index.html"}));
  EXPECT_EQ(map_request_path("/a/b?q=1#f"), (V{"/a/b", "/a/b.html", "/a/b/index.html", "/index.html"}));
  EXPECT_EQ(map_request_path("no-slash").front(), "/no-slash");
  EXPECT_EQ(map_request_path("//x").front(), "//x");     // only one leading "/" goes
  EXPECT_EQ(map_request_path("/x%2F").front(), "/x/");   // the trailing "/" rule applies before decoding
  EXPECT_EQ(map_request_path("/%2e%2e").front(), "/..");  // not normalised
}

TEST(PathMapping, PercentDecoding) {
  // A "%" without two hex digits after it stays as it is, and reading goes on with the very next
  // character. In "%%41" the first "%" is kept and "%41" becomes "A". "+" is not a space here, and
  // the result may hold NUL or invalid UTF-8.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"%41%62%2f%2F", "Ab//"},
      {"%c3%a9", "\xC3\xA9"},
      {"%", "%"},
      {"%%", "%%"},
      {"%%41", "%A"},
      {"%4", "%4"},
      {"%zz", "%zz"},
      {"%4g", "%4g"},
      {"%g4", "%g4"},
      {"a%", "a%"},
      {"a%2", "a%2"},
      {"%00", std::string(1, '\0')},
      {"%FF", "\xFF"},
      {"+", "+"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
}

TEST(PathMapping, InvalidUtf8IsReplaced) {
  // U+FFFD, the replacement character, as UTF-8.
  const std::string R = "\xEF\xBF\xBD";
  // One replacement stands for the longest start of a valid sequence, or else for a single byte.
  // E2 82 is a good start cut short, so it gives one. After E0 the next byte must be A0 to BF, so
  // in E0 80 AF each byte fails alone and gives three. A broken start never swallows the character
  // after it, as F0 9F 98 C3 A9 shows.
  const std::pair<std::string, std::string> cases[] = {
      {"ascii", "ascii"},
      {"\xC3\xA9", "\xC3\xA9"},                      // é
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},              // €
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},      // U+1F600
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},      // U+10FFFF
      {"\xFF", R},
      {"\x80", R},
      {"\xC3", R},
      {"a\xC3", "a" + R},
      {"\xC0\xAF", R + R},                           // overlong
      {"\xE0\x80\xAF", R + R + R},                   // overlong
      {"\xED\xA0\x80", R + R + R},                   // surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},           // above U+10FFFF
      {"\xE2\x82", R},                               // truncated: one replacement
      {"\xE2\x82x", R + "x"},
      {"\xF0\x9F\x98", R},
      {"\xF0\x9F\x98\xC3\xA9", R + "\xC3\xA9"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(to_valid_utf8(in), out);
}

TEST(MediaTypes, ByExtension) {
  // Only a dot in the last path segment counts, so "/dir.js/file" has no extension. Case is
  // ignored, and unknown, empty or absent extensions fall back to application/octet-stream.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},
      {"/a/B.HTML", "text/html"},
      {"/x.js", "text/javascript"},
      {"/x.mjs", "text/javascript"},
      {"/x.css", "text/css"},
      {"/x.svg", "image/svg+xml"},
      {"/favicon.ico", "image/x-icon"},
      {"/x.png", "image/png"},
      {"/x.webp", "image/webp"},
      {"/x.woff2", "font/woff2"},
      {"/x.json", "application/json"},
      {"/x.bin", "application/octet-stream"},
      {"/noext", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
      {"/trailing.", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (const auto& [key, type] : cases) EXPECT_EQ(media_type_for(key), type) << key;
}

}  // namespace
