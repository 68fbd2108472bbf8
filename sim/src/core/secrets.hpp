#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/random.hpp"

namespace sim {

// A password or PIN as kept in memory: salted and stretched, never the typed text.
struct SecretHash {
  std::array<unsigned char, 16> salt{};
  std::array<unsigned char, 32> hash{};
};

SecretHash hashSecret(std::string_view secret, Random& random);
// Constant-time check of a typed secret against its hash.
bool verifySecret(const SecretHash& stored, std::string_view typed);
// Constant-time equality of two short texts (codes, keys); the length is not leaked either.
bool constantTimeEquals(std::string_view a, std::string_view b);

std::string base64Encode(std::string_view bytes);
// Accepts line breaks and other blanks between groups (the OpenSSL tool wraps at 64 columns).
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace sim
