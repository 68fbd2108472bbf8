#pragma once
#include <functional>
#include <map>
#include <string>

#include "core/clock.hpp"
#include "core/random.hpp"
#include "identity/accounts.hpp"
#include "identity/socket_keys.hpp"
#include "identity/token_service.hpp"
#include "server/router.hpp"

namespace sim::identity {

// The identity area: sign-in with the encrypted password, tokens and their refresh, trading sign-in by PIN,
// the user detail, one-time socket and bond keys, and the forgot-password flow.
class IdentityArea {
public:
  struct Deps {
    Clock& clock;
    Random& random;
    TokenService& tokens;
    KeyRegistry& keys;
    std::string passphrase;
    std::function<std::string()> baseUrl;  // "http://127.0.0.1:4000", for addresses in answers
  };

  static constexpr double kOtpLifetimeSeconds = 120;
  static constexpr double kResetWindowSeconds = 600;
  static constexpr int kMaxOtpAttempts = 5;

  explicit IdentityArea(Deps deps);
  void registerRoutes(server::Router& api, server::Router& control, server::Router& site);
  void reset();
  Accounts& accounts() { return accounts_; }

private:
  struct ResetTicket {
    std::string username;
    std::string otp;
    double expiresAt = 0;
    int attempts = 0;
    bool validated = false;
  };
  struct SentOtp {
    std::string username;
    std::string otp;
    std::string email;
    std::string token;
  };

  server::Response login(server::Request& req);
  server::Response logout(server::Request& req);
  server::Response changePassword(server::Request& req);
  server::Response changePin(server::Request& req);
  server::Response refresh(server::Request& req);
  server::Response tradeLogin(server::Request& req);
  server::Response tradeRefresh(server::Request& req);
  server::Response userDetail(server::Request& req);
  server::Response socketKey(server::Request& req, KeyKind kind);
  server::Response forgotRequest(server::Request& req);
  server::Response forgotValidate(server::Request& req);
  server::Response forgotReset(server::Request& req);
  server::Response bondToken(server::Request& req);

  server::Response controlAccount(server::Request& req);
  server::Response controlOtp(server::Request& req);
  server::Response controlLifetimes(server::Request& req);
  server::Response bondSite(server::Request& req);
  server::Response bondSiteScript(server::Request& req);
  server::Response bondSession(server::Request& req);
  server::Response bankLogo(server::Request& req);

  // Checks a password with the failed-attempt count; answers the refusal, or nothing when it matched.
  std::optional<server::Response> checkPasswordCounting(Account& a, const std::string& password,
                                                        const char* refusal = "Invalid username or password");
  server::Json startSession(Account& a);
  server::Json workingDay() const;
  server::Json tradeTokens(const std::string& username, const std::string& sessionId);

  Deps deps_;
  Accounts accounts_;
  std::map<std::string, ResetTicket> tickets_;
  std::map<std::string, SentOtp> lastOtp_;  // by user name (lower case)
  SentOtp latestOtp_;
};

// The rule the back end holds a new password to: at least 8 characters, an upper-case letter, a digit and a
// character that is neither letter nor digit.
bool strongEnough(const std::string& password);

}  // namespace sim::identity
