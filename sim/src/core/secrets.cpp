/*
 * Hashes and checks secrets, compares short texts in constant time, and converts to and from
 * Base64. hashSecret draws a new salt and stores it beside the stretched result; verifySecret
 * stretches the typed text with that same salt and compares the two.
 */
#include "core/secrets.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace sim {
namespace {

// The count is not stored in SecretHash, so hashes made with one value do not verify after it is
// changed.
constexpr int kIterations = 2048;

std::array<unsigned char, 32> stretch(std::string_view secret, const std::array<unsigned char, 16>& salt) {
  std::array<unsigned char, 32> out{};
  PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt.data(), static_cast<int>(salt.size()),
                    kIterations, EVP_sha256(), static_cast<int>(out.size()), out.data());
  return out;
}

std::array<unsigned char, 32> sha256(std::string_view text) {
  std::array<unsigned char, 32> out{};
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data());
  return out;
}

}  // namespace

SecretHash hashSecret(std::string_view secret, Random& random) {
  SecretHash h;
  // The salt comes from the shared generator, so each call also moves that generator's sequence
  // on.
  const std::string salt = random.bytes(h.salt.size());
  for (std::size_t i = 0; i < h.salt.size(); ++i) h.salt[i] = static_cast<unsigned char>(salt[i]);
  h.hash = stretch(secret, h.salt);
  return h;
}

bool verifySecret(const SecretHash& stored, std::string_view typed) {
  const auto candidate = stretch(typed, stored.salt);
  return CRYPTO_memcmp(candidate.data(), stored.hash.data(), candidate.size()) == 0;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp needs two buffers of equal size; the digests are 32 bytes whatever the lengths
  // of a and b.
  const auto ha = sha256(a);
  const auto hb = sha256(b);
  return CRYPTO_memcmp(ha.data(), hb.data(), ha.size()) == 0;
}

std::string base64Encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Three bytes become four symbols of six bits: "Man" gives "TWFu". Writing i + 2 < size avoids
  // the unsigned wrap that size - 2 would have on short input.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    // A single leftover byte fills two symbols, the second padded with zero bits: "M" gives
    // "TQ==".
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  unsigned acc = 0;
  int bits = 0;
  int padding = 0;
  std::size_t symbols = 0;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      ++padding;
      ++symbols;
      continue;
    }
    if (padding > 0) return std::nullopt;  // data after padding
    const int v = value(c);
    if (v < 0) return std::nullopt;
    ++symbols;
    // Bits already written out are shifted off the top of acc; bits counts the ones still waiting,
    // fewer than eight between symbols.
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xff));
    }
  }
  // Padding counts as symbols, so "TQ==" passes with four while "TQ" is refused. Empty text
  // decodes to an empty string, not to nothing.
  if (padding > 2 || symbols % 4 != 0) return std::nullopt;
  return out;
}

}  // namespace sim
