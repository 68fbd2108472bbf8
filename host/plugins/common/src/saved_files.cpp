/*
 * Keeps one process-wide set of path strings, compared exactly as given. Nothing here resolves a
 * path or takes a lock.
 */
#include <vantrel/plugins/common/saved_files.hpp>

#include <set>

namespace vantrel::plugins::saved_files {

namespace {
std::set<std::string>& registry() {
  static std::set<std::string> files;
  return files;
}
}  // namespace

void add(const std::string& resolved) { registry().insert(resolved); }
bool contains(const std::string& resolved) { return registry().count(resolved) != 0; }
void clear() { registry().clear(); }

}  // namespace vantrel::plugins::saved_files
