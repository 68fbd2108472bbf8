#pragma once
// The updater's pure checks: semantic versions, RFC 3339 dates, minisign signatures.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vantrel/plugins/common/result.hpp>

namespace vantrel::plugins::update_checks {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // pre-release identifiers; build metadata is dropped
};

std::optional<SemVer> parse_semver(const std::string& text);
// Semantic-version precedence: <0, 0 or >0.
int compare(const SemVer& a, const SemVer& b);

bool is_rfc3339(const std::string& text);

// `pubkey_file_b64`: Base64 of a minisign public-key file (comment line and key line).
// `signature`: Base64 of a .minisig file (or the file's text itself).
Status verify_minisign(const std::string& pubkey_file_b64, const std::string& signature,
                       const std::vector<std::uint8_t>& data);

// "linux-x86_64" on this build's platform.
std::string target_key();

}  // namespace vantrel::plugins::update_checks
