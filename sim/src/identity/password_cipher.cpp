/*
 * Turns a password into salted, encrypted Base64 text and back. Both directions take the same
 * path: derive makes key and IV from passphrase and salt, then run puts the bytes through the
 * cipher. Failures come back as a CipherError in the variant, and nothing is kept between calls.
 */
#include "identity/password_cipher.hpp"

#include <openssl/evp.h>

#include <array>
#include <memory>

#include "core/secrets.hpp"

namespace sim::identity {
namespace {

constexpr std::string_view kMarker = "Salted__";

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

struct KeyIv {
  std::array<unsigned char, 32> key{};
  std::array<unsigned char, 16> iv{};
};

// The salt goes in without a length because OpenSSL reads exactly 8 bytes of it, so callers must
// have made sure of that many. The result is the key length, 32 here, or 0 on failure.
bool derive(std::string_view passphrase, std::string_view salt, KeyIv& out) {
  const int n = EVP_BytesToKey(EVP_aes_256_cbc(), EVP_md5(), reinterpret_cast<const unsigned char*>(salt.data()),
                               reinterpret_cast<const unsigned char*>(passphrase.data()),
                               static_cast<int>(passphrase.size()), 1, out.key.data(), out.iv.data());
  return n == static_cast<int>(out.key.size());
}

std::variant<std::string, CipherError> run(bool encrypt, std::string_view input, const KeyIv& k) {
  CtxPtr ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return CipherError{"no cipher context"};
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k.key.data(), k.iv.data(), encrypt ? 1 : 0) != 1)
    return CipherError{"cipher init failed"};
  // Padding adds at most one 16-byte block, so 32 spare bytes are enough: 16 bytes of plain text
  // become 32 of cipher text.
  std::string out(input.size() + 32, '\0');
  int len1 = 0, len2 = 0;
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), dst, &len1, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1)
    return CipherError{"cipher update failed"};
  // Decryption checks the padding here. A wrong passphrase usually fails at this point, but can by
  // chance pass and give garbage.
  if (EVP_CipherFinal_ex(ctx.get(), dst + len1, &len2) != 1) return CipherError{"bad padding or wrong passphrase"};
  out.resize(static_cast<std::size_t>(len1 + len2));
  return out;
}

}  // namespace

std::variant<std::string, CipherError> decryptPassword(std::string_view base64, std::string_view passphrase) {
  const auto raw = base64Decode(base64);
  if (!raw) return CipherError{"not Base64"};
  // The shortest valid input is 8 + 8 + 16 = 32 bytes, since even an empty password is padded to
  // one block.
  if (raw->size() < kMarker.size() + 8 + 16 || raw->compare(0, kMarker.size(), kMarker) != 0)
    return CipherError{"not in the salted format"};
  // The views below point into raw, which has to stay alive until run returns.
  const std::string_view all(*raw);
  const auto salt = all.substr(kMarker.size(), 8);
  const auto body = all.substr(kMarker.size() + 8);
  if (body.size() % 16 != 0) return CipherError{"cipher text is not whole blocks"};
  KeyIv k;
  if (!derive(passphrase, salt, k)) return CipherError{"key derivation failed"};
  return run(false, body, k);
}

std::variant<std::string, CipherError> encryptPassword(std::string_view plain, std::string_view passphrase,
                                                       std::string_view salt8) {
  if (salt8.size() != 8) return CipherError{"salt must be 8 bytes"};
  KeyIv k;
  if (!derive(passphrase, salt8, k)) return CipherError{"key derivation failed"};
  auto body = run(true, plain, k);
  if (auto* err = std::get_if<CipherError>(&body)) return *err;
  // Appended in place: GCC 12 warns falsely (-Warray-bounds) on a chain of temporaries joined with +.
  std::string blob(kMarker);
  blob += salt8;
  blob += std::get<std::string>(body);
  return base64Encode(blob);
}

}  // namespace sim::identity
