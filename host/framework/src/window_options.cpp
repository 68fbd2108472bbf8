/*
 * Turns the JSON options of a window request into a window definition, or into an error text
 * naming the first problem found. A typed reader copies one key at a time and the parser chains
 * those reads, stopping at the first failure, then checks the label and the size. A separate
 * helper turns the window's address into a full one against the application's own origin.
 */
#include "window_options.hpp"

namespace vantrel::fw {

namespace {
// A missing or null key counts as success and leaves `out` untouched, so the caller's default
// stands. A wrong type fails with the key named in `error`; nothing is coerced, so "800" is
// refused as a width while 800 is read as 800.0.
template <typename T>
bool read(const nlohmann::json& o, const char* key, T& out, std::string& error) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return true;
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) {
      error = std::string("invalid window option ") + key + ": expected a boolean";
      return false;
    }
    out = it->get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) {
      error = std::string("invalid window option ") + key + ": expected a string";
      return false;
    }
    out = it->get<std::string>();
  } else {
    if (!it->is_number()) {
      error = std::string("invalid window option ") + key + ": expected a number";
      return false;
    }
    out = it->get<double>();
  }
  return true;
}
}  // namespace

ParsedWindowOptions window_options_from_json(const nlohmann::json& options) {
  ParsedWindowOptions out;
  if (!options.is_object()) {
    out.error = "invalid window options: expected an object";
    return out;
  }
  context::WindowDefinition d;
  d.title.clear();
  // An alias, so whatever a failed read writes is already in the result when `out` is returned.
  std::string& e = out.error;
  double num = 0;
  bool ok = read(options, "label", d.label, e) && read(options, "url", d.url, e) && read(options, "title", d.title, e) &&
            read(options, "width", d.width, e) && read(options, "height", d.height, e);
  for (auto [key, field] : {std::pair{"minWidth", &d.minWidth}, std::pair{"minHeight", &d.minHeight},
                            std::pair{"maxWidth", &d.maxWidth}, std::pair{"maxHeight", &d.maxHeight},
                            std::pair{"x", &d.x}, std::pair{"y", &d.y}}) {
    if (!ok) break;
    // Presence is tested here because read() also succeeds on an absent key and leaves `num` as it
    // was: with only x = 10 given, y would otherwise become 10 too.
    if (options.contains(key) && !options[key].is_null()) {
      ok = read(options, key, num, e);
      if (ok) *field = num;
    }
  }
  for (auto [key, field] : {std::pair{"maximized", &d.maximized}, std::pair{"decorations", &d.decorations},
                            std::pair{"dragDropEnabled", &d.dragDropEnabled}, std::pair{"resizable", &d.resizable},
                            std::pair{"maximizable", &d.maximizable}, std::pair{"minimizable", &d.minimizable},
                            std::pair{"closable", &d.closable}, std::pair{"focus", &d.focus},
                            std::pair{"visible", &d.visible}, std::pair{"zoomHotkeysEnabled", &d.zoomHotkeysEnabled},
                            std::pair{"center", &d.center}, std::pair{"alwaysOnTop", &d.alwaysOnTop},
                            std::pair{"skipTaskbar", &d.skipTaskbar}, std::pair{"fullscreen", &d.fullscreen}}) {
    if (!ok) break;
    ok = read(options, key, *field, e);
  }
  if (!ok) return out;
  if (d.label.empty()) {
    e = "invalid window options: a label is required";
    return out;
  }
  // Checked byte by byte against ASCII ranges, so "main-2" passes, while "my window" fails on the
  // space and an accented letter fails too.
  for (char c : d.label) {
    bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                   c == '/' || c == ':' || c == '_';
    if (!allowed) {
      e = "invalid window options: the label may only hold letters, digits, '-', '/', ':' and '_'";
      return out;
    }
  }
  if (d.width <= 0 || d.height <= 0) {
    e = "invalid window options: width and height must be positive";
    return out;
  }
  out.value = std::move(d);
  return out;
}

std::string resolve_window_url(const std::string& url, const std::string& own_origin) {
  if (url.find("://") != std::string::npos) return url;
  // Must precede the front() call below, which is undefined on an empty string.
  if (url.empty()) return own_origin + "/";
  if (url.front() == '/') return own_origin + url;
  // Relative to the root: "settings" and "/settings" give the same address.
  return own_origin + "/" + url;
}

}  // namespace vantrel::fw
