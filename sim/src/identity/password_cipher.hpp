#pragma once
#include <string>
#include <string_view>
#include <variant>

namespace sim::identity {

// The sign-in password format: Base64 of "Salted__", an 8-byte salt and AES-256-CBC cipher text, with key
// and IV derived from the shared passphrase by the MD5-based OpenSSL key derivation (one iteration).
struct CipherError {
  std::string reason;
};

std::variant<std::string, CipherError> decryptPassword(std::string_view base64, std::string_view passphrase);
// The same format in the other direction; the salt is given so callers decide where randomness comes from.
std::variant<std::string, CipherError> encryptPassword(std::string_view plain, std::string_view passphrase,
                                                       std::string_view salt8);

}  // namespace sim::identity
