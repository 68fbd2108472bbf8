/*
 * Issues random tokens and keeps their facts in one map, where later checks and revocations find
 * them. Expired tokens leave the map when they are checked or revoked, or at a reset.
 */
#include "identity/token_service.hpp"

#include <cmath>

namespace sim::identity {
namespace {

const char* prefix(TokenKind k) {
  switch (k) {
    case TokenKind::Access: return "at.";
    case TokenKind::Refresh: return "rt.";
    case TokenKind::Trading: return "tt.";
    case TokenKind::TradingRefresh: return "tr.";
  }
  return "";
}

}  // namespace

std::string TokenService::issue(TokenKind kind, const std::string& username, const std::string& sessionId,
                                int lifetime) {
  std::string token = prefix(kind) + random_.hex(24);
  tokens_[token] = TokenInfo{kind, username, sessionId, clock_.now() + lifetime};
  return token;
}

// Expiry is tested before the kind, so an expired token is dropped even when asked for as the
// wrong kind, while a live one asked for wrongly stays valid.
std::optional<TokenInfo> TokenService::check(const std::string& token, TokenKind kind) {
  if (token.empty()) return std::nullopt;
  const auto it = tokens_.find(token);
  if (it == tokens_.end()) return std::nullopt;
  if (clock_.now() >= it->second.expiresAt) {
    tokens_.erase(it);
    return std::nullopt;
  }
  if (it->second.kind != kind) return std::nullopt;
  return it->second;
}

// Rounded down: with 0.9 seconds left this gives 0 although check still accepts the token.
int TokenService::secondsLeft(const std::string& token) {
  const auto it = tokens_.find(token);
  if (it == tokens_.end()) return 0;
  const double left = it->second.expiresAt - clock_.now();
  return left > 0 ? static_cast<int>(std::floor(left)) : 0;
}

void TokenService::revokeSession(const std::string& sessionId) {
  std::erase_if(tokens_, [&](const auto& e) { return e.second.sessionId == sessionId; });
}

void TokenService::revokeUser(const std::string& username) {
  std::erase_if(tokens_, [&](const auto& e) { return e.second.username == username; });
}

void TokenService::reset() {
  tokens_.clear();
  // Lifetimes changed through lifetimes() go back to their defaults too.
  lifetimes_ = Lifetimes{};
}

}  // namespace sim::identity
