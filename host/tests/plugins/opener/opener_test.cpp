#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <vantrel/context/permissions.hpp>
#include <vantrel/plugins/opener.hpp>
#include <vantrel/plugins/testing/test_app.hpp>

using namespace vantrel::plugins;

TEST(Opener, TheScopeOfTheTable) {
  auto scope = vantrel::context::permission_table().global_scopes.at("opener").to_json();
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://www.vantrel.example/x?y=1", true}, {"http://example.invalid/", true},
      {"mailto:cs@vantrel.example", true},         {"tel:1500-000", true},
      {"ftp://example.invalid/", false},           {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},              {"HTTPS://upper.example/", false},
      {"data:text/html,x", false},                 {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(opener::url_allowed(scope, c.url), c.allowed) << c.url;
  nlohmann::json deny = scope;
  deny["deny"] = nlohmann::json::array({{{"url", "https://blocked.example/*"}}});
  EXPECT_FALSE(opener::url_allowed(deny, "https://blocked.example/a"));
  EXPECT_FALSE(opener::url_allowed(nullptr, "https://x.example/"));
}

TEST(Opener, Glob) {
  EXPECT_TRUE(opener::glob_matches("a*c", "abbbc"));
  EXPECT_TRUE(opener::glob_matches("*", ""));
  EXPECT_FALSE(opener::glob_matches("a*c", "abd"));
  EXPECT_TRUE(opener::glob_matches("*.x*", "a.b.xy"));
}

TEST(Opener, LinkScriptOnlyWithLinksOnClick) {
  EXPECT_NE(make_opener_plugin(true)->page_script().find("plugin:opener|open_url"), std::string::npos);
  EXPECT_EQ(make_opener_plugin(false)->page_script(), "");
  EXPECT_EQ(make_opener_plugin(true)->name(), "opener");
}

// ---- reveal_item_in_dir under the opener scope

namespace {

namespace ts = vantrel::test_support;
using vantrel::fw::Json;

// No file manager, no desktop handler: a path the scope lets through fails to open, which
// tells it apart from a refusal without starting anything on this machine.
class Reveal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantrel-test-bus", 1);
    ::setenv("XDG_DATA_DIRS", "/nonexistent", 1);
    ::setenv("XDG_DATA_HOME", "/nonexistent", 1);
    ::setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
    ::setenv("XDG_CONFIG_DIRS", "/nonexistent", 1);
  }
  void SetUp() override {
    std::filesystem::create_directories(app.app_paths.data);
    std::ofstream(app.app_paths.data + "/report.csv") << "x";
    std::filesystem::create_symlink("/etc/hostname", app.app_paths.data + "/link-out");
    plugin->setup(app);
  }
  std::shared_ptr<ts::TestReply> reveal(Json args, Json scope) {
    auto c = ts::make_call("opener", "reveal_item_in_dir", std::move(args));
    c.inv.global_scope = std::move(scope);
    plugin->invoke(std::move(c.inv));
    EXPECT_TRUE(ts::run_until([&] { return c.reply->done(); }));
    return c.reply;
  }
  ts::TempDir dir;
  ts::TestApp app{dir.path};
  vantrel::fw::PluginPtr plugin = make_opener_plugin(true);
};

TEST_F(Reveal, TheTableGivesNoPathSoEveryPathIsRefused) {
  auto table = vantrel::context::permission_table().global_scopes.at("opener").to_json();
  const std::string file = app.app_paths.data + "/report.csv";
  for (const Json& args : {Json{{"path", file}}, Json{{"path", "/etc/passwd"}}, Json{{"paths", {file, "/"}}},
                           Json{{"path", "/no/such/file"}}}) {
    auto r = reveal(args, table);
    EXPECT_EQ(r->state, ts::TestReply::State::Rejected) << args.dump();
    EXPECT_EQ(r->error.rfind("Not allowed to open path ", 0), 0u) << r->error;
  }
}

TEST_F(Reveal, PathEntriesOfTheScopeDecide) {
  const Json scope = {{"allow", {{{"url", "https://*"}}, {{"path", "$APPDATA/*"}}}},
                      {"deny", {{{"path", "$APPDATA/secret*"}}}}};
  const std::string data = app.app_paths.data;
  struct Case {
    std::string path;
    bool allowed;
  } cases[] = {
      {data + "/report.csv", true},
      {data + "/../id.co.vantrel/report.csv", true},
      {data + "/secret.txt", false},                // denied
      {data + "/link-out", false},                  // resolves outside the scope
      {data + "/sub/../../../etc/passwd", false},   // ".." after a missing folder
      {"/etc/passwd", false},
      {"report.csv", false},                        // relative
  };
  for (const auto& c : cases) {
    auto r = reveal({{"path", c.path}}, scope);
    ASSERT_EQ(r->state, ts::TestReply::State::Rejected) << c.path;  // nothing can open here
    EXPECT_EQ(r->error == "Not allowed to open path " + c.path, !c.allowed) << c.path << ": " << r->error;
  }
  // One path outside the scope refuses the whole call.
  auto r = reveal({{"paths", {data + "/report.csv", "/etc/passwd"}}}, scope);
  EXPECT_EQ(r->error, "Not allowed to open path /etc/passwd");
}

}  // namespace
