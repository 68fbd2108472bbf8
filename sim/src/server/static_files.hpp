#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "server/router.hpp"

namespace sim::server {

// Serves the browser build: a file by its path, and the page index.html for every other path so that each
// of the UI's routes loads. Paths never leave the folder.
class StaticFiles {
public:
  explicit StaticFiles(std::filesystem::path root);
  bool enabled() const { return !root_.empty(); }
  // `decodedPath` is the request path with percent escapes undone.
  std::optional<Response> serve(std::string_view decodedPath) const;

  static std::string contentTypeFor(const std::filesystem::path& file);

private:
  std::optional<std::filesystem::path> resolve(std::string_view decodedPath) const;
  std::filesystem::path root_;
};

}  // namespace sim::server
