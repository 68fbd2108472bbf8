/*
 * Serves the sign-in, session, PIN, password recovery and bond site endpoints, plus control
 * endpoints that set up account states and read back sent codes. registerRoutes spreads the
 * handlers over three routers, and they share the account store, the token and key services in
 * deps_, and the recovery maps. A sign-in passes the lock, password and expiry checks before
 * startSession issues tokens; the trading tokens added later by PIN carry that same session id.
 * Recovery runs in a fixed order: forgotRequest opens a ticket, forgotValidate marks it, and
 * forgotReset spends it.
 */
#include "identity/identity_api.hpp"

#include <cctype>
#include <ctime>

#include "identity/bond_site.hpp"
#include "identity/password_cipher.hpp"

namespace sim::identity {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

// Shared by an unknown user, an unreadable cipher and a wrong password, so the answer does not
// tell which one it was.
constexpr const char* kBadCredentials = "Invalid username or password";
constexpr const char* kBadRequest = "Invalid request";
constexpr const char* kBadTicket = "Invalid or expired request, please start again";

// Narrows the range [b, e) from both ends. A blank or empty string ends with b == e and gives an
// empty result. The casts matter because isspace is undefined for negative char values.
std::string trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Works on text and not on a number, so leading zeros count: "000123" passes, while "123" and
// "12345a" do not.
bool sixDigits(const std::string& s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string maskEmail(const std::string& email) {
  const auto at = email.find('@');
  if (at == std::string::npos || at == 0) return email;
  return email.substr(0, 1) + "***" + email.substr(at);
}

std::string isoDate(const std::tm& t) {
  // A date such as 2025-01-31 takes 10 characters and a terminator, which fits the 16 bytes.
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &t);
  return buf;
}

struct BankStyle {
  const char* code;
  const char* colour;
};
// The codes must match the bank codes of the demo users, because userDetail builds logo addresses
// from those and bankLogo answers 404 for a code not listed here.
constexpr BankStyle kBankStyles[] = {
    {"bcn", "#1d4ed8"}, {"brm", "#0369a1"}, {"bsa", "#15803d"}, {"bmr", "#b45309"}, {"bns", "#c2410c"}};

}  // namespace

// Needs at least 8 bytes with an upper case letter, a digit and a character that is neither letter
// nor digit. Lower case is not required: "ABC@2025" has exactly 8 bytes and passes, "Abc@202" has
// 7 and fails.
bool strongEnough(const std::string& password) {
  bool upper = false, digit = false, special = false;
  for (unsigned char c : password) {
    if (std::isupper(c)) upper = true;
    else if (std::isdigit(c)) digit = true;
    else if (!std::isalpha(c)) special = true;
  }
  return password.size() >= 8 && upper && digit && special;
}

IdentityArea::IdentityArea(Deps deps) : deps_(std::move(deps)) { reset(); }

// Replaces the accounts and drops the pending recovery tickets and remembered codes together, so
// no ticket from before can be used on the rebuilt accounts.
void IdentityArea::reset() {
  accounts_.reset(deps_.random);
  tickets_.clear();
  lastOtp_.clear();
  latestOtp_ = {};
}

void IdentityArea::registerRoutes(server::Router& api, server::Router& control, server::Router& site) {
  // Wraps a member function as a route handler. The handlers capture this, so the object must stay
  // at its address and outlive the routers' use of them.
  auto bind = [this](Response (IdentityArea::*fn)(Request&)) {
    return [this, fn](Request& r) { return (this->*fn)(r); };
  };
  api.post("/identity/login", Guard::None, bind(&IdentityArea::login));
  api.post("/identity/logout", Guard::None, bind(&IdentityArea::logout));
  // The guard depends on the query (a signed-out user with an expired password has no token yet).
  api.put("/identity/change-password", Guard::None, bind(&IdentityArea::changePassword));
  api.put("/identity/change-pin", Guard::Access, bind(&IdentityArea::changePin));
  api.post("/identity/refresh", Guard::None, bind(&IdentityArea::refresh));
  api.post("/identity/trade/login", Guard::Access, bind(&IdentityArea::tradeLogin));
  api.post("/identity/trade/refresh", Guard::Access, bind(&IdentityArea::tradeRefresh));
  api.get("/identity/user-detail", Guard::Access, bind(&IdentityArea::userDetail));
  // The two key routes share one handler that needs an extra argument, so they use their own
  // lambdas instead of bind. The trade key asks for the stronger Trading guard.
  api.post("/identity/socket-token/market", Guard::Access, [this](Request& r) { return socketKey(r, KeyKind::Market); });
  api.post("/identity/socket-token/trade", Guard::Trading, [this](Request& r) { return socketKey(r, KeyKind::Trade); });
  api.post("/identity/forgot-password/request", Guard::None, bind(&IdentityArea::forgotRequest));
  api.post("/identity/forgot-password/validate", Guard::None, bind(&IdentityArea::forgotValidate));
  api.post("/identity/forgot-password/reset", Guard::None, bind(&IdentityArea::forgotReset));
  api.post("/identity/bond/token", Guard::Access, bind(&IdentityArea::bondToken));

  control.post("/account", Guard::None, bind(&IdentityArea::controlAccount));
  control.get("/otp", Guard::None, bind(&IdentityArea::controlOtp));
  // One handler serves both methods and tells them apart by req.method.
  control.get("/token-lifetimes", Guard::None, bind(&IdentityArea::controlLifetimes));
  control.post("/token-lifetimes", Guard::None, bind(&IdentityArea::controlLifetimes));
  control.get("/media/bank/{file}", Guard::None, bind(&IdentityArea::bankLogo));

  site.get("/bond-site", Guard::None, bind(&IdentityArea::bondSite));
  site.get("/bond-site/bond.js", Guard::None, bind(&IdentityArea::bondSiteScript));
  site.post("/bond-site/session", Guard::None, bind(&IdentityArea::bondSession));
}

// Tells whether today is a weekday in Jakarta and gives the last weekday before it. Sunday 20:00
// UTC is Monday 03:00 in Jakarta, so today is true and prev is the Friday. Weekends are the only
// days off it knows.
Json IdentityArea::workingDay() const {
  // The trading day is Jakarta's, whatever the machine's own time zone.
  const std::time_t now = std::chrono::system_clock::to_time_t(deps_.clock.wallNow()) + 7 * 3600;
  std::tm t{};
  // The seven hours are already added, so reading the value as UTC yields Jakarta's calendar
  // fields.
  gmtime_r(&now, &t);
  const bool today = t.tm_wday >= 1 && t.tm_wday <= 5;
  std::time_t prev = now;
  std::tm p{};
  // Steps back before testing, so prev is at least one day earlier even on a weekday. A Monday
  // takes three steps, over Sunday and Saturday to Friday.
  do {
    prev -= 24 * 3600;
    gmtime_r(&prev, &p);
  } while (p.tm_wday == 0 || p.tm_wday == 6);
  return {{"today", today}, {"prev", isoDate(p)}};
}

// Opens a new session and builds the answer shared by login and a password change made while
// signing in. The caller must have finished its checks, as nothing is refused here.
Json IdentityArea::startSession(Account& a) {
  const auto& L = deps_.tokens.lifetimes();
  // Both tokens carry this id, which lets logout end the session from either of them.
  const std::string sid = deps_.tokens.newSessionId();
  const auto access = deps_.tokens.issue(TokenKind::Access, a.profile.username, sid, L.access);
  const auto refresh = deps_.tokens.issue(TokenKind::Refresh, a.profile.username, sid, L.refresh);
  return {{"user", Accounts::userJson(a)},
          {"workingDayInfo", workingDay()},
          {"token",
           {{"accessToken", access}, {"accessExpired", L.access}, {"refreshToken", refresh},
            {"refreshExpired", L.refresh}}}};
}

// Issues the trading pair under an existing session id instead of a new one, so the pair belongs
// to the session that the user signed in with.
Json IdentityArea::tradeTokens(const std::string& username, const std::string& sessionId) {
  const auto& L = deps_.tokens.lifetimes();
  return {{"accessToken", deps_.tokens.issue(TokenKind::Trading, username, sessionId, L.trading)},
          {"accessExpired", L.trading},
          {"refreshToken", deps_.tokens.issue(TokenKind::TradingRefresh, username, sessionId, L.tradingRefresh)},
          {"refreshExpired", L.tradingRefresh}};
}

// Returns nothing on a match, otherwise the refusal to send. With a limit of 5, failures 1 to 3
// give the caller's refusal text, the 4th gives NEXT_ACCOUNT_LOCKED and the 5th locks the account.
// The lock flag is not read here, so callers must test it first; otherwise a right password would
// get past a lock.
std::optional<Response> IdentityArea::checkPasswordCounting(Account& a, const std::string& password,
                                                            const char* refusal) {
  if (verifySecret(a.password, password)) {
    // A match clears the count, so only failures in a row lead to a lock.
    a.failedAttempts = 0;
    return std::nullopt;
  }
  ++a.failedAttempts;
  if (a.failedAttempts >= Accounts::kMaxFailedAttempts) {
    a.locked = true;
    return fail(400, "ACCOUNT_LOCKED");
  }
  if (a.failedAttempts == Accounts::kMaxFailedAttempts - 1) return fail(400, "NEXT_ACCOUNT_LOCKED");
  return fail(400, refusal);
}

Response IdentityArea::login(Request& req) {
  const auto username = req.text("username");
  const auto cipher = req.text("password");
  if (!username || !cipher) return fail(400, kBadRequest);
  // 500 rather than 503: a 503 would make the page reload itself.
  if (deps_.passphrase.empty()) return fail(500, "Sign-in is not configured");
  auto plain = decryptPassword(*cipher, deps_.passphrase);
  Account* a = accounts_.find(trim(*username));
  // Unreadable cipher text is refused before the counter is touched, so it does not bring the
  // account closer to a lock. This test also guarantees that the std::get below finds a string, as
  // it would throw on the other alternative.
  if (!a || std::holds_alternative<CipherError>(plain)) return fail(400, kBadCredentials);
  if (a->locked) return fail(400, "ACCOUNT_LOCKED");
  if (auto refusal = checkPasswordCounting(*a, std::get<std::string>(plain))) return *refusal;
  // Tested after the password, so the expired state is told only to someone who knows the
  // password.
  if (a->passwordExpired) return fail(400, "PASSWORD_EXPIRED");
  return ok(startSession(*a), "Login success");
}

// Looks at the refresh token in the body and at the bearer token, because one of them may be
// absent or no longer valid. Either is enough to end its session.
Response IdentityArea::logout(Request& req) {
  // Always a success: the page drops its tokens whatever the answer says.
  if (const auto rt = req.text("refreshToken")) {
    if (auto info = deps_.tokens.check(*rt, TokenKind::Refresh)) deps_.tokens.revokeSession(info->sessionId);
  }
  if (auto info = deps_.tokens.check(req.bearer, TokenKind::Access)) deps_.tokens.revokeSession(info->sessionId);
  return ok(nullptr, "Logout success");
}

// Has two modes. With login=true the username and old password identify the user, and success
// opens a session as login does. Without it a valid access token is required and the answer
// carries no tokens. In both modes the old password goes through the failure counter.
Response IdentityArea::changePassword(Request& req) {
  const auto it = req.query.find("login");
  const bool withLogin = it != req.query.end() && it->second == "true";
  const auto username = req.text("username");
  const auto password = req.text("password");
  const auto newPassword = req.text("newPassword");
  if (!username || !password || !newPassword) return fail(400, kBadRequest);

  Account* a = nullptr;
  if (withLogin) {
    a = accounts_.find(trim(*username));
    if (!a) return fail(400, kBadCredentials);
    if (a->locked) return fail(400, "ACCOUNT_LOCKED");
    if (auto refusal = checkPasswordCounting(*a, *password)) return *refusal;
  } else {
    const auto who = deps_.tokens.check(req.bearer, TokenKind::Access);
    if (!who) return fail(401, "Unauthorized");
    a = accounts_.find(who->username);
    // The name in the body must agree with the token's user, compared without regard to case or
    // surrounding spaces.
    if (!a || lower(trim(*username)) != lower(a->profile.username))
      return fail(400, "Username does not match the signed-in user");
    // A wrong current password counts like a failed sign-in, so a left-open session cannot guess it.
    if (a->locked) return fail(400, "ACCOUNT_LOCKED");
    if (auto refusal = checkPasswordCounting(*a, *password, "Current password is incorrect")) return *refusal;
  }
  // Comes after the old password is verified, so a weak new one leaves the old password in force
  // but the failure count already cleared.
  if (!strongEnough(*newPassword)) return fail(400, "New password does not meet the requirements");
  a->password = hashSecret(*newPassword, deps_.random);
  a->passwordExpired = false;
  a->failedAttempts = 0;
  if (withLogin) return ok(startSession(*a), "Password changed");
  return ok(nullptr, "Password changed");
}

Response IdentityArea::changePin(Request& req) {
  const auto pin = req.text("pin");
  const auto newPin = req.text("newPin");
  if (!pin || !newPin) return fail(400, kBadRequest);
  // req.principal is used without a test, so this route has to keep a guard that fills it. The
  // same holds for the other handlers that read it.
  Account* a = accounts_.find(req.principal->username);
  if (!a) return fail(401, "Unauthorized");
  // The current PIN is checked before the form of the new one, so a wrong PIN gets "Invalid PIN"
  // whatever the new PIN looks like.
  if (!verifySecret(a->pin, *pin)) return fail(400, "Invalid PIN");
  if (!sixDigits(*newPin)) return fail(400, "PIN must be 6 digits");
  a->pin = hashSecret(*newPin, deps_.random);
  return ok(nullptr, "PIN changed");
}

// Exchanges a refresh token for a new access token in the same session, and sends the user and
// working day data again so that the page gets current values.
Response IdentityArea::refresh(Request& req) {
  // 400 for every refusal: the page then forgets the token quietly instead of showing the expired dialog.
  const auto rt = req.text("refreshToken");
  if (!rt) return fail(400, "Invalid refresh token");
  const auto info = deps_.tokens.check(*rt, TokenKind::Refresh);
  if (!info) return fail(400, "Invalid refresh token");
  Account* a = accounts_.find(info->username);
  // A session whose account is gone or locked is revoked here, so a lock also stops a signed-in
  // user at the next refresh. The conditional below relies on a being null only in the first case.
  if (!a || a->locked) {
    deps_.tokens.revokeSession(info->sessionId);
    return fail(400, a ? "ACCOUNT_LOCKED" : "Invalid refresh token");
  }
  const auto& L = deps_.tokens.lifetimes();
  // The refresh token is not rotated: several windows share it, and an empty text means "keep yours".
  return ok({{"user", Accounts::userJson(*a)},
             {"workingDayInfo", workingDay()},
             {"token",
              {{"accessToken", deps_.tokens.issue(TokenKind::Access, a->profile.username, info->sessionId, L.access)},
               {"accessExpired", L.access},
               {"refreshToken", ""},
               {"refreshExpired", deps_.tokens.secondsLeft(*rt)}}}});
}

// Trades the PIN for trading tokens. They take the session id of the access token that made the
// call.
Response IdentityArea::tradeLogin(Request& req) {
  const auto pin = req.text("pin");
  if (!pin) return fail(400, kBadRequest);
  Account* a = accounts_.find(req.principal->username);
  if (!a) return fail(401, "Unauthorized");
  if (!verifySecret(a->pin, *pin)) return fail(400, "Invalid PIN");
  return ok({{"token", tradeTokens(a->profile.username, req.principal->sessionId)}}, "Trade login success");
}

Response IdentityArea::tradeRefresh(Request& req) {
  const auto rt = req.text("refreshToken");
  if (!rt) return fail(400, "Invalid trade session");
  const auto info = deps_.tokens.check(*rt, TokenKind::TradingRefresh);
  // The trading refresh token must belong to the user of the access token, so one user's token
  // cannot be renewed under another's sign-in.
  if (!info || info->username != req.principal->username) return fail(400, "Invalid trade session");
  const auto& L = deps_.tokens.lifetimes();
  // As in refresh, the empty text means the client keeps its token, and refreshExpired is the time
  // that token has left, not a full lifetime.
  return ok({{"token",
              {{"accessToken", deps_.tokens.issue(TokenKind::Trading, info->username, info->sessionId, L.trading)},
               {"accessExpired", L.trading},
               {"refreshToken", ""},
               {"refreshExpired", deps_.tokens.secondsLeft(*rt)}}}});
}

Response IdentityArea::userDetail(Request& req) {
  Account* a = accounts_.find(req.principal->username);
  if (!a) return fail(401, "Unauthorized");
  const auto& p = a->profile;
  // The logos are served by bankLogo, which expects a bank code followed by ".svg".
  const std::string media = deps_.baseUrl() + "/__sim/media/bank/";
  auto bank = [&](const BankAccount& b) {
    return Json{{"name", b.name}, {"logo", media + b.code + ".svg"}, {"acctNum", b.acctNum}, {"ownerName", b.ownerName}};
  };
  Json methods = Json::array();
  // The first method pays into the RDN account by virtual account and is marked free; the one
  // after it goes through the personal bank and is not. The step texts contain HTML tags and
  // entities, so the client has to render them as markup.
  methods.push_back(
      {{"title", "Virtual Account " + p.rdn.name},
       {"logo", media + p.rdn.code + ".svg"},
       {"free", true},
       {"items",
        {{{"title", "ATM"},
          {"steps",
           {"Masukkan kartu ATM dan PIN Anda.", "Pilih menu <b>Transfer</b>, lalu <b>Virtual Account</b>.",
            "Masukkan nomor rekening RDN <b>" + p.rdn.acctNum + "</b>.",
            "Periksa nama pemilik rekening, lalu konfirmasi.", "Simpan bukti transfer Anda."}}},
         {{"title", "Mobile Banking"},
          {"steps",
           {"Masuk ke aplikasi mobile banking Anda.", "Pilih <b>Transfer</b> &gt; <b>Virtual Account</b>.",
            "Masukkan nomor rekening RDN <b>" + p.rdn.acctNum + "</b> dan jumlah deposit.",
            "Masukkan PIN transaksi untuk menyelesaikan."}}}}}});
  methods.push_back(
      {{"title", "Transfer antar bank"},
       {"logo", media + p.personal.code + ".svg"},
       {"free", false},
       {"items",
        {{{"title", "Internet Banking"},
          {"steps",
           {"Masuk ke internet banking " + p.personal.name + ".",
            "Pilih <b>Transfer antar bank</b> dan bank tujuan <b>" + p.rdn.name + "</b>.",
            "Masukkan nomor rekening RDN <b>" + p.rdn.acctNum + "</b>.",
            "Biaya transfer mengikuti ketentuan bank pengirim."}}}}}});
  return ok({{"username", p.username},
             {"accountNumber", p.accountNumber},
             {"sid", p.sid},
             {"sre", p.sre},
             {"email", p.email},
             {"phone", p.phone},
             {"transferFee", kTransferFee},
             {"rdn", bank(p.rdn)},
             {"personal", bank(p.personal)},
             {"depositMethods", methods}});
}

// The key is issued for the username and account number of the signed-in user, not for values from
// the request body.
Response IdentityArea::socketKey(Request& req, KeyKind kind) {
  Account* a = accounts_.find(req.principal->username);
  if (!a) return fail(401, "Unauthorized");
  // The stream client treats any non-empty message as a failed key call, so a key travels without one.
  return ok(deps_.keys.issue(kind, a->profile.username, a->profile.accountNumber), "");
}

// Hands out the page address and the one-time key separately. The page reads the key from its
// "exchange" query parameter and posts it to bondSession, which spends it.
Response IdentityArea::bondToken(Request& req) {
  Account* a = accounts_.find(req.principal->username);
  if (!a) return fail(401, "Unauthorized");
  return ok({{"url", deps_.baseUrl() + "/bond-site"},
             {"token", deps_.keys.issue(KeyKind::Bond, a->profile.username, a->profile.accountNumber)}});
}

Response IdentityArea::forgotRequest(Request& req) {
  const auto username = req.text("username");
  if (!username || trim(*username).empty()) return fail(400, "Username is required");
  Account* a = accounts_.find(trim(*username));
  if (!a) return fail(404, "Username not found");
  // Only the newest code of a user counts.
  std::erase_if(tickets_, [&](const auto& e) { return e.second.username == a->profile.username; });
  // The token names the ticket and goes back to the caller, while the code is left out of the
  // answer. The later steps need both.
  const std::string token = deps_.random.hex(16);
  const std::string otp = deps_.random.digits(6);
  // The last two values are the count of wrong codes and the validated mark, so a new ticket
  // starts with no failures and cannot be used for a reset yet.
  tickets_[token] = ResetTicket{a->profile.username, otp, deps_.clock.now() + kOtpLifetimeSeconds, 0, false};
  const std::string email = maskEmail(a->profile.email);
  latestOtp_ = SentOtp{a->profile.username, otp, email, token};
  // Kept apart from the tickets, so controlOtp can still show a code after its ticket is spent or
  // expired. The key is lowercased to match the lookup there.
  lastOtp_[lower(a->profile.username)] = latestOtp_;
  return ok({{"email", email}, {"token", token}}, "Verification code sent");
}

Response IdentityArea::forgotValidate(Request& req) {
  const auto otp = req.text("otp");
  const auto token = req.text("token");
  if (!otp || !token) return fail(400, kBadRequest);
  const auto it = tickets_.find(*token);
  if (it == tickets_.end()) return fail(400, kBadTicket);
  // The expiry moment itself is already too late, as the comparison includes equality. The ticket
  // is removed, so a second try gets the general ticket error instead.
  if (deps_.clock.now() >= it->second.expiresAt) {
    tickets_.erase(it);
    return fail(400, "Verification code has expired");
  }
  if (!constantTimeEquals(*otp, it->second.otp)) {
    // Counts the failure before comparing, so the wrong code that reaches the limit removes the
    // ticket at once, and even the right code is then refused.
    if (++it->second.attempts >= kMaxOtpAttempts) {
      tickets_.erase(it);
      return fail(400, "Too many attempts, please request a new code");
    }
    return fail(400, "Invalid verification code");
  }
  it->second.validated = true;
  // The deadline is replaced by a new window counted from now, giving the user time to choose a
  // new password after entering the code.
  it->second.expiresAt = deps_.clock.now() + kResetWindowSeconds;
  return ok(nullptr, "Verification code is valid");
}

// Sets a new password, or a new PIN when isPin is true. A missing isPin means password, and a
// value that is not a boolean is refused rather than guessed at.
Response IdentityArea::forgotReset(Request& req) {
  const auto otp = req.text("otp");
  const auto token = req.text("token");
  const auto password = req.text("password");
  bool isPin = false;
  if (req.json.is_object() && req.json.contains("isPin")) {
    if (!req.json["isPin"].is_boolean()) return fail(400, kBadRequest);
    isPin = req.json["isPin"].get<bool>();
  }
  if (!otp || !token || !password) return fail(400, kBadRequest);
  const auto it = tickets_.find(*token);
  // Unknown and expired tickets share one answer. The inner test is needed because erasing the end
  // iterator is undefined.
  if (it == tickets_.end() || deps_.clock.now() >= it->second.expiresAt) {
    if (it != tickets_.end()) tickets_.erase(it);
    return fail(400, kBadTicket);
  }
  // Knowing the code is not enough: forgotValidate must have accepted it first. The code is then
  // compared again, so the token alone cannot finish the reset.
  if (!it->second.validated) return fail(400, "Please verify the code first");
  if (!constantTimeEquals(*otp, it->second.otp)) return fail(400, "Invalid verification code");
  Account* a = accounts_.find(it->second.username);
  if (!a) return fail(400, kBadTicket);
  if (isPin) {
    // A refusal here, or for a weak password below, leaves the ticket in place, so the user can
    // try another value until it expires.
    if (!sixDigits(*password)) return fail(400, "PIN must be 6 digits");
    a->pin = hashSecret(*password, deps_.random);
  } else {
    if (!strongEnough(*password)) return fail(400, "New password does not meet the requirements");
    a->password = hashSecret(*password, deps_.random);
    a->passwordExpired = false;
    a->failedAttempts = 0;
    // A password reset also lifts a lock. The PIN branch leaves the lock, the failure count and
    // the sessions as they are.
    a->locked = false;
    // Whoever held the old password loses the sessions it opened.
    deps_.tokens.revokeUser(a->profile.username);
  }
  // Spends the ticket after success, so the same code and token cannot set a second value.
  tickets_.erase(it);
  return ok(nullptr, isPin ? "PIN has been reset" : "Password has been reset");
}

// Puts an account into a chosen sign-in state, so that the answers of login can be produced
// without repeating failed attempts.
Response IdentityArea::controlAccount(Request& req) {
  const auto username = req.text("username");
  const auto state = req.text("state");
  if (!username || !state) return fail(400, "username and state are required");
  Account* a = accounts_.find(*username);
  if (!a) return fail(404, "No such user");
  if (*state == "active") {
    a->locked = false;
    a->passwordExpired = false;
    a->failedAttempts = 0;
  } else if (*state == "next-locked") {
    // The next wrong password answers NEXT_ACCOUNT_LOCKED, the one after it locks.
    a->locked = false;
    // With a limit of 5 this sets the count to 3. The next failure makes 4, which is the warning,
    // and the one after makes 5, which locks.
    a->failedAttempts = Accounts::kMaxFailedAttempts - 2;
  } else if (*state == "locked") {
    a->locked = true;
  } else if (*state == "password-expired") {
    a->locked = false;
    a->passwordExpired = true;
  } else {
    return fail(400, "state must be active, next-locked, locked or password-expired");
  }
  return ok({{"username", a->profile.username},
             {"locked", a->locked},
             {"passwordExpired", a->passwordExpired},
             {"failedAttempts", a->failedAttempts}});
}

// Returns the last code sent to the named user, or the newest of all users when no name is given.
// A named user without a code gets 404 and not someone else's code.
Response IdentityArea::controlOtp(Request& req) {
  const auto it = req.query.find("username");
  const SentOtp* sent = nullptr;
  if (it != req.query.end() && !it->second.empty()) {
    const auto found = lastOtp_.find(lower(it->second));
    if (found != lastOtp_.end()) sent = &found->second;
  } else if (!latestOtp_.otp.empty()) {
    sent = &latestOtp_;
  }
  if (!sent) return fail(404, "No code sent");
  return ok({{"username", sent->username}, {"otp", sent->otp}, {"email", sent->email}, {"token", sent->token}});
}

// A GET reports the lifetimes and a POST changes them first, so both answer with the values now in
// force. Fields left out of the body keep their values.
Response IdentityArea::controlLifetimes(Request& req) {
  auto& L = deps_.tokens.lifetimes();
  if (req.method == "POST") {
    if (!req.json.is_object()) return fail(400, "a JSON object is required");
    // Changes go to a copy, which replaces the original after the whole body is accepted. With
    // access 60 and trading 0, the zero is refused and access keeps its old value too.
    Lifetimes next = L;
    const std::pair<const char*, int*> fields[] = {{"access", &next.access},
                                                   {"refresh", &next.refresh},
                                                   {"trading", &next.trading},
                                                   {"tradingRefresh", &next.tradingRefresh}};
    for (const auto& [name, slot] : fields) {
      if (!req.json.contains(name)) continue;
      const auto& v = req.json[name];
      // The range is tested as long long before the value is read as int, so a number too large
      // for int is refused instead of being cut down. Fractions such as 1.5 fail the integer test.
      if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 10'000'000)
        return fail(400, std::string(name) + " must be a whole number of seconds (1 to 10000000)");
      *slot = v.get<int>();
    }
    // L is a reference into the token service, so this assignment is what puts the new lifetimes
    // into use.
    L = next;
  }
  return ok({{"access", L.access}, {"refresh", L.refresh}, {"trading", L.trading}, {"tradingRefresh", L.tradingRefresh}});
}

// Draws a logo from the bank code: "bcn.svg" gives the code "bcn", its colour from the table and
// the label "BCN". The match is case-sensitive, and unknown codes get 404.
Response IdentityArea::bankLogo(Request& req) {
  std::string file = req.params["file"];
  const std::string suffix = ".svg";
  // The length is tested first because the subtraction would wrap around for a shorter name. A
  // bare ".svg" is refused as well, since it leaves no code.
  if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
    return fail(404, "Not Found");
  const std::string code = file.substr(0, file.size() - suffix.size());
  for (const auto& s : kBankStyles) {
    if (code != s.code) continue;
    std::string label = code;
    for (auto& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Response r;
    r.contentType = "image/svg+xml";
    r.raw = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\" width=\"64\" height=\"64\">") +
            "<rect width=\"64\" height=\"64\" rx=\"12\" fill=\"" + s.colour + "\"/>" +
            "<text x=\"32\" y=\"40\" font-family=\"sans-serif\" font-size=\"20\" font-weight=\"700\" "
            "text-anchor=\"middle\" fill=\"#fff\">" + label + "</text></svg>";
    return r;
  }
  return fail(404, "Not Found");
}

// The policy starts from nothing and opens what the page uses: its script from the same origin,
// its inline style block and the fetch to the session endpoint. A new kind of resource on the page
// needs an entry here, or the browser blocks it.
Response IdentityArea::bondSite(Request&) {
  Response r;
  r.contentType = "text/html; charset=utf-8";
  r.raw = bondSiteHtml();
  // Framed by the desktop host's page and by pages of sim's own origin (the browser build).
  r.headers = {
      {"Content-Security-Policy",
       "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; connect-src 'self'; "
       "frame-ancestors 'self' app://localhost app:"},
      {"Cache-Control", "no-store"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
  };
  return r;
}

Response IdentityArea::bondSiteScript(Request&) {
  Response r;
  r.contentType = "text/javascript; charset=utf-8";
  // The qualifier is needed because this member has the same name and hides the free function that
  // returns the script text.
  r.raw = identity::bondSiteScript();
  r.headers = {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}};
  return r;
}

// Answers the bond page's script, which sends no credentials, so the one-time token alone stands
// for the user. A missing token and a refused one get the same 403.
Response IdentityArea::bondSession(Request& req) {
  // The token is spent by its first use, whatever the answer.
  const auto token = req.text("token");
  std::optional<KeyGrant> grant;
  if (token) grant = deps_.keys.consume(*token, KeyKind::Bond);
  if (!grant) return fail(403, "This link is no longer valid");
  const Account* a = accounts_.find(grant->username);
  // The username stands in if the account cannot be found, because the page's script treats an
  // answer without a text name as a refusal.
  return ok({{"name", a ? a->profile.name : grant->username}, {"accountNumber", grant->accountNumber}});
}

}  // namespace sim::identity
