#pragma once
// Files the user chose in the save dialog. The file-system plug-in may write them for
// the rest of the run; nothing else adds to this list. Main thread only.

#include <string>

namespace vantrel::plugins::saved_files {

// `resolved` must already be resolved (see resolve_path).
void add(const std::string& resolved);
bool contains(const std::string& resolved);
void clear();  // for tests

}  // namespace vantrel::plugins::saved_files
