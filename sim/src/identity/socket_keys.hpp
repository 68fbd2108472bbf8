#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/clock.hpp"
#include "core/random.hpp"

namespace sim::identity {

enum class KeyKind { Market, Trade, Bond };

struct KeyGrant {
  KeyKind kind;
  std::string username;
  std::string accountNumber;
};

// One-time, short-lived keys: the stream endpoints take socket keys, the bond stand-in its token.
// A key is gone after its first use, whichever kind was asked for.
class KeyRegistry {
public:
  static constexpr double kLifetimeSeconds = 60;

  KeyRegistry(Clock& clock, Random& random) : clock_(clock), random_(random) {}
  std::string issue(KeyKind kind, const std::string& username, const std::string& accountNumber);
  std::optional<KeyGrant> consume(std::string_view key, KeyKind kind);
  void reset() { keys_.clear(); }

private:
  struct Entry {
    KeyGrant grant;
    double expiresAt;
  };
  Clock& clock_;
  Random& random_;
  std::unordered_map<std::string, Entry> keys_;
};

}  // namespace sim::identity
