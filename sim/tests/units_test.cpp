// Small parts on their own: the one-time key registry, the router, the answer overrides, static paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/clock.hpp"
#include "core/random.hpp"
#include "core/secrets.hpp"
#include "identity/identity_api.hpp"
#include "identity/socket_keys.hpp"
#include "server/control.hpp"
#include "server/http_server.hpp"
#include "server/router.hpp"
#include "server/static_files.hpp"

namespace {

using namespace sim;

TEST(KeyRegistry, KeysServeOnceForTheirKindAndExpire) {
  Clock clock;
  Random random(5);
  identity::KeyRegistry keys(clock, random);
  const auto market = keys.issue(identity::KeyKind::Market, "budi", "1000231");
  auto grant = keys.consume(market, identity::KeyKind::Market);
  // The assertion stops the test before an empty grant is dereferenced.
  ASSERT_TRUE(grant);
  EXPECT_EQ(grant->accountNumber, "1000231");
  EXPECT_FALSE(keys.consume(market, identity::KeyKind::Market)) << "second use";

  const auto trade = keys.issue(identity::KeyKind::Trade, "budi", "1000231");
  // The order of these two checks matters: the attempt on the wrong stream comes first and uses
  // the key up, so the correct kind fails afterwards as well.
  EXPECT_FALSE(keys.consume(trade, identity::KeyKind::Market)) << "wrong kind";
  EXPECT_FALSE(keys.consume(trade, identity::KeyKind::Trade)) << "a key tried on the wrong stream is spent";

  const auto late = keys.issue(identity::KeyKind::Market, "budi", "1000231");
  // One second past the lifetime is clearly expired, so the test doesn't depend on how the exact
  // boundary is treated.
  clock.advance(identity::KeyRegistry::kLifetimeSeconds + 1);
  EXPECT_FALSE(keys.consume(late, identity::KeyKind::Market)) << "expired";
  EXPECT_FALSE(keys.consume("", identity::KeyKind::Market));
}

TEST(Router, LiteralRoutesWinAndParamsAreCaptured) {
  server::Router r;
  // The parameter route is registered first, so the literal route can't win merely by being found
  // earlier.
  r.get("/company/{code}", server::Guard::None, [](server::Request&) { return server::ok("param"); });
  r.get("/company/list", server::Guard::None, [](server::Request&) { return server::ok("literal"); });
  auto m = r.match("GET", "/company/list");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->route->pattern, "/company/list");
  m = r.match("GET", "/company/BBCA");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->params.at("code"), "BBCA");
  EXPECT_FALSE(r.match("POST", "/company/BBCA"));
  // `knowsPath` ignores the method, which lets a caller tell a wrong method from an unknown path.
  EXPECT_TRUE(r.knowsPath("/company/BBCA"));
  // A parameter takes one segment only and doesn't swallow the rest of the path.
  EXPECT_FALSE(r.match("GET", "/company/BBCA/extra"));
}

TEST(Control, ForcedAnswersCountDownAndStormsEnd) {
  server::Control c;
  // The last field is the number of uses. The GET doesn't spend one, the two POSTs do, and the
  // third POST finds nothing. With no message given, the answer carries the status's standard
  // text.
  c.force({"POST", "/identity/login", 503, std::nullopt, std::nullopt, 2});
  EXPECT_FALSE(c.takeForced("GET", "/identity/login")) << "other method";
  EXPECT_EQ(c.takeForced("POST", "/identity/login")->status, 503u);
  EXPECT_EQ(c.takeForced("POST", "/identity/login")->json["message"], "Service Unavailable");
  EXPECT_FALSE(c.takeForced("POST", "/identity/login"));

  // A count of -1 sets no limit on uses, so this storm ends by time alone: 5.0 is still inside,
  // while 10.0 is already outside.
  c.storm({401, -1, 10.0});
  EXPECT_EQ(c.takeStorm(5.0)->status, 401u);
  EXPECT_FALSE(c.takeStorm(10.0)) << "time is up";
  // Here the count is the limit and an end of 0 means no time limit; otherwise the first call,
  // made at time 0, would find it over.
  c.storm({403, 1, 0});
  EXPECT_EQ(c.takeStorm(0)->status, 403u);
  EXPECT_FALSE(c.takeStorm(0)) << "count is used up";

  // Empty method and path match every request. The specific delay replaces the general one instead
  // of adding to it, giving 700 and not 750.
  c.delay("", "", 50);
  c.delay("GET", "/identity/user-detail", 700);
  EXPECT_EQ(c.delayFor("GET", "/identity/user-detail"), 700u);
  EXPECT_EQ(c.delayFor("POST", "/identity/login"), 50u);
  c.reset();
  // The general delay is gone as well, or this would be 50.
  EXPECT_EQ(c.delayFor("GET", "/identity/user-detail"), 0u);
}

TEST(StaticFiles, PathsStayInsideTheFolder) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto base = fs::temp_directory_path() / ("vantrel-sim-static-" + std::to_string(::getpid()));
  fs::create_directories(base / "www" / "assets");
  std::ofstream(base / "www" / "index.html") << "INDEX";
  std::ofstream(base / "www" / "assets" / "app.js") << "JS";
  std::ofstream(base / "secret.txt") << "SECRET";
  server::StaticFiles files(base / "www");
  // A path with no file, such as a page the client routes itself, gets the index. Paths that climb
  // out of the folder get it too, so the text of the file beside `www` must never appear.
  struct Case {
    const char* path;
    const char* body;
  } cases[] = {
      {"/assets/app.js", "JS"},
      {"/", "INDEX"},
      {"/portfolio", "INDEX"},
      {"/../secret.txt", "INDEX"},
      {"/assets/../../secret.txt", "INDEX"},
  };
  for (const auto& c : cases) {
    auto r = files.serve(c.path);
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(*r->raw, c.body) << c.path;
  }
  EXPECT_EQ(files.serve("/assets/app.js")->contentType, "text/javascript; charset=utf-8");
  fs::remove_all(base);
}

TEST(Secrets, HashesCompareOnlyTheRightText) {
  Random random(9);
  const auto h = hashSecret("123456", random);
  EXPECT_TRUE(verifySecret(h, "123456"));
  EXPECT_FALSE(verifySecret(h, "123457"));
  EXPECT_FALSE(verifySecret(h, ""));
  EXPECT_TRUE(constantTimeEquals("482913", "482913"));
  // A matching prefix isn't enough; the lengths must agree too.
  EXPECT_FALSE(constantTimeEquals("482913", "48291"));
}

TEST(PasswordRule, NeedsLengthUpperDigitAndSpecial) {
  // Each weak password breaks one rule: no special character, no upper case, no digit, then too
  // short. "ABCDEFG1_" shows that lower case isn't required and that an underscore counts as
  // special.
  struct Case {
    const char* password;
    bool strong;
  } cases[] = {{"Abcdefg1!", true}, {"ABCDEFG1_", true}, {"Abcdefgh1", false},
               {"abcdefg1!", false}, {"Abcdefgh!", false}, {"Ab1!", false}};
  for (const auto& c : cases) EXPECT_EQ(identity::strongEnough(c.password), c.strong) << c.password;
}

}  // namespace

namespace {

TEST(HttpServer, OnlyLoopbackHostsAndOrigins) {
  // A host is a bare name with an optional port, while an origin needs an http or https scheme, so
  // no text here passes both. The decision rests on the text, and a private network address isn't
  // loopback.
  struct Case {
    const char* text;
    bool host;
    bool origin;
  } cases[] = {{"127.0.0.1:4000", true, false},           {"localhost", true, false},
               {"[::1]:4000", true, false},               {"rebound.example:4000", false, false},
               {"http://127.0.0.1:5173", false, true},    {"http://localhost:4173", false, true},
               {"https://[::1]:8443", false, true},       {"http://10.0.0.2:5173", false, false},
               {"app://localhost", false, false},         {"", false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(sim::server::HttpServer::hostAllowed(c.text), c.host) << c.text;
    EXPECT_EQ(sim::server::HttpServer::originAllowed(c.text), c.origin) << c.text;
  }
}

}  // namespace
