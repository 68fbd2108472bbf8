// The URL scope of the HTTP commands, as a table: the four entries the application grants.
#include <gtest/gtest.h>

#include <vantrel/plugins/http_scope.hpp>

namespace hs = vantrel::plugins::http_scope;
using vantrel::fw::Json;

namespace {

hs::Scope granted() {
  // The shape the framework hands over: one scope object per admitting row.
  Json scope = {{"allow",
                 Json::array({{{"url", "https://*.localhost"}},
                              {{"url", "https://*.localhost:8443"}},
                              {{"url", "http://127.0.0.2"}},
                              {{"url", "http://127.0.0.1:4000"}}})},
                {"deny", Json::array()}};
  return hs::collect({scope}, nullptr);
}

struct Case {
  const char* url;
  bool allowed;
};

class ScopeTable : public ::testing::TestWithParam<Case> {};

TEST_P(ScopeTable, AllowsExactlyTheGrantedSchemesHostsAndPorts) {
  EXPECT_EQ(hs::allows(granted(), GetParam().url), GetParam().allowed) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Urls, ScopeTable,
    ::testing::Values(
        // subdomains over HTTPS on 443 (written or not) and 8443, any path and query
        Case{"https://api.localhost/api/identity/login", true}, Case{"https://api.localhost:443/x?y=1", true},
        Case{"https://a.b.localhost:8443/", true}, Case{"HTTPS://API.LOCALHOST/", true},
        // the same hosts on any other port, or over plain HTTP
        Case{"https://api.localhost:8444/", false}, Case{"https://api.localhost:80/", false},
        Case{"http://api.localhost/", false}, Case{"http://api.localhost:8443/", false},
        // the domain itself and look-alikes are not subdomains
        Case{"https://localhost/", false}, Case{"https://evillocalhost/", false},
        Case{"https://api.localhost.evil.example/", false}, Case{"https://api.localhost./", false},
        // the private hosts: plain HTTP on their own port only
        Case{"http://127.0.0.2/api", true}, Case{"http://127.0.0.2:80/api", true},
        Case{"http://127.0.0.2:4000/api", false}, Case{"https://127.0.0.2/", false},
        Case{"http://127.0.0.1:4000/api/x?q=1", true}, Case{"http://127.0.0.1/api", false},
        Case{"http://127.0.0.1:4001/", false}, Case{"https://127.0.0.1:4000/", false},
        Case{"http://127.0.0.3:4000/", false},
        // tricks: credentials, other schemes, not a URL at all
        Case{"http://127.0.0.1:4000@evil.example/", false}, Case{"https://user:pw@api.localhost/", false},
        Case{"http://evil.example#@127.0.0.1:4000/", false}, Case{"ftp://api.localhost/", false},
        Case{"file:///etc/passwd", false}, Case{"/api/relative", false}, Case{"", false},
        Case{"http://127.0.0.1:4000\r\nHost: x/", false}));

TEST(Scope, DenyEntriesWinAndNoScopeAllowsNothing) {
  Json scope = {{"allow", Json::array({{{"url", "https://*.localhost"}}})},
                {"deny", Json::array({{{"url", "https://admin.localhost"}}})}};
  auto s = hs::collect({scope}, nullptr);
  EXPECT_TRUE(hs::allows(s, "https://api.localhost/"));
  EXPECT_FALSE(hs::allows(s, "https://admin.localhost/"));
  EXPECT_FALSE(hs::allows(hs::collect({}, nullptr), "https://api.localhost/"));
}

TEST(Scope, AcceptsBareEntries) {
  auto s = hs::collect({Json{{"url", "http://127.0.0.1:4000"}}}, nullptr);
  EXPECT_TRUE(hs::allows(s, "http://127.0.0.1:4000/"));
}

}  // namespace
