#pragma once
// Path resolution for scope checks: the checked path must be the one that is used.

#include <string>

#include <vantrel/plugins/common/result.hpp>

namespace vantrel::plugins {

// Resolves an absolute path the way the kernel would: every symbolic link among the
// components that exist is followed, "." and ".." are applied to the resolved
// folder. Components that do not exist yet are kept as written; a ".." after such a
// component fails, as would any real use of the path. Relative paths fail.
Result<std::string> resolve_path(const std::string& path);

}  // namespace vantrel::plugins
