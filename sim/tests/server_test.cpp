// The whole sandbox through real HTTP on a loopback port.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include <gio/gio.h>

#include "sim_harness.hpp"

namespace {

using simtest::Answer;
using simtest::Json;
using simtest::SimHarness;

// Every TEST_F builds this fixture anew, so each test starts a server of its own, and accounts,
// tokens, clock shifts and forced answers cannot leak from one test to the next. Most tests follow
// one path: sim.control arranges a condition, sim.login or sim.call sends a client's request, and
// the Answer's status, message and data are compared. Inside one test the steps share the server's
// state, so their order matters: a failed sign-in, a clock advance or a changed password still
// counts for the lines after it.
class Sim : public ::testing::Test {
protected:
  SimHarness sim;
  // Puts an account straight into a state through the control surface, without the sign-in
  // attempts that would normally lead there. Callers assert status 200 on the answer, since a
  // refused change would leave the rest of the test checking the wrong state.
  Answer setState(const std::string& user, const std::string& state) {
    return sim.control("/account", {{"username", user}, {"state", state}});
  }
};

// --- sign-in ---

TEST_F(Sim, SignInAnswersEachDemoUserWithItsRole) {
  struct Case {
    const char* username;
    const char* password;
    int role;
    // Whether "research" must appear in the user's privilege list. It is compared both ways, so a
    // user who gains the privilege by mistake fails as well as one who loses it.
    bool research;
  } cases[] = {{"budi", "Budi@2025", 1, false},
               {"siti", "Siti@2025", 2, false},
               {"agus", "Agus@2025", 3, false},
               {"dewi", "Dewi@2025", 4, false},
               {"rina", "Rina@2025", 1, true}};
  for (const auto& c : cases) {
    const auto a = sim.login(c.username, c.password);
    // ASSERT stops here on a refusal, because the checks below read fields that only a successful
    // sign-in carries.
    ASSERT_EQ(a.status, 200u) << c.username << " " << a.body;
    const auto& d = a.data();
    EXPECT_EQ(d["user"]["role"], c.role);
    EXPECT_EQ(d["user"]["username"], c.username);
    const auto& priv = d["user"]["privilege"];
    EXPECT_EQ(std::find(priv.begin(), priv.end(), "research") != priv.end(), c.research) << c.username;
    // Only the presence of "today" is checked, as its value depends on the day the server's clock
    // shows. The SimClock test fixes the clock and checks the values.
    EXPECT_TRUE(d["workingDayInfo"].contains("today"));
    EXPECT_TRUE(d["workingDayInfo"]["prev"].is_string());
    EXPECT_EQ(d["token"]["accessExpired"], 900);
    EXPECT_FALSE(d["token"]["refreshToken"].get<std::string>().empty());
  }
}

// Uses plain TEST because the start time has to be in the options before the server is built, so
// each case makes its own harness. On Saturday "today" is false and "prev" is Friday. On Monday at
// 06:00 in Jakarta it is 23:00 on Sunday in UTC, yet "today" must be true, and "prev" skips the
// weekend back to Friday.
TEST(SimClock, TheWorkingDayIsJakartasWhateverTheMachinesZone) {
  struct Case {
    const char* start;
    bool today;
    const char* prev;
  } cases[] = {{"2026-12-19T10:00:00+07:00", false, "2026-12-18"},  // Saturday
               {"2026-12-21T06:00:00+07:00", true, "2026-12-18"},   // Monday morning, still Sunday in UTC
               {"2026-12-16T23:30:00+07:00", true, "2026-12-15"}};  // Wednesday night, Wednesday afternoon in UTC
  for (const auto& c : cases) {
    sim::SimOptions o;
    // The start strings carry their own +07:00 offset, so each case names one exact moment.
    o.startTime = sim::parseWallTime(c.start);
    SimHarness sim(o);
    const auto day = sim.login("budi", "Budi@2025").data()["workingDayInfo"];
    EXPECT_EQ(day["today"], c.today) << c.start;
    EXPECT_EQ(day["prev"], c.prev) << c.start;
  }
}

// The page tells these refusals apart by message, since all of them share status 400. The exact
// text is therefore part of the contract.
TEST_F(Sim, SignInRefusalsCarryTheTextsThePageReactsTo) {
  struct Case {
    const char* name;
    const char* state;  // control state set first, or nullptr
    const char* username;
    const char* password;
    const char* message;
  } cases[] = {
      {"wrong password", nullptr, "budi", "nope", "Invalid username or password"},
      {"unknown user", nullptr, "nobody", "Budi@2025", "Invalid username or password"},
      {"locked, even with the right password", "locked", "budi", "Budi@2025", "ACCOUNT_LOCKED"},
      {"password expired", "password-expired", "budi", "Budi@2025", "PASSWORD_EXPIRED"},
      {"next failure locks", "next-locked", "budi", "nope", "NEXT_ACCOUNT_LOCKED"},
  };
  for (const auto& c : cases) {
    // Failures and account states outlast a case, so each one starts from the seed. Without the
    // reset, the failure in the first row would still count against the same user in later rows.
    ASSERT_EQ(sim.control("/reset", Json::object()).status, 200u);
    if (c.state) {
      ASSERT_EQ(setState(c.username, c.state).status, 200u);
    }
    const auto a = sim.login(c.username, c.password);
    EXPECT_EQ(a.status, 400u) << c.name;
    EXPECT_EQ(a.message(), c.message) << c.name;
    // Even a refusal must carry the "data" key. Its value is left open here.
    EXPECT_TRUE(a.json.contains("data")) << c.name;
  }
}

// Walks the failure counter through its whole range: failures one to three get the ordinary text,
// the fourth warns, and the fifth locks and already says so.
TEST_F(Sim, RepeatedFailuresWarnThenLock) {
  const char* expected[] = {"Invalid username or password", "Invalid username or password",
                            "Invalid username or password", "NEXT_ACCOUNT_LOCKED", "ACCOUNT_LOCKED"};
  for (const char* m : expected) EXPECT_EQ(sim.login("budi", "wrong").message(), m);
  // Once locked, the right password gets the same answer as a wrong one.
  EXPECT_EQ(sim.login("budi", "Budi@2025").message(), "ACCOUNT_LOCKED");
  // Setting the state to active lifts the lock, and the unchanged password works again at once.
  ASSERT_EQ(setState("budi", "active").status, 200u);
  EXPECT_EQ(sim.login("budi", "Budi@2025").status, 200u);
}

// The user name may have blanks around it. The same password that works through sim.login is
// refused when it stands in plain form in the request body, and a body with no password gets the
// same 400.
TEST_F(Sim, SignInTakesATrimmedUserNameAndRefusesAPlainPassword) {
  EXPECT_EQ(sim.login("  budi ", "Budi@2025").status, 200u);
  const auto plain = sim.call("POST", "/api/identity/login", Json{{"username", "budi"}, {"password", "Budi@2025"}});
  EXPECT_EQ(plain.status, 400u);
  EXPECT_EQ(sim.call("POST", "/api/identity/login", Json{{"username", "budi"}}).status, 400u);
}

// The refused attempts come first on purpose: a weak new password and then a wrong current one
// must leave the account as it was, so that the third call can still succeed with the original
// password.
TEST_F(Sim, ExpiredPasswordIsChangedAndSignsIn) {
  ASSERT_EQ(setState("siti", "password-expired").status, 200u);
  const auto weak = sim.call("PUT", "/api/identity/change-password?login=true",
                             Json{{"username", "siti"}, {"password", "Siti@2025"}, {"newPassword", "weakpass"}});
  EXPECT_EQ(weak.status, 400u);
  const auto wrong = sim.call("PUT", "/api/identity/change-password?login=true",
                              Json{{"username", "siti"}, {"password", "bad"}, {"newPassword", "Baru#2026x"}});
  EXPECT_EQ(wrong.status, 400u);
  // With login=true the call needs no token, because a user with an expired password has no
  // session yet. The answer is a full sign-in, with user and tokens.
  const auto changed = sim.call("PUT", "/api/identity/change-password?login=true",
                                Json{{"username", "siti"}, {"password", "Siti@2025"}, {"newPassword", "Baru#2026x"}});
  ASSERT_EQ(changed.status, 200u) << changed.body;
  EXPECT_EQ(changed.data()["user"]["username"], "siti");
  EXPECT_FALSE(changed.data()["token"]["accessToken"].get<std::string>().empty());
  // Both directions are checked: the old password has stopped working and the new one is in force.
  EXPECT_EQ(sim.login("siti", "Siti@2025").status, 400u);
  EXPECT_EQ(sim.login("siti", "Baru#2026x").status, 200u);
}

// With login=false the caller must already be signed in. No token gives 401, while a valid token
// used with another user's name in the body gives 400, so the session and the body must agree.
TEST_F(Sim, SignedInPasswordChangeNeedsTheSessionAndTheCurrentPassword) {
  const auto access = sim.accessToken("budi", "Budi@2025");
  const Json body{{"username", "budi"}, {"password", "Budi@2025"}, {"newPassword", "Lain#2026x"}};
  EXPECT_EQ(sim.call("PUT", "/api/identity/change-password?login=false", body).status, 401u);
  EXPECT_EQ(sim.call("PUT", "/api/identity/change-password?login=false",
                     Json{{"username", "siti"}, {"password", "Budi@2025"}, {"newPassword", "Lain#2026x"}}, access)
                .status,
            400u);
  const auto a = sim.call("PUT", "/api/identity/change-password?login=false", body, access);
  ASSERT_EQ(a.status, 200u) << a.body;
  // Unlike the login=true form, this one hands out no new session, so "data" is null.
  EXPECT_TRUE(a.data().is_null());
  EXPECT_EQ(sim.login("budi", "Lain#2026x").status, 200u);
}

// The rows run in order on one account and build on each other. The weak new password comes with
// the right current one and does not count as a failure: three wrong guesses after it still get
// the ordinary text, the fourth warns and the fifth locks. The last row shows that the right
// password no longer helps after that.
TEST_F(Sim, SignedInPasswordChangeRefusalsCarryTheirReasons) {
  const auto access = sim.accessToken("budi", "Budi@2025");
  struct Case {
    const char* password;
    const char* newPassword;
    const char* message;
  } cases[] = {{"Budi@2025", "weakpass", "New password does not meet the requirements"},
               {"wrong-1", "Lain#2026x", "Current password is incorrect"},
               {"wrong-2", "Lain#2026x", "Current password is incorrect"},
               {"wrong-3", "Lain#2026x", "Current password is incorrect"},
               {"wrong-4", "Lain#2026x", "NEXT_ACCOUNT_LOCKED"},
               {"wrong-5", "Lain#2026x", "ACCOUNT_LOCKED"},
               {"Budi@2025", "Lain#2026x", "ACCOUNT_LOCKED"}};
  for (const auto& c : cases) {
    const auto a = sim.call("PUT", "/api/identity/change-password?login=false",
                            Json{{"username", "budi"}, {"password", c.password}, {"newPassword", c.newPassword}}, access);
    EXPECT_EQ(a.status, 400u) << c.password;
    EXPECT_EQ(a.message(), c.message) << c.password;
  }
  // Guessing the current password from a signed-in session locks the account like failed sign-ins do.
  EXPECT_EQ(sim.login("budi", "Budi@2025").message(), "ACCOUNT_LOCKED");
}

// Covers a wrong current PIN, a new PIN of five digits and a missing new PIN. The trading sign-in
// at the end uses the original PIN, which proves that none of the three changed anything.
TEST_F(Sim, ChangePinRefusalsCarryTheirReasons) {
  const auto access = sim.accessToken("budi", "Budi@2025");
  const auto wrong = sim.call("PUT", "/api/identity/change-pin", Json{{"pin", "111111"}, {"newPin", "654321"}}, access);
  EXPECT_EQ(wrong.message(), "Invalid PIN");
  const auto shape = sim.call("PUT", "/api/identity/change-pin", Json{{"pin", "123456"}, {"newPin", "12345"}}, access);
  EXPECT_EQ(shape.message(), "PIN must be 6 digits");
  const auto missing = sim.call("PUT", "/api/identity/change-pin", Json{{"pin", "123456"}}, access);
  EXPECT_EQ(missing.status, 400u);
  EXPECT_EQ(sim.call("POST", "/api/identity/trade/login", Json{{"pin", "123456"}}, access).status, 200u)
      << "a refused change keeps the PIN";
}

// --- tokens ---

TEST_F(Sim, RefreshGivesANewAccessTokenAndKeepsTheRefreshToken) {
  const auto signIn = sim.login("budi", "Budi@2025");
  const auto rt = signIn.data()["token"]["refreshToken"].get<std::string>();
  const auto a = sim.call("POST", "/api/identity/refresh", Json{{"refreshToken", rt}});
  ASSERT_EQ(a.status, 200u) << a.body;
  EXPECT_EQ(a.data()["token"]["refreshToken"], "");
  // The remaining life is compared with "at most", because a refresh does not start the refresh
  // token's life again and some of the 43200 seconds may have passed since sign-in.
  EXPECT_LE(a.data()["token"]["refreshExpired"].get<int>(), 43200);
  const auto access = a.data()["token"]["accessToken"].get<std::string>();
  EXPECT_NE(access, signIn.data()["token"]["accessToken"].get<std::string>());
  // The new access token has to work on a real call, not merely differ from the old one.
  EXPECT_EQ(sim.call("GET", "/api/identity/user-detail", std::nullopt, access).status, 200u);

  for (const char* bad : {"", "rt.unknown"})
    EXPECT_EQ(sim.call("POST", "/api/identity/refresh", Json{{"refreshToken", bad}}).status, 400u) << bad;
  EXPECT_EQ(sim.call("POST", "/api/identity/refresh", Json{{"refreshToken", access}}).status, 400u)
      << "an access token is not a refresh token";
}

// Traces two lifetimes on one clock. After 131 seconds the access token (130) is dead and the
// refresh token (300) still works. After 170 more, 301 in all, the refresh token is dead too,
// although it was used in between, so using it does not extend it.
TEST_F(Sim, TokensExpireByTheirLifetimes) {
  // Lifetimes are set before the sign-in, so that the tokens it hands out are made with them.
  ASSERT_EQ(sim.control("/token-lifetimes", {{"access", 130}, {"refresh", 300}}).status, 200u);
  const auto signIn = sim.login("budi", "Budi@2025");
  EXPECT_EQ(signIn.data()["token"]["accessExpired"], 130);
  EXPECT_EQ(signIn.data()["token"]["refreshExpired"], 300);
  const auto access = signIn.data()["token"]["accessToken"].get<std::string>();
  const auto rt = signIn.data()["token"]["refreshToken"].get<std::string>();
  ASSERT_EQ(sim.control("/clock", {{"advance", 131}}).status, 200u);
  EXPECT_EQ(sim.call("GET", "/api/identity/user-detail", std::nullopt, access).status, 401u);
  EXPECT_EQ(sim.call("POST", "/api/identity/refresh", Json{{"refreshToken", rt}}).status, 200u);
  ASSERT_EQ(sim.control("/clock", {{"advance", 170}}).status, 200u);
  EXPECT_EQ(sim.call("POST", "/api/identity/refresh", Json{{"refreshToken", rt}}).status, 400u);
  // A lifetime of zero is refused rather than taken as "expires at once" or "never expires".
  EXPECT_EQ(sim.control("/token-lifetimes", {{"access", 0}}).status, 400u);
}

// The two kinds of token exclude each other. A trading token is not a stronger access token: it
// gets 401 wherever an access token is wanted, just as an access token does on the trading socket
// call.
TEST_F(Sim, EachCallChecksItsKindOfToken) {
  const auto access = sim.accessToken("budi", "Budi@2025");
  const auto trading = sim.tradingToken(access, "123456");
  struct Case {
    const char* method;
    const char* path;
    // True when the path wants a trading token. The other kind must then be refused, so one flag
    // gives both expected statuses.
    bool needsTrading;
  } cases[] = {{"GET", "/api/identity/user-detail", false},
               {"POST", "/api/identity/socket-token/market", false},
               {"POST", "/api/identity/bond/token", false},
               {"POST", "/api/identity/socket-token/trade", true}};
  for (const auto& c : cases) {
    const auto none = sim.call(c.method, c.path);
    const auto withAccess = sim.call(c.method, c.path, std::nullopt, access);
    const auto withTrading = sim.call(c.method, c.path, std::nullopt, trading);
    EXPECT_EQ(none.status, 401u) << c.path;
    EXPECT_EQ(none.message(), "Unauthorized") << c.path;
    EXPECT_EQ(withAccess.status, c.needsTrading ? 401u : 200u) << c.path;
    EXPECT_EQ(withTrading.status, c.needsTrading ? 200u : 401u) << c.path;
  }
  // The PIN calls want the access token too.
  EXPECT_EQ(sim.call("POST", "/api/identity/trade/login", Json{{"pin", "123456"}}, trading).status, 401u);
  EXPECT_EQ(sim.call("PUT", "/api/identity/change-pin", Json{{"pin", "123456"}, {"newPin", "654321"}}, trading).status,
            401u);
}

// The trading session sits on top of the ordinary one. Its sign-in and refresh both carry the
// access token in the header, while the PIN or the trading refresh token goes in the body.
TEST_F(Sim, TradingSignInAndRefresh) {
  const auto access = sim.accessToken("agus", "Agus@2025");
  const auto wrong = sim.call("POST", "/api/identity/trade/login", Json{{"pin", "000000"}}, access);
  EXPECT_EQ(wrong.status, 400u);
  EXPECT_EQ(wrong.message(), "Invalid PIN");
  const auto a = sim.call("POST", "/api/identity/trade/login", Json{{"pin", "345678"}}, access);
  ASSERT_EQ(a.status, 200u);
  const auto& t = a.data()["token"];
  EXPECT_EQ(t["accessExpired"], 900);
  // 21600 seconds is six hours, half of the 43200 that limits the ordinary refresh token above.
  EXPECT_EQ(t["refreshExpired"], 21600);
  const auto r = sim.call("POST", "/api/identity/trade/refresh", Json{{"refreshToken", t["refreshToken"]}}, access);
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.data()["token"]["refreshToken"], "");
  const auto fresh = r.data()["token"]["accessToken"].get<std::string>();
  // The refreshed trading token is tried on the one call in these tests that accepts nothing but a
  // trading token.
  EXPECT_EQ(sim.call("POST", "/api/identity/socket-token/trade", std::nullopt, fresh).status, 200u);
  // Another user's session cannot take over this trading session; nor can a refresh token of the wrong kind.
  const auto other = sim.accessToken("budi", "Budi@2025");
  EXPECT_EQ(sim.call("POST", "/api/identity/trade/refresh", Json{{"refreshToken", t["refreshToken"]}}, other).status,
            400u);
  EXPECT_EQ(sim.call("POST", "/api/identity/trade/refresh", Json{{"refreshToken", t["accessToken"]}}, access).status,
            400u);
}

TEST_F(Sim, ChangePinChecksTheCurrentPin) {
  const auto access = sim.accessToken("budi", "Budi@2025");
  EXPECT_EQ(sim.call("PUT", "/api/identity/change-pin", Json{{"pin", "111111"}, {"newPin", "654321"}}, access).status,
            400u);
  // Six characters with a letter among them: the right length alone is not enough for a new PIN.
  EXPECT_EQ(sim.call("PUT", "/api/identity/change-pin", Json{{"pin", "123456"}, {"newPin", "65a321"}}, access).status,
            400u);
  EXPECT_EQ(sim.call("PUT", "/api/identity/change-pin", Json{{"pin", "123456"}, {"newPin", "654321"}}, access).status,
            200u);
  // Signing in to trading with the new PIN shows that the change was stored, not just answered
  // with 200.
  EXPECT_EQ(sim.call("POST", "/api/identity/trade/login", Json{{"pin", "654321"}}, access).status, 200u);
}

// Logout is given only the refresh token, yet it ends everything that hangs on that sign-in: the
// access token, the trading token opened with it and the refresh token itself.
TEST_F(Sim, LogoutEndsTheSession) {
  const auto signIn = sim.login("budi", "Budi@2025");
  const auto access = signIn.data()["token"]["accessToken"].get<std::string>();
  const auto rt = signIn.data()["token"]["refreshToken"].get<std::string>();
  // Opened before the logout, so that the test can see it die along with the session.
  const auto trading = sim.tradingToken(access, "123456");
  EXPECT_EQ(sim.call("POST", "/api/identity/logout", Json{{"refreshToken", rt}}).status, 200u);
  EXPECT_EQ(sim.call("GET", "/api/identity/user-detail", std::nullopt, access).status, 401u);
  EXPECT_EQ(sim.call("POST", "/api/identity/socket-token/trade", std::nullopt, trading).status, 401u);
  EXPECT_EQ(sim.call("POST", "/api/identity/refresh", Json{{"refreshToken", rt}}).status, 400u);
  EXPECT_EQ(sim.call("POST", "/api/identity/logout", Json{{"refreshToken", ""}}).status, 200u) << "always succeeds";
}

TEST_F(Sim, UserDetailAndKeys) {
  const auto access = sim.accessToken("siti", "Siti@2025");
  const auto d = sim.call("GET", "/api/identity/user-detail", std::nullopt, access);
  ASSERT_EQ(d.status, 200u);
  for (const char* f : {"username", "accountNumber", "sid", "sre", "email", "phone"})
    EXPECT_TRUE(d.data()[f].is_string()) << f;
  EXPECT_TRUE(d.data()["transferFee"].is_number());
  // Both bank records, "rdn" and "personal", must have the same four text fields.
  for (const char* b : {"rdn", "personal"})
    for (const char* f : {"name", "logo", "acctNum", "ownerName"}) EXPECT_TRUE(d.data()[b][f].is_string()) << b << f;
  EXPECT_FALSE(d.data()["depositMethods"].empty());
  const auto logo = d.data()["rdn"]["logo"].get<std::string>();
  // The logo is an absolute URL on this server, while sim.call wants a path, so the base URL is
  // cut off its front. The call sends no token, as an image tag in a page would not send one
  // either.
  const auto logoAnswer = sim.call("GET", logo.substr(sim.baseUrl().size()));
  EXPECT_EQ(logoAnswer.status, 200u);
  EXPECT_EQ(logoAnswer.header("content-type"), "image/svg+xml");

  // Two calls in a row with the same token, to compare the keys they return.
  const auto k1 = sim.call("POST", "/api/identity/socket-token/market", std::nullopt, access);
  const auto k2 = sim.call("POST", "/api/identity/socket-token/market", std::nullopt, access);
  ASSERT_TRUE(k1.data().is_string());
  EXPECT_EQ(k1.message(), "") << "a message would read as a failed key call";
  EXPECT_NE(k1.data(), k2.data()) << "a key per attempt";

  const auto bond = sim.call("POST", "/api/identity/bond/token", std::nullopt, access);
  ASSERT_EQ(bond.status, 200u);
  // The same body is posted twice: the first exchange uses the token up, and the second gets 403.
  const Json exchange{{"token", bond.data()["token"]}};
  EXPECT_EQ(sim.call("POST", "/bond-site/session", exchange).status, 200u);
  EXPECT_EQ(sim.call("POST", "/bond-site/session", exchange).status, 403u) << "one-time token";
}

// --- forgot password ---

TEST_F(Sim, ForgotPasswordEndToEnd) {
  EXPECT_EQ(sim.call("POST", "/api/identity/forgot-password/request",
                     Json{{"username", "nobody"}, {"channel", "web"}, {"token", ""}})
                .status,
            404u);
  const auto req = sim.call("POST", "/api/identity/forgot-password/request",
                            Json{{"username", "dewi"}, {"channel", "web"}, {"token", ""}});
  ASSERT_EQ(req.status, 200u) << req.body;
  EXPECT_EQ(req.data()["email"], "d***@mail.example");
  const auto token = req.data()["token"].get<std::string>();
  // The control surface hands over the code that a user would read in a mail.
  const auto sent = sim.call("GET", "/__sim/otp?username=dewi");
  ASSERT_EQ(sent.status, 200u);
  const auto otp = sent.data()["otp"].get<std::string>();
  ASSERT_EQ(otp.size(), 6u);
  // A fixed wrong code could by chance equal the real one, so a second value stands ready: for a
  // code of "000000" the test uses "111111".
  const std::string wrongOtp = otp == "000000" ? "111111" : "000000";

  // Sends the reset for this test's request token, leaving only the code and the new password to
  // vary.
  const auto reset = [&](const std::string& code, const std::string& password) {
    return sim.call("POST", "/api/identity/forgot-password/reset",
                    Json{{"isPin", false}, {"otp", code}, {"password", password}, {"token", token}});
  };
  EXPECT_EQ(reset(otp, "Reset#2026").message(), "Please verify the code first");
  const auto bad = sim.call("POST", "/api/identity/forgot-password/validate", Json{{"otp", wrongOtp}, {"token", token}});
  EXPECT_EQ(bad.status, 400u);
  EXPECT_EQ(bad.message(), "Invalid verification code");
  ASSERT_EQ(sim.call("POST", "/api/identity/forgot-password/validate", Json{{"otp", otp}, {"token", token}}).status,
            200u);
  EXPECT_EQ(reset(otp, "weak").status, 400u);
  // The code is checked again at the reset. Having validated the right one earlier does not let a
  // wrong one through.
  EXPECT_EQ(reset(wrongOtp, "Reset#2026").status, 400u);
  ASSERT_EQ(reset(otp, "Reset#2026").status, 200u);
  EXPECT_EQ(reset(otp, "Reset#2026").status, 400u) << "the request is used up";
  // The old password must fail as well, otherwise a reset that only added a second password would
  // pass.
  EXPECT_EQ(sim.login("dewi", "Dewi@2025").status, 400u);
  EXPECT_EQ(sim.login("dewi", "Reset#2026").status, 200u);
}

TEST_F(Sim, ForgotPasswordCodesExpireAndResendReplacesThem) {
  const Json body{{"username", "rina"}, {"channel", "web"}, {"token", ""}};
  const auto first = sim.call("POST", "/api/identity/forgot-password/request", body);
  // Must be read before the resend, because the same query later returns the code of the newer
  // request.
  const auto firstOtp = sim.call("GET", "/__sim/otp?username=rina").data()["otp"].get<std::string>();
  const auto resend = sim.call("POST", "/api/identity/forgot-password/request",
                               Json{{"username", "rina"}, {"channel", "web"}, {"token", "token"}});
  ASSERT_EQ(resend.status, 200u);
  // The first code is still young here, so this 400 comes from the replacement and not from age.
  EXPECT_EQ(sim.call("POST", "/api/identity/forgot-password/validate",
                     Json{{"otp", firstOtp}, {"token", first.data()["token"]}})
                .status,
            400u)
      << "the first request is replaced";
  const auto otp = sim.call("GET", "/__sim/otp?username=rina").data()["otp"].get<std::string>();
  // Moves the server's clock on by 121 seconds instead of waiting. The code sent next is the right
  // one for its request, so only its age can cause the refusal, and the message has to say so.
  ASSERT_EQ(sim.control("/clock", {{"advance", 121}}).status, 200u);
  const auto late = sim.call("POST", "/api/identity/forgot-password/validate",
                             Json{{"otp", otp}, {"token", resend.data()["token"]}});
  EXPECT_EQ(late.status, 400u);
  EXPECT_EQ(late.message(), "Verification code has expired");
}

// --- control surface ---

TEST_F(Sim, ForcedAnswersApplyToTheirEndpointForNCalls) {
  // The rule names its endpoint without the /api prefix and with the method in lower case, and
  // still has to match POST /api/identity/login.
  ASSERT_EQ(sim.control("/force", {{"method", "post"},
                                   {"path", "/identity/login"},
                                   {"status", 500},
                                   {"message", "Server busy"},
                                   {"count", 2}})
                .status,
            200u);
  for (int i = 0; i < 2; ++i) {
    const auto a = sim.login("budi", "Budi@2025");
    EXPECT_EQ(a.status, 500u);
    EXPECT_EQ(a.message(), "Server busy");
  }
  // The count of two is used up, so the third sign-in reaches the real handler.
  EXPECT_EQ(sim.login("budi", "Budi@2025").status, 200u);

  // A forced body replaces the whole answer, with no message or data wrapped around it. The
  // refresh token sent is not a valid one, so the 200 shows that the real handler was passed over.
  ASSERT_EQ(sim.control("/force", {{"path", "/identity/refresh"}, {"status", 200}, {"body", {{"odd", true}}}}).status,
            200u);
  const auto body = sim.call("POST", "/api/identity/refresh", Json{{"refreshToken", "x"}});
  EXPECT_EQ(body.status, 200u);
  EXPECT_EQ(body.json, (Json{{"odd", true}}));
  ASSERT_EQ(sim.control("/force", {{"path", "/identity/user-detail"}, {"status", 204}}).status, 200u);
  // Sent without a token, which would normally give 401: the forced answer comes before the token
  // check.
  EXPECT_EQ(sim.call("GET", "/api/identity/user-detail").status, 204u);
}

// A storm counts API calls of every sort: a signed-in read, a sign-in and an unknown path each
// take one of the three.
TEST_F(Sim, StormsHitEveryApiAnswer) {
  const auto access = sim.accessToken("budi", "Budi@2025");
  struct Case {
    unsigned status;
    const char* message;
  } cases[] = {{401, "Unauthorized"}, {403, "Forbidden"}, {503, "Service Unavailable"}};
  for (const auto& c : cases) {
    ASSERT_EQ(sim.control("/storm", {{"status", c.status}, {"count", 3}}).status, 200u);
    // The elements of a braced list are evaluated from left to right, so the three calls go out in
    // this order, one after another.
    const Answer answers[] = {sim.call("GET", "/api/identity/user-detail", std::nullopt, access),
                              sim.login("budi", "Budi@2025"), sim.call("GET", "/api/no/such/path")};
    for (const auto& a : answers) {
      EXPECT_EQ(a.status, c.status);
      EXPECT_EQ(a.message(), c.message);
    }
    EXPECT_EQ(sim.call("GET", "/api/identity/user-detail", std::nullopt, access).status, 200u) << "storm over";
  }
  // This storm is bounded by time on the server's own clock, so advancing it 31 seconds ends a
  // storm of 30 without a real wait.
  ASSERT_EQ(sim.control("/storm", {{"status", 503}, {"seconds", 30}}).status, 200u);
  EXPECT_EQ(sim.login("budi", "Budi@2025").status, 503u);
  EXPECT_EQ(sim.call("GET", "/__sim/state").status, 200u) << "the control surface stays reachable";
  ASSERT_EQ(sim.control("/clock", {{"advance", 31}}).status, 200u);
  EXPECT_EQ(sim.login("budi", "Budi@2025").status, 200u);
  // Not every status makes a storm: 500 is refused here, though /force accepts it.
  EXPECT_EQ(sim.control("/storm", {{"status", 500}, {"count", 1}}).status, 400u);
}

TEST_F(Sim, SlowAnswersDoNotHoldUpOthers) {
  ASSERT_EQ(sim.control("/delay", {{"method", "POST"}, {"path", "/identity/login"}, {"ms", 1500}}).status, 200u);
  // Read by the main thread while the slow call may still be running, hence atomic. slowStatus can
  // stay a plain variable because it is read only after join.
  std::atomic<bool> slowDone{false};
  unsigned slowStatus = 0;
  std::thread slow([&] {
    SimHarness* s = &sim;
    slowStatus = s->login("budi", "Budi@2025").status;
    slowDone = true;
  });
  // Let the slow call reach the server first; then a quick call must pass it.
  while (sim.call("GET", "/__sim/state").status != 200) {
  }
  // Aimed at a different endpoint from the delayed one. The 400 is its normal answer to an unknown
  // token.
  const auto quick = sim.call("POST", "/api/identity/refresh", Json{{"refreshToken", "x"}});
  EXPECT_EQ(quick.status, 400u);
  EXPECT_FALSE(slowDone.load()) << "the quick answer came first";
  slow.join();
  EXPECT_EQ(slowStatus, 200u);
  // A delay of 0 ms takes the rule off again.
  ASSERT_EQ(sim.control("/delay", {{"ms", 0}, {"method", "POST"}, {"path", "/identity/login"}}).status, 200u);
}

// Tells apart the two places a delay can sit. With "request", the change itself waits, so other
// calls go on seeing the old record. With "answer", the change is made at once and only the reply
// is late.
TEST_F(Sim, AHeldRequestIsAppliedOnlyWhenItsWaitIsOver) {
  const std::string access = sim.login("budi", "Budi@2025").data()["token"]["accessToken"].get<std::string>();
  // Fetches the record afresh each time, so every check sees what the server holds at that moment.
  auto settings = [&] { return sim.call("GET", "/api/workspace/settings", std::nullopt, access).data(); };
  ASSERT_FALSE(settings()["hideAmount"].get<bool>());
  // An unknown value for "hold" is refused, not quietly treated as the default.
  EXPECT_EQ(sim.control("/delay", {{"method", "PUT"}, {"path", "/workspace/settings"}, {"ms", 1500}, {"hold", "later"}}).status, 400u);
  ASSERT_EQ(sim.control("/delay", {{"method", "PUT"}, {"path", "/workspace/settings"}, {"ms", 1500}, {"hold", "request"}}).status, 200u);
  // Takes the current record and changes one field, so the PUT sends back a complete record.
  Json body = settings();
  body["hideAmount"] = true;
  // Tells the reading loop whether the PUT has returned. status is written by the thread too, but
  // it is read only after join.
  std::atomic<bool> done{false};
  unsigned status = 0;
  std::thread slow([&] {
    status = sim.call("PUT", "/api/workspace/settings", body, access).status;
    done = true;
  });
  // While the request waits, the server still holds the old record (with "answer" it would hold the new).
  for (int i = 0; i < 20 && !done.load(); ++i) EXPECT_FALSE(settings()["hideAmount"].get<bool>());
  // If the PUT had returned during the loop, the reads would prove nothing about the waiting time,
  // so that case fails here.
  EXPECT_FALSE(done.load());
  slow.join();
  EXPECT_EQ(status, 200u);
  EXPECT_TRUE(settings()["hideAmount"].get<bool>());
  ASSERT_EQ(sim.control("/delay", {{"ms", 0}, {"method", "PUT"}, {"path", "/workspace/settings"}}).status, 200u);
}

// Changes something of each kind before the reset: a session, an account state, a forced answer
// with calls left and a token lifetime. Each is then checked for its return to the seed.
TEST_F(Sim, ResetReturnsToTheSeedState) {
  const auto first = sim.login("budi", "Budi@2025").data()["token"]["accessToken"];
  ASSERT_EQ(setState("siti", "locked").status, 200u);
  ASSERT_EQ(sim.control("/force", {{"path", "/identity/login"}, {"status", 500}, {"count", 5}}).status, 200u);
  ASSERT_EQ(sim.control("/token-lifetimes", {{"access", 200}}).status, 200u);
  ASSERT_EQ(sim.control("/reset", Json::object()).status, 200u);
  // Has to come before the next sign-in. The same seed gives out the same token, so after that
  // sign-in this very string would be valid again.
  EXPECT_EQ(sim.call("GET", "/api/identity/user-detail", std::nullopt, first.get<std::string>()).status, 401u);
  const auto again = sim.login("budi", "Budi@2025");
  ASSERT_EQ(again.status, 200u);
  // Both tokens come from the first sign-in after a fresh start, which is what makes them
  // comparable.
  EXPECT_EQ(again.data()["token"]["accessToken"], first) << "same seed, same tokens";
  EXPECT_EQ(again.data()["token"]["accessExpired"], 900);
  EXPECT_EQ(sim.login("siti", "Siti@2025").status, 200u);
}

// A known path called with the wrong method gives 405 and an unknown one 404. Even the 405 carries
// a JSON object, so a client can parse it like any other answer.
TEST_F(Sim, UnknownPathsAndMethods) {
  EXPECT_EQ(sim.call("GET", "/api/nothing/here").status, 404u);
  const auto wrongMethod = sim.call("GET", "/api/identity/login");
  EXPECT_EQ(wrongMethod.status, 405u);
  EXPECT_TRUE(wrongMethod.json.is_object());
  EXPECT_EQ(sim.call("GET", "/__sim/nothing").status, 404u);
  EXPECT_EQ(sim.call("GET", "/portfolio").status, 404u) << "without --static there is no page";
}

TEST_F(Sim, CorsOnlyForLoopbackOrigins) {
  const auto allowed = sim.call("OPTIONS", "/api/identity/login", std::nullopt, "",
                                {{"Origin", "http://127.0.0.1:5173"},
                                 {"Access-Control-Request-Method", "POST"},
                                 {"Access-Control-Request-Headers", "authorization,content-type,x-header"}});
  EXPECT_EQ(allowed.status, 200u) << "a 204 would close the kept-alive connection";
  EXPECT_EQ(allowed.header("access-control-allow-origin"), "http://127.0.0.1:5173");
  // The requested header names come back exactly as they were asked for, "x-header" included.
  EXPECT_EQ(allowed.header("access-control-allow-headers"), "authorization,content-type,x-header");
  const auto refused = sim.call("OPTIONS", "/api/identity/login", std::nullopt, "",
                                {{"Origin", "https://elsewhere.example"}, {"Access-Control-Request-Method", "POST"}});
  // The refusal lies in the missing header: without it a browser keeps the answer from the page,
  // whatever the status is.
  EXPECT_EQ(refused.headers.count("access-control-allow-origin"), 0u);
  const auto plain = sim.call("GET", "/api/identity/user-detail", std::nullopt, "", {{"Origin", "http://localhost:4173"}});
  EXPECT_EQ(plain.header("access-control-allow-origin"), "http://localhost:4173");
}

TEST_F(Sim, ForeignHostsAndNonJsonControlCallsAreRefused) {
  // Both Host headers name port 4000, so the host name alone makes the difference between 421 and
  // 200.
  EXPECT_EQ(sim.call("GET", "/api/identity/user-detail", std::nullopt, "", {{"Host", "rebound.example:4000"}}).status,
            421u);
  EXPECT_EQ(sim.call("GET", "/__sim/state", std::nullopt, "", {{"Host", "localhost:4000"}}).status, 200u);
  // A browser lets a page post text/plain to another origin without a preflight. Asking for JSON
  // on control calls means that a foreign page has to get through the CORS check first.
  const auto plain = sim.call("POST", "/__sim/reset", std::nullopt, "", {{"Content-Type", "text/plain"}});
  EXPECT_EQ(plain.status, 415u);
}

// --- static files ---

class SimStatic : public ::testing::Test {
protected:
  // Writes a page, a script in a subfolder and an image, each with content the tests can compare
  // byte for byte. Each stream is a temporary that closes at the end of its statement, so the
  // files are complete when the function returns.
  static std::filesystem::path makeSite() {
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's directories.
    const auto dir = fs::temp_directory_path() / ("vantrel-sim-site-" + std::to_string(::getpid()));
    // Creates the site directory along with "assets", and does not mind if they are already there.
    fs::create_directories(dir / "assets");
    std::ofstream(dir / "index.html") << "<!doctype html><div id=app></div>";
    std::ofstream(dir / "assets" / "main.js") << "console.log(1)";
    std::ofstream(dir / "logo.svg") << "<svg/>";
    return dir;
  }
  void TearDown() override {
    // With an error code, remove_all reports a failure instead of throwing, so clean-up cannot
    // fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Must stay declared above sim. Members are initialised in the order of their declaration, and
  // sim's initialiser reads dir.
  std::filesystem::path dir = makeSite();
  SimHarness sim{[this] {
    sim::SimOptions o;
    o.staticDir = dir.string();
    return o;
  }()};
};

// One kept-alive connection spoken by hand, as a pooling client (a proxy, a test driver's fetch) reuses it: each
// answer is read to the end its Content-Length gives, and the next request goes on the same socket unless the
// answer said "Connection: close".
class KeptAlive {
public:
  explicit KeptAlive(const std::string& baseUrl) : port_(static_cast<guint16>(std::stoi(baseUrl.substr(baseUrl.rfind(':') + 1)))) {
    open();
  }
  ~KeptAlive() { close(); }
  // The object owns its connection, and a copy would release the same one twice.
  KeptAlive(const KeptAlive&) = delete;
  KeptAlive& operator=(const KeptAlive&) = delete;

  struct Reply {
    unsigned status = 0;
    bool closes = false;  // the answer said "Connection: close"
    // Empty when the exchange went well. The other fields count only in that case.
    std::string error;    // what went wrong on the wire
  };

  // Sends one request and reads exactly one answer, blocking until it is complete. Each line in
  // headers must end with CRLF, because the text goes into the request as it is. After an error
  // the stream's position is unknown, so the caller must reopen before sending again.
  Reply send(const std::string& method, const std::string& path, const std::string& headers, const std::string& body) {
    Reply r;
    // A POST always states its length, even 0, and other methods only when they have a body. A
    // POST with "{}" gets "Content-Length: 2", a plain GET gets none.
    const std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
                                (body.empty() && method != "POST" ? "" : "Content-Length: " + std::to_string(body.size()) + "\r\n") +
                                "\r\n" + body;
    GError* err = nullptr;
    if (!g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(conn_)), request.data(), request.size(), nullptr,
                                   nullptr, &err)) {
      r.error = std::string("write: ") + err->message;
      g_clear_error(&err);
      return r;
    }
    std::string head;
    // The head can arrive in several pieces, and the last piece may already hold part of the body.
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (!readSome(head, r.error)) return r;
    }
    // The 4 steps over the CRLF CRLF that ends the head. What follows is the start of the body and
    // counts towards its length below.
    const auto end = head.find("\r\n\r\n") + 4;
    std::string rest = head.substr(end);
    head.resize(end);
    // In "HTTP/1.1 200 OK" the version fills positions 0 to 7 and a space position 8, so the three
    // digits start at 9.
    r.status = static_cast<unsigned>(std::stoul(head.substr(9, 3)));
    // Header names are case-insensitive, so the search runs on a lower-case copy.
    std::string lower = head;
    // tolower is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char first.
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The leading CRLF ties the match to the start of a line, so the same words inside another
    // header's value do not count.
    r.closes = lower.find("\r\nconnection: close") != std::string::npos;
    std::size_t length = 0;
    // The search text is 17 characters long, two for CRLF and fifteen for the name with its colon.
    // stoul skips the blank after it and stops at the line's end. With no such header, only HEAD,
    // 204 and 304 pass, as they have no body whose end must be known.
    if (const auto at = lower.find("\r\ncontent-length:"); at != std::string::npos) length = std::stoul(lower.substr(at + 17));
    else if (method != "HEAD" && r.status != 204 && r.status != 304) r.error = "an answer with no Content-Length";
    // An answer to HEAD may give the length a GET would have, but no body follows. Waiting for one
    // would block until the timeout.
    if (method == "HEAD") length = 0;
    // The body must be read to its end, or its remainder would be taken for the head of the next
    // answer.
    while (rest.size() < length) {
      if (!readSome(rest, r.error)) return r;
    }
    return r;
  }

  void reopen() {
    close();
    open();
  }

private:
  // Appends whatever one read delivers, which may be less than the caller needs, so callers loop.
  // Returns false with a reason in error once nothing more can come.
  bool readSome(std::string& into, std::string& error) {
    char buf[16384];
    GError* err = nullptr;
    const gssize n = g_input_stream_read(g_io_stream_get_input_stream(G_IO_STREAM(conn_)), buf, sizeof buf, nullptr, &err);
    if (n > 0) {
      into.append(buf, static_cast<std::size_t>(n));
      return true;
    }
    // Zero bytes means that the server ended the stream. Only a negative result sets err, so its
    // message is read in that branch alone.
    error = n == 0 ? "the connection was closed without \"Connection: close\"" : std::string("read: ") + err->message;
    g_clear_error(&err);
    return false;
  }
  void open() {
    GSocketClient* client = g_socket_client_new();
    // After ten seconds of silence a read fails and shows up as an error, so a stuck server cannot
    // hang the test.
    g_socket_client_set_timeout(client, 10);
    conn_ = g_socket_client_connect_to_host(client, "127.0.0.1", port_, nullptr, nullptr);
    // The connection does not need the client object once it is made.
    g_object_unref(client);
  }
  void close() {
    // Dropping the only reference closes the socket. The pointer is then cleared, so a second
    // close does nothing.
    if (conn_) g_object_unref(conn_);
    conn_ = nullptr;
  }
  guint16 port_;
  GSocketConnection* conn_ = nullptr;
};

// Four connections each send the ten requests twenty times, 800 in all. A server that drops a
// connection without announcing it shows up as an error on a later write or read.
TEST_F(SimStatic, KeptAliveConnectionsStayOpenUntilAnAnswerSaysClose) {
  // What a page sends: the page and its files, CORS preflights, API calls answered and refused, control calls.
  const std::string origin = "Origin: http://127.0.0.1:5173\r\n";
  // Each entry holds method, path, header lines and body, in the order KeptAlive::send takes them.
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> requests = {
      {"GET", "/", "", ""},
      {"OPTIONS", "/api/identity/login", origin + "Access-Control-Request-Method: POST\r\nAccess-Control-Request-Headers: content-type\r\n", ""},
      {"GET", "/assets/main.js", "", ""},
      {"OPTIONS", "/api/workspace/workspaces", origin + "Access-Control-Request-Method: GET\r\n", ""},
      {"HEAD", "/logo.svg", "", ""},
      {"GET", "/api/identity/user-detail", origin, ""},
      {"POST", "/api/identity/login", origin + "Content-Type: application/json\r\n", "{}"},
      {"GET", "/api/not/a/route", "", ""},
      {"GET", "/__sim/state", "", ""},
      {"POST", "/api/identity/logout", "Content-Type: application/json\r\n", "{}"},  // forced to a 204 below
  };
  // Logout is sent once per round on each connection, 80 times in all, so a count of 1000 cannot
  // run out midway.
  ASSERT_EQ(sim.control("/force", {{"path", "/identity/logout"}, {"status", 204}, {"count", 1000}}).status, 200u);
  constexpr int kConnections = 4;
  constexpr int kRounds = 20;
  // Guards failures while the clients run.
  std::mutex lock;
  std::vector<std::string> failures;
  // Starts at the full number before any thread exists, so the loop below cannot see 0 until every
  // client has finished.
  std::atomic<int> running{kConnections};
  std::vector<std::thread> clients;
  for (int c = 0; c < kConnections; ++c) {
    // c is captured by value because the loop goes on changing it. Everything else is shared by
    // reference and outlives the threads, which are joined below.
    clients.emplace_back([&, c] {
      KeptAlive conn(sim.baseUrl());
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < requests.size(); ++i) {
          // Each connection starts one request further on, so different kinds of request meet at
          // the server. Connection 1 begins with the second entry and, at i = 9, wraps round to
          // the first.
          const auto& [method, path, headers, body] = requests[(i + static_cast<std::size_t>(c)) % requests.size()];
          const auto reply = conn.send(method, path, headers, body);
          if (!reply.error.empty()) {
            std::lock_guard<std::mutex> hold(lock);
            failures.push_back(method + " " + path + " (connection " + std::to_string(c) + ", round " + std::to_string(round) +
                               "): " + reply.error);
          }
          // A new socket is opened only when the answer announced the close or the exchange
          // failed. In every other case the next request must work on the same one.
          if (reply.closes || !reply.error.empty()) conn.reopen();
        }
      }
      --running;
    });
  }
  // Other traffic beside them, on the harness's own client: the market stepped and read.
  while (running > 0) {
    EXPECT_EQ(sim.control("/market/step", {{"count", 1}}).status, 200u);
    // Sent without a token, so 401 is the expected answer.
    EXPECT_EQ(sim.call("GET", "/api/catalog/company/search?q=B").status, 401u);
  }
  // After the joins no thread writes to failures any more, so it can be read without the lock.
  for (auto& t : clients) t.join();
  EXPECT_TRUE(failures.empty()) << failures.size() << " request(s) failed, the first: " << (failures.empty() ? "" : failures.front());
}

// A path with no file behind it gets the page with status 200, so that a reload on a client-side
// route works. Real files come with their own type. The encoded path decodes to one that climbs
// out of the site with "..", and it gets the page as well, not a file from outside.
TEST_F(SimStatic, ServesFilesAndThePageForEveryRoute) {
  struct Case {
    const char* path;
    const char* type;
    const char* body;
  } cases[] = {
      {"/", "text/html; charset=utf-8", "<!doctype html><div id=app></div>"},
      {"/login", "text/html; charset=utf-8", "<!doctype html><div id=app></div>"},
      {"/portfolio/detail?x=1", "text/html; charset=utf-8", "<!doctype html><div id=app></div>"},
      {"/assets/main.js", "text/javascript; charset=utf-8", "console.log(1)"},
      {"/logo.svg", "image/svg+xml", "<svg/>"},
      {"/assets/%2e%2e/%2e%2e/etc/passwd", "text/html; charset=utf-8", "<!doctype html><div id=app></div>"},
  };
  for (const auto& c : cases) {
    const auto a = sim.call("GET", c.path);
    EXPECT_EQ(a.status, 200u) << c.path;
    EXPECT_EQ(a.header("content-type"), c.type) << c.path;
    EXPECT_EQ(a.body, c.body) << c.path;
  }
  const auto api = sim.call("GET", "/api/not/a/route");
  EXPECT_EQ(api.status, 404u);
  EXPECT_TRUE(api.json.is_object()) << "the API never falls back to the page";
  EXPECT_EQ(sim.call("GET", "/__sim/not-a-route").status, 404u);
  // The fallback to the page does not extend to POST, even for a route that GET answers.
  EXPECT_EQ(sim.call("POST", "/login").status, 404u);
}

}  // namespace
