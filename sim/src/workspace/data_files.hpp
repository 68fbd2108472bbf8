#pragma once
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace sim::workspace {

// Files of the `--data` folder. Every write goes to a temporary file beside the target, is flushed to disk
// and then renamed over it, so a crash leaves either the old file or the new one, never half of one.
class DataDir {
public:
  DataDir() = default;  // no folder: nothing is kept
  explicit DataDir(std::string folder) : folder_(std::move(folder)) {}
  bool enabled() const { return !folder_.empty(); }
  std::string path(const std::string& name) const;

  // An error text, or nothing when the bytes are on disk.
  std::optional<std::string> write(const std::string& name, const std::string& bytes) const;
  // The file's bytes; nothing when it does not exist. An unreadable file is an error text in `error`.
  std::optional<std::string> read(const std::string& name, std::string& error) const;
  void remove(const std::string& name) const;

  // The JSON object kept in `name`. A missing file is nothing; a file that cannot be read or is no JSON
  // object is reported on standard error under `area`, copied aside (never deleted) and read as nothing,
  // so the caller starts from its seed.
  std::optional<nlohmann::json> loadJson(const std::string& name, const char* area) const;
  // Reports a kept file that cannot be used (`reason`) and copies it aside. When no copy can be made, the
  // file is left alone from then on (changes stay in memory), so it is never lost.
  void setAside(const std::string& name, const char* area, const std::string& reason) const;
  // Writes the JSON; a failure is reported on standard error (the state in memory stays as it is).
  void saveJson(const std::string& name, const nlohmann::json& j, const char* area) const;

private:
  std::string folder_;
  mutable std::set<std::string> untouchable_;
};

}  // namespace sim::workspace
