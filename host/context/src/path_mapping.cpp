/*
 * Turns a request path into the asset keys to try, and a key into its media type. The path is cut
 * at the query, percent-decoded, repaired to valid UTF-8 and then expanded into candidates.
 */
#include <array>
#include <cctype>
#include <utility>

#include <vantrel/context/embedded_assets.hpp>

namespace vantrel::context {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must exist, so a cut-off "%4" stays as literal text, as does "%zz".
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // "%41" gives 4 * 16 + 1 = 65, "A". The output is not scanned again, so "%2541" becomes
        // "%41".
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    int need = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
    } else if (c == 0xE0) {
      need = 2, lo = 0xA0;  // no overlong forms
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
      need = 2;
    } else if (c == 0xED) {
      need = 2, hi = 0x9F;  // no surrogates
    } else if (c == 0xF0) {
      need = 3, lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
      need = 3;
    } else if (c == 0xF4) {
      need = 3, hi = 0x8F;  // nothing above U+10FFFF
    } else {
      // Stray continuation bytes, 0xC0, 0xC1 and anything above 0xF4 cannot start a character.
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    int got = 0;
    while (got < need && j < n) {
      const auto d = static_cast<unsigned char>(bytes[j]);
      if (d < lo || d > hi) break;
      // Only the second byte has special bounds; later ones use the full continuation range.
      lo = 0x80, hi = 0xBF;
      ++j, ++got;
    }
    if (got == need) {
      out.append(bytes.substr(i, j - i));
    } else {
      // For E2 82 41, 82 is accepted and 41 is not: one replacement is written and the loop
      // resumes at 41, which is kept as "A".
      out += kReplacement;  // the maximal subpart i..j is one replacement
    }
    i = j;
  }
  return out;
}

std::vector<std::string> map_request_path(std::string_view request_path) {
  std::string_view path = request_path;
  // Cut before decoding, so an encoded "%3F" remains part of the name.
  if (auto cut = path.find_first_of("?#"); cut != std::string_view::npos) path = path.substr(0, cut);
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);

  std::string decoded = to_valid_utf8(percent_decode(path));
  if (!decoded.empty() && decoded.front() == '/') decoded.erase(0, 1);
  if (decoded.empty()) decoded = "index.html";

  // The order is the priority. "/docs/?a=1" gives "/docs", "/docs.html", "/docs/index.html", then
  // "/index.html", so an unknown path falls back to the start page.
  return {
      "/" + decoded,
      "/" + decoded + ".html",
      "/" + decoded + "/index.html",
      "/index.html",
  };
}

std::string_view media_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kTypes{{
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"svg", "image/svg+xml"},
      {"ico", "image/x-icon"},
      {"png", "image/png"},
      {"webp", "image/webp"},
      {"woff2", "font/woff2"},
      {"json", "application/json"},
  }};
  const auto slash = key.rfind('/');
  // Look only at the last path part, so the dot in "/v1.2/readme" is not taken for an extension.
  const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos && dot + 1 < name.size()) {
    std::string ext(name.substr(dot + 1));
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const auto& [e, type] : kTypes) {
      if (e == ext) return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace vantrel::context
