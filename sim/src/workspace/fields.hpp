#pragma once
#include <string>
#include <variant>

#include "server/router.hpp"

namespace sim::workspace {

constexpr std::size_t kMaxNameChars = 100;

// Characters, not bytes: names are UTF-8.
std::size_t charCount(const std::string& s);
std::string trim(const std::string& s);
// The trimmed, non-empty `name` of a JSON body of at most kMaxNameChars characters, or the 400 answer.
std::variant<std::string, server::Response> readName(const server::Json& body);

}  // namespace sim::workspace
