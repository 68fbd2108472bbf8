/*
 * Text helpers for request bodies: a name is trimmed before its characters are counted, so blanks
 * around it do not use up the limit.
 */
#include "workspace/fields.hpp"

namespace sim::workspace {

std::size_t charCount(const std::string& s) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and add 0, so "é" (C3 A9) counts as 1.
  for (unsigned char c : s) n += (c & 0xc0) != 0x80;
  return n;
}

std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::variant<std::string, server::Response> readName(const server::Json& body) {
  if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
    return server::fail(400, "name is required");
  std::string name = trim(body["name"].get<std::string>());
  if (name.empty()) return server::fail(400, "name is required");
  if (charCount(name) > kMaxNameChars) return server::fail(400, "name is too long (at most 100 characters)");
  return name;
}

}  // namespace sim::workspace
