/*
 * Decides whether version texts, dates and package signatures are acceptable, and names the
 * platform the build is for. Versions go through parse_semver first, and compare relies on the
 * form it enforces, above all on numeric identifiers without leading zeros. The signature check
 * decodes key and signature into fixed layouts, then verifies the package and finally the trusted
 * comment. Malformed input comes back as an empty optional, false or a failed Status, and no
 * result is kept between calls.
 */
#include <vantrel/plugins/updater_checks.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include <sodium.h>

namespace vantrel::plugins::update_checks {

namespace {

bool all_digits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::optional<std::uint64_t> numeric(const std::string& s) {
  // Nineteen digits reach at most 9999999999999999999, below the 64-bit limit of
  // 18446744073709551615, so stoull cannot overflow. A lone "0" passes, "01" does not.
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0') || s.size() > 19) return std::nullopt;
  return std::stoull(s);
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // Empty pieces are kept: "1..2" gives "1", "" and "2", which lets the callers' checks refuse the
  // gap.
  while (true) {
    auto j = s.find(sep, i);
    out.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return out;
}

bool ident_ok(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

int two(const std::string& s, std::size_t at) {
  // Bad digits or a position past the end give -1, which callers catch with their range tests.
  if (at + 2 > s.size() || !std::isdigit(static_cast<unsigned char>(s[at])) ||
      !std::isdigit(static_cast<unsigned char>(s[at + 1])))
    return -1;
  return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

std::optional<std::vector<std::uint8_t>> base64(const std::string& text) {
  std::vector<std::uint8_t> out(text.size());
  std::size_t len = 0;
  const char* end = nullptr;
  // With an end pointer given, libsodium can succeed after stopping at a foreign character, so the
  // position is compared with the end of the text to refuse trailing junk.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(len);
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  // Dropping carriage returns and trailing blank lines lets verify_minisign demand exact line
  // counts whether or not a file ends in a newline. Blank lines in the middle still count.
  for (auto& l : split(text, '\n')) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

std::string key_id_hex(const std::uint8_t* id) {
  // minisign shows the 8-byte id as a little-endian number.
  char buf[17];
  // Each call writes two digits and a NUL that the next call overwrites; the last NUL takes the
  // 17th byte.
  for (int i = 0; i < 8; ++i) std::snprintf(buf + 2 * i, 3, "%02X", id[7 - i]);
  return std::string(buf, 16);
}

}  // namespace

std::optional<SemVer> parse_semver(const std::string& text) {
  std::string core = text;
  std::string pre;
  // Build metadata is cut off before the search for "-", because it may contain hyphens itself.
  // "1.2.0-rc.1+b-7" loses "b-7" first, then splits into core "1.2.0" and pre-release "rc.1".
  if (auto plus = core.find('+'); plus != std::string::npos) {
    auto build = core.substr(plus + 1);
    for (const auto& id : split(build, '.'))
      if (!ident_ok(id)) return std::nullopt;
    core = core.substr(0, plus);
  }
  if (auto dash = core.find('-'); dash != std::string::npos) {
    pre = core.substr(dash + 1);
    core = core.substr(0, dash);
    if (pre.empty()) return std::nullopt;
  }
  auto parts = split(core, '.');
  if (parts.size() != 3) return std::nullopt;
  SemVer v;
  auto a = numeric(parts[0]), b = numeric(parts[1]), c = numeric(parts[2]);
  if (!a || !b || !c) return std::nullopt;
  v.major = *a;
  v.minor = *b;
  v.patch = *c;
  if (!pre.empty()) {
    for (const auto& id : split(pre, '.')) {
      if (!ident_ok(id)) return std::nullopt;
      if (all_digits(id) && id.size() > 1 && id[0] == '0') return std::nullopt;
      v.pre.push_back(id);
    }
  }
  return v;
}

int compare(const SemVer& a, const SemVer& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  // With equal numbers, a release ranks above its pre-releases: 1.2.0 is higher than 1.2.0-rc.1.
  if (a.pre.empty() || b.pre.empty()) return a.pre.empty() == b.pre.empty() ? 0 : (a.pre.empty() ? 1 : -1);
  for (std::size_t i = 0; i < std::min(a.pre.size(), b.pre.size()); ++i) {
    const auto &x = a.pre[i], &y = b.pre[i];
    bool xn = all_digits(x), yn = all_digits(y);
    if (xn && yn) {
      // Comparing lengths first orders numbers of any size without converting them: "9" is below
      // "10", though plain text order says otherwise. This holds only without leading zeros.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (x != y) return x < y ? -1 : 1;
    } else if (xn != yn) {
      return xn ? -1 : 1;
    } else if (x != y) {
      return x < y ? -1 : 1;
    }
  }
  if (a.pre.size() == b.pre.size()) return 0;
  // When all shared identifiers match, the longer list wins: rc is below rc.1.
  return a.pre.size() < b.pre.size() ? -1 : 1;
}

bool is_rfc3339(const std::string& s) {
  // YYYY-MM-DD(T|t| )HH:MM:SS[.frac](Z|z|(+|-)HH:MM)
  if (s.size() < 20) return false;
  for (std::size_t i : {0u, 1u, 2u, 3u})
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  const int year = std::stoi(s.substr(0, 4));
  if (s[4] != '-' || s[7] != '-') return false;
  const int month = two(s, 5), day = two(s, 8);
  if (month < 1 || month > 12 || day < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > days[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  if (s[10] != 'T' && s[10] != 't' && s[10] != ' ') return false;
  const int hour = two(s, 11), minute = two(s, 14), second = two(s, 17);
  if (s[13] != ':' || s[16] != ':') return false;
  // Second 60 is allowed for leap seconds, at any hour and minute.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) return false;
  std::size_t i = 19;
  if (i < s.size() && s[i] == '.') {
    std::size_t start = ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == start) return false;
  }
  if (i >= s.size()) return false;
  if (s[i] == 'Z' || s[i] == 'z') return i + 1 == s.size();
  if (s[i] != '+' && s[i] != '-') return false;
  // The offset must be the last six characters. Testing the length first also keeps s[i + 3]
  // inside the text.
  if (i + 6 != s.size() || s[i + 3] != ':') return false;
  const int oh = two(s, i + 1), om = two(s, i + 4);
  return oh >= 0 && oh <= 23 && om >= 0 && om <= 59;
}

Status verify_minisign(const std::string& pubkey_file_b64, const std::string& signature,
                       const std::vector<std::uint8_t>& data) {
  // libsodium returns 1 when it is already initialised, so only a negative result is a failure and
  // repeated calls are fine.
  if (sodium_init() < 0) return fail("signature check unavailable");

  // Public key: Base64 of "untrusted comment: ...\n<Base64 key line>\n".
  auto pub_file = base64(pubkey_file_b64);
  if (!pub_file) return fail("the configured public key is not Base64");
  auto pub_lines = lines_of(std::string(pub_file->begin(), pub_file->end()));
  if (pub_lines.size() != 2) return fail("the configured public key is not a minisign key file");
  auto pk = base64(pub_lines[1]);
  // Layout: two algorithm bytes, an 8-byte key id, then the 32-byte key, 42 bytes in total. The
  // offsets 2 and 10 below depend on this size test.
  if (!pk || pk->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || (*pk)[0] != 'E' || (*pk)[1] != 'd')
    return fail("the configured public key is not a minisign Ed25519 key");
  const std::uint8_t* pk_id = pk->data() + 2;
  const std::uint8_t* pk_key = pk->data() + 10;

  // Signature file: untrusted comment, signature line, trusted comment, global signature.
  std::string sig_text = signature;
  if (sig_text.rfind("untrusted comment:", 0) != 0) {
    auto decoded = base64(signature);
    if (!decoded) return fail("the signature cannot be decoded");
    sig_text.assign(decoded->begin(), decoded->end());
  }
  auto lines = lines_of(sig_text);
  if (lines.size() != 4 || lines[0].rfind("untrusted comment:", 0) != 0)
    return fail("the signature cannot be decoded");
  auto sig = base64(lines[1]);
  // Same layout as the key, with a 64-byte signature at offset 10, so 74 bytes.
  if (!sig || sig->size() != 2 + 8 + crypto_sign_BYTES) return fail("the signature cannot be decoded");
  const std::string prefix = "trusted comment: ";
  if (lines[2].rfind(prefix, 0) != 0) return fail("the signature has no trusted comment");
  const std::string trusted = lines[2].substr(prefix.size());
  auto global = base64(lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) return fail("the signature cannot be decoded");

  const bool prehashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
  const bool legacy = (*sig)[0] == 'E' && (*sig)[1] == 'd';
  if (!prehashed && !legacy) return fail("unsupported signature algorithm");
  // The id only gives a clearer error for a wrong key. A matching id proves nothing; the
  // verification below decides.
  if (std::memcmp(sig->data() + 2, pk_id, 8) != 0)
    return fail("the signature was made with another key (key id " + key_id_hex(sig->data() + 2) + ", expected " +
                key_id_hex(pk_id) + ")");
  const std::uint8_t* sig_bytes = sig->data() + 10;

  int rc;
  // The algorithm bytes choose what was signed: "ED" covers the 64-byte BLAKE2b digest of the
  // package, "Ed" the package bytes themselves.
  if (prehashed) {
    std::uint8_t digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, data.data(), data.size(), nullptr, 0);
    rc = crypto_sign_verify_detached(sig_bytes, digest, sizeof digest, pk_key);
  } else {
    rc = crypto_sign_verify_detached(sig_bytes, data.data(), data.size(), pk_key);
  }
  if (rc != 0) return fail("the package's signature does not verify");

  // The global signature covers the 64 signature bytes followed by the comment without its prefix.
  // This ties the comment to this signature, so neither can be exchanged alone.
  std::vector<std::uint8_t> global_msg(sig_bytes, sig_bytes + crypto_sign_BYTES);
  global_msg.insert(global_msg.end(), trusted.begin(), trusted.end());
  if (crypto_sign_verify_detached(global->data(), global_msg.data(), global_msg.size(), pk_key) != 0)
    return fail("the signature's trusted comment does not verify");
  return ok_status();
}

// The architecture is fixed at compile time, so a 32-bit x86 build reports "linux-i686" even on a
// 64-bit system.
std::string target_key() {
#if defined(__x86_64__)
  const char* arch = "x86_64";
#elif defined(__aarch64__)
  const char* arch = "aarch64";
#elif defined(__i386__)
  const char* arch = "i686";
#elif defined(__arm__)
  const char* arch = "armv7";
#else
  const char* arch = "unknown";
#endif
  return std::string("linux-") + arch;
}

}  // namespace vantrel::plugins::update_checks
