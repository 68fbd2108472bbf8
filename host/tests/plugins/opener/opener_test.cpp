#include <gtest/gtest.h>

#include <vantrel/context/permissions.hpp>
#include <vantrel/plugins/opener.hpp>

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
