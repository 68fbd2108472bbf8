#pragma once

#include <string>
#include <vector>

namespace sim::core {

/** The pieces between separators, empty ones kept: "a||b" is {"a", "", "b"}, "" is {""}. */
inline std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const auto at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

}  // namespace sim::core
