/*
 * Loads an unencrypted minisign secret key and produces the text of signature files with it.
 * Reading from a path ends in the same parser as reading from text; that parser decodes the key
 * line, checks layout, checksum and key pair in turn, and fills a signer only after they pass.
 * True and false signatures share one routine and differ by a single flipped bit. Ed25519 signing
 * is deterministic, so the same key, data and comment give the same text each time.
 */
#include "update/minisign.hpp"

#include <fstream>
#include <sstream>
#include <vector>

#include <sodium.h>

namespace sim::update {
namespace {

// sig_alg "Ed", kdf_alg, chk_alg "B2", salt, opslimit, memlimit, then the key id, the secret key and
// a BLAKE2b-256 checksum over sig_alg, key id and secret key.
constexpr std::size_t kSecretFileBytes = 2 + 2 + 2 + 32 + 8 + 8 + 8 + 64 + 32;

bool unbase64(const std::string& text, std::vector<std::uint8_t>& out) {
  out.assign(text.size(), 0);
  std::size_t len = 0;
  // Decoded bytes never outnumber the base64 characters, so a buffer of the text's length is
  // enough. Spaces, tabs and line ends are ignored. With a null end pointer libsodium fails unless
  // it consumes the whole text, so trailing junk is refused.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  out.resize(len);
  return true;
}

}  // namespace

// The length libsodium reports counts a terminating NUL: three bytes ask for 5 characters, and the
// result is cut to 4.
std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

MinisignSigner::~MinisignSigner() { sodium_memzero(secret_.data(), secret_.size()); }

std::variant<MinisignSigner, std::string> MinisignSigner::fromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read the update signing key " + path;
  std::stringstream ss;
  ss << in.rdbuf();
  auto out = fromText(ss.str());
  // The parser knows no path, so its message gets one here; a signer passes through unchanged.
  if (auto* err = std::get_if<std::string>(&out)) *err = path + ": " + *err;
  return out;
}

std::variant<MinisignSigner, std::string> MinisignSigner::fromText(const std::string& fileText) {
  // A repeated sodium_init returns 1, not an error, so loading several keys is fine.
  if (sodium_init() < 0) return std::string("libsodium could not start");
  std::istringstream lines(fileText);
  std::string line, keyLine;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first line that is neither blank nor the comment is taken as the key; later lines are
    // not read.
    if (line.empty() || line.rfind("untrusted comment:", 0) == 0) continue;
    keyLine = line;
    break;
  }
  std::vector<std::uint8_t> raw;
  if (keyLine.empty() || !unbase64(keyLine, raw) || raw.size() != kSecretFileBytes)
    return std::string("not a minisign secret key");
  if (raw[0] != 'E' || raw[1] != 'd' || raw[4] != 'B' || raw[5] != '2') return std::string("not a minisign secret key");
  if (raw[2] != 0 || raw[3] != 0) return std::string("the key is encrypted; the sandbox needs an unencrypted test key");
  // The key id starts at byte 54, the secret key at 62 and the checksum at 126, which ends the 158
  // bytes. The size check above keeps these pointers inside raw.
  const std::uint8_t* keynum = raw.data() + 2 + 2 + 2 + 32 + 8 + 8;
  const std::uint8_t* stored = keynum + 8 + 64;
  // An unencrypted key may carry no checksum (all zeros); one that does must match.
  if (!sodium_is_zero(stored, 32)) {
    std::uint8_t check[32];
    crypto_generichash_state st;
    crypto_generichash_init(&st, nullptr, 0, sizeof check);
    crypto_generichash_update(&st, raw.data(), 2);
    crypto_generichash_update(&st, keynum, 8 + 64);
    crypto_generichash_final(&st, check, sizeof check);
    if (sodium_memcmp(check, stored, sizeof check) != 0) return std::string("the key is damaged (its checksum does not match)");
  }
  // The secret key's second half is its public key: both must come from its seed.
  std::uint8_t pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(pk, sk, keynum + 8);
  const bool consistent = sodium_memcmp(sk, keynum + 8, sizeof sk) == 0;
  // Wiped before the result is acted on, so both outcomes clear the derived key.
  sodium_memzero(sk, sizeof sk);
  if (!consistent) return std::string("the key is damaged");
  MinisignSigner s;
  std::copy(keynum, keynum + 8, s.keyId_.begin());
  std::copy(keynum + 8, keynum + 8 + 64, s.secret_.begin());
  sodium_memzero(raw.data(), raw.size());
  return s;
}

std::string MinisignSigner::sign(const std::string& data, const std::string& trustedComment) const {
  return make(data, trustedComment, false);
}

std::string MinisignSigner::signFalsely(const std::string& data, const std::string& trustedComment) const {
  return make(data, trustedComment, true);
}

std::string MinisignSigner::make(const std::string& data, const std::string& trustedComment, bool falsify) const {
  std::uint8_t digest[crypto_generichash_BYTES_MAX];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
  std::uint8_t sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, digest, sizeof digest, secret_.data());
  // The flip comes before the bytes are copied into sigLine and global. The second signature
  // therefore covers the flipped bytes and still verifies; only the check against the data fails.
  if (falsify) sig[0] ^= 0x01;
  // "ED" marks the pre-hashed form, unlike the "Ed" in the key file. With the 8-byte key id and
  // 64-byte signature the line holds 74 bytes, or 100 base64 characters.
  std::string sigLine = "ED";
  sigLine.append(reinterpret_cast<const char*>(keyId_.data()), keyId_.size());
  sigLine.append(reinterpret_cast<const char*>(sig), sizeof sig);
  // The trusted comment is signed together with the file's signature.
  std::string global(reinterpret_cast<const char*>(sig), sizeof sig);
  global += trustedComment;
  std::uint8_t globalSig[crypto_sign_BYTES];
  crypto_sign_detached(globalSig, nullptr, reinterpret_cast<const unsigned char*>(global.data()), global.size(),
                       secret_.data());
  // The result is four lines, so trustedComment must not contain a line break.
  return "untrusted comment: signature from the sandbox update key\n" + base64(sigLine) + "\ntrusted comment: " +
         trustedComment + "\n" + base64(std::string(reinterpret_cast<const char*>(globalSig), sizeof globalSig)) + "\n";
}

}  // namespace sim::update
