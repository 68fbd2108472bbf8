#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace sim::update {

// Signs update packages the way the desktop host verifies them: minisign's pre-hashed form (Ed25519 over
// the BLAKE2b-512 of the file) with a trusted comment. The key is read from an unencrypted minisign
// secret-key file and never leaves this object.
class MinisignSigner {
public:
  // The signer, or why the file cannot be used (missing, not a key, encrypted, bad checksum).
  static std::variant<MinisignSigner, std::string> fromFile(const std::string& path);
  static std::variant<MinisignSigner, std::string> fromText(const std::string& fileText);

  // The text of a .minisig file for `data`.
  std::string sign(const std::string& data, const std::string& trustedComment) const;
  // The same with one bit of the file's signature flipped: well formed, with the right key id, but false.
  std::string signFalsely(const std::string& data, const std::string& trustedComment) const;

  MinisignSigner(const MinisignSigner&) = default;
  MinisignSigner& operator=(const MinisignSigner&) = default;
  ~MinisignSigner();

private:
  MinisignSigner() = default;
  std::string make(const std::string& data, const std::string& trustedComment, bool falsify) const;
  std::array<std::uint8_t, 8> keyId_{};
  std::array<std::uint8_t, 64> secret_{};
};

std::string base64(const std::string& bytes);

}  // namespace sim::update
