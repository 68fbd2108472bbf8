#pragma once
#include <cstdlib>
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

// The id counter after loading: never one a loaded record already holds, even when the file's counter was behind.
template <class Records>
unsigned long long freshCounter(const Records& records, unsigned long long counter) {
  for (const auto& r : records) {
    char* end = nullptr;
    const unsigned long long n = std::strtoull(r.id.c_str(), &end, 10);
    if (end && *end == '\0' && n >= counter) counter = n + 1;
  }
  return counter;
}

}  // namespace sim::workspace
