#pragma once
#include <optional>
#include <string>
#include <unordered_map>

#include "core/clock.hpp"
#include "core/random.hpp"

namespace sim::identity {

enum class TokenKind { Access, Refresh, Trading, TradingRefresh };

// Lifetimes in seconds, as the answers report them.
struct Lifetimes {
  int access = 900;
  int refresh = 43200;
  int trading = 900;
  int tradingRefresh = 21600;
};

struct TokenInfo {
  TokenKind kind;
  std::string username;
  std::string sessionId;  // one sign-in: its access, refresh and trading tokens share it
  double expiresAt = 0;
};

class TokenService {
public:
  TokenService(Clock& clock, Random& random) : clock_(clock), random_(random) {}

  std::string issue(TokenKind kind, const std::string& username, const std::string& sessionId, int lifetime);
  // The token's facts when it exists, is of this kind and has not expired.
  std::optional<TokenInfo> check(const std::string& token, TokenKind kind);
  // Whole seconds left (0 when gone).
  int secondsLeft(const std::string& token);
  void revokeSession(const std::string& sessionId);
  void revokeUser(const std::string& username);
  std::string newSessionId() { return random_.hex(12); }

  Lifetimes& lifetimes() { return lifetimes_; }
  void reset();

private:
  Clock& clock_;
  Random& random_;
  Lifetimes lifetimes_;
  std::unordered_map<std::string, TokenInfo> tokens_;
};

}  // namespace sim::identity
