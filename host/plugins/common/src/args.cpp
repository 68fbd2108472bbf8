/*
 * Turns loosely typed JSON arguments and header text into checked C++ values, or an error text
 * that can go back to the caller. The typed readers share one look-up that treats a JSON null like
 * an absent key. After it, required readers fail with a "missing" text, while optional ones give
 * an empty optional or the fallback. A value of the wrong type is an error for both, so a mistyped
 * optional argument is never silently replaced by its default.
 */
#include <vantrel/plugins/common/args.hpp>

#include <algorithm>
#include <cctype>
#include <limits>

namespace vantrel::plugins {

namespace {
std::string missing(const char* key) { return std::string("missing argument `") + key + "`"; }
std::string wrong(const char* key, const char* type) {
  return std::string("argument `") + key + "` must be " + type;
}
// Gives null for a missing key, a JSON null and for args that are not an object at all, so the
// readers need no check of their own. The pointer points into args and is good only as long as
// args is.
const Json* member(const Json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return nullptr;
  return &*it;
}
}  // namespace

Result<std::string> arg_string(const Json& args, const char* key) {
  const Json* v = member(args, key);
  if (!v) return fail(missing(key));
  if (!v->is_string()) return fail(wrong(key, "a string"));
  return v->get<std::string>();
}

Result<std::optional<std::string>> arg_opt_string(const Json& args, const char* key) {
  const Json* v = member(args, key);
  if (!v) return std::optional<std::string>{};
  if (!v->is_string()) return fail(wrong(key, "a string"));
  return std::optional<std::string>{v->get<std::string>()};
}

Result<std::uint32_t> arg_id(const Json& args, const char* key) {
  const Json* v = member(args, key);
  if (!v) return fail(missing(key));
  // The sign test also catches huge unsigned values: 18446744073709551615 reads as -1 in 64 signed
  // bits and is refused. A number written as 3.0 is a floating-point value in JSON and fails too.
  if (!v->is_number_integer() || v->get<std::int64_t>() < 0 ||
      v->get<std::int64_t>() > std::numeric_limits<std::uint32_t>::max())
    return fail(wrong(key, "a resource id (a non-negative integer)"));
  return static_cast<std::uint32_t>(v->get<std::int64_t>());
}

Result<std::int64_t> arg_int(const Json& args, const char* key) {
  const Json* v = member(args, key);
  if (!v) return fail(missing(key));
  if (!v->is_number_integer()) return fail(wrong(key, "an integer"));
  // Without this test 9223372036854775808 would wrap to the lowest negative number instead of
  // being refused.
  if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
    return fail(wrong(key, "an integer in range"));
  return v->get<std::int64_t>();
}

Result<bool> arg_opt_bool(const Json& args, const char* key, bool fallback) {
  const Json* v = member(args, key);
  if (!v) return fallback;
  if (!v->is_boolean()) return fail(wrong(key, "true or false"));
  return v->get<bool>();
}

Result<Bytes> json_bytes(const Json& value, const char* what) {
  if (value.is_string()) {
    const auto& s = value.get_ref<const std::string&>();
    return Bytes(s.begin(), s.end());
  }
  if (!value.is_array()) return fail(std::string("`") + what + "` must be bytes (an array of numbers 0..255) or a text");
  Bytes out;
  out.reserve(value.size());
  for (const auto& b : value) {
    // The range is checked before the narrowing below, since 256 would otherwise become 0.
    if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
      return fail(std::string("`") + what + "` holds a value that is not a byte");
    out.push_back(static_cast<std::uint8_t>(b.get<int>()));
  }
  return out;
}

std::optional<std::string> find_header(const std::map<std::string, std::string>& headers,
                                       const std::string& name) {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  const std::string want = lower(name);
  // Lowering both sides makes "Content-Type" and "content-type" equal. If several keys differ only
  // in case, the first in the map's order wins.
  for (const auto& [k, v] : headers)
    if (lower(k) == want) return v;
  return std::nullopt;
}

Result<std::string> percent_decode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text: "%4" has size 2, so 0 + 2 >= 2 fails, while "%41" has
    // size 3 and passes.
    if (i + 2 >= text.size()) return fail("malformed percent escape");
    int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
    if (hi < 0 || lo < 0) return fail("malformed percent escape");
    // "%2F" gives 2 * 16 + 15 = 47, the character '/'. A '+' is not an escape here and stays as it
    // is.
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

}  // namespace vantrel::plugins
