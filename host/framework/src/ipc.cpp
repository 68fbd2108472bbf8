/*
 * Turns a scheme request into the parts of a command call: the path gives the command key, the
 * headers and the page address show whether one of our own documents is calling, and the body
 * gives the arguments. The functions share no state. Malformed input comes back as an empty result
 * or an error text, which the caller can pass on to the page.
 */
#include "ipc.hpp"

#include <charconv>
#include <random>

namespace vantrel::fw::ipc {

namespace {
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string origin_of(std::string_view uri) {
  auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos) return {};
  auto host_end = uri.find_first_of("/?#", scheme_end + 3);
  return lower(uri.substr(0, host_end == std::string_view::npos ? uri.size() : host_end));
}
}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two more characters, so a trailing "%4" is copied as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]);
      int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::optional<std::string> command_from_path(std::string_view path) {
  if (!path.starts_with(kPathPrefix)) return std::nullopt;
  auto rest = path.substr(kPathPrefix.size());
  if (rest.empty()) return std::nullopt;
  return percent_decode(rest);
}

bool is_own_caller(const SchemeRequest& req, std::string_view own_origin, std::string_view token) {
  const std::string own = lower(own_origin);
  if (token.empty() || origin_of(req.page_uri) != own) return false;
  // Either header may be absent, but one that is present must name our origin; an origin of "null"
  // is refused too.
  if (auto it = req.headers.find("origin"); it != req.headers.end() && lower(it->second) != own) return false;
  if (auto it = req.headers.find("referer"); it != req.headers.end() && origin_of(it->second) != own) return false;
  auto t = req.headers.find("x-vantrel-token");
  if (t == req.headers.end() || t->second.size() != token.size()) return false;
  // Differences are gathered over the whole token instead of stopping at the first, so the time
  // taken does not tell how many leading characters matched. The size check above keeps the index
  // in range.
  unsigned char diff = 0;
  for (std::size_t i = 0; i < token.size(); ++i) diff |= static_cast<unsigned char>(t->second[i] ^ token[i]);
  return diff == 0;
}

std::string new_token() {
  std::random_device rd;
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 8; ++i) {
    auto v = rd();
    // Takes the low four bits of each of four bytes, so 8 draws give 8 * 4 = 32 digits.
    for (int j = 0; j < 4; ++j) out.push_back(hex[(v >> (j * 8)) & 0xf]);
  }
  return out;
}

ParsedArguments parse_arguments(const SchemeRequest& req) {
  ParsedArguments out;
  std::string type;
  if (auto it = req.headers.find("content-type"); it != req.headers.end()) type = lower(it->second);
  Arguments a;
  if (type.starts_with("application/octet-stream")) {
    a.raw = Bytes(req.body.begin(), req.body.end());
    if (auto h = req.headers.find("x-vantrel-headers"); h != req.headers.end()) {
      // The last argument makes a parse error come back as a discarded value instead of an
      // exception.
      Json extra = Json::parse(percent_decode(h->second), nullptr, false);
      if (extra.is_discarded() || !extra.is_object()) {
        out.error = "invalid command headers: expected a JSON object of strings";
        return out;
      }
      for (auto& [k, v] : extra.items()) {
        if (!v.is_string()) {
          out.error = "invalid command headers: the value of " + k + " is not a string";
          return out;
        }
        a.headers[k] = v.get<std::string>();
      }
    }
    out.value = std::move(a);
    return out;
  }
  // No body means a call without arguments, so args stays an empty object.
  if (req.body.empty()) {
    out.value = std::move(a);
    return out;
  }
  Json parsed = Json::parse(req.body.begin(), req.body.end(), nullptr, false);
  if (parsed.is_discarded()) {
    out.error = "invalid command arguments: not valid JSON";
    return out;
  }
  if (!parsed.is_object()) {
    out.error = "invalid command arguments: expected a JSON object";
    return out;
  }
  a.args = std::move(parsed);
  out.value = std::move(a);
  return out;
}

CommandKey split_key(std::string_view key) {
  constexpr std::string_view prefix = "plugin:";
  if (!key.starts_with(prefix)) return {"", std::string(key)};
  auto rest = key.substr(prefix.size());
  auto bar = rest.find('|');
  if (bar == std::string_view::npos) return {std::string(rest), ""};
  return {std::string(rest.substr(0, bar)), std::string(rest.substr(bar + 1))};
}

std::optional<std::uint32_t> channel_id(const Json& ref) {
  if (!ref.is_string()) return std::nullopt;
  const auto& s = ref.get_ref<const std::string&>();
  constexpr std::string_view prefix = "__CHANNEL__:";
  if (!std::string_view(s).starts_with(prefix)) return std::nullopt;
  std::uint32_t id = 0;
  const char* first = s.data() + prefix.size();
  const char* last = s.data() + s.size();
  auto [p, ec] = std::from_chars(first, last, id);
  // The whole rest must be a number that fits: "__CHANNEL__:7" gives 7, while "7x", "-1",
  // 4294967296 or nothing after the prefix give no id.
  if (ec != std::errc() || p != last || first == last) return std::nullopt;
  return id;
}

}  // namespace vantrel::fw::ipc
