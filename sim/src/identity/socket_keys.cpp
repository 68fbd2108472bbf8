/*
 * Hands out random keys from one map, each with an expiry time, and takes them out again on use.
 */
#include "identity/socket_keys.hpp"

namespace sim::identity {

std::string KeyRegistry::issue(KeyKind kind, const std::string& username, const std::string& accountNumber) {
  const double now = clock_.now();
  // consume removes just the key it is given, so unused ones are cleared here.
  std::erase_if(keys_, [&](const auto& e) { return e.second.expiresAt <= now; });
  std::string key = random_.hex(20);
  keys_[key] = Entry{KeyGrant{kind, username, accountNumber}, now + kLifetimeSeconds};
  return key;
}

std::optional<KeyGrant> KeyRegistry::consume(std::string_view key, KeyKind kind) {
  const auto it = keys_.find(std::string(key));
  if (it == keys_.end()) return std::nullopt;
  // Copied first, because the erase invalidates the iterator.
  const Entry entry = it->second;
  keys_.erase(it);
  if (clock_.now() >= entry.expiresAt || entry.grant.kind != kind) return std::nullopt;
  return entry.grant;
}

}  // namespace sim::identity
