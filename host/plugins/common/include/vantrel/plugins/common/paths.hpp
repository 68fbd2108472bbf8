#pragma once
// Path resolution for scope checks: the checked path must be the one that is used.

#include <string>
#include <vector>

#include <vantrel/framework/plugin.hpp>
#include <vantrel/plugins/common/result.hpp>

namespace vantrel::plugins {

// Resolves an absolute path the way the kernel would: every symbolic link among the
// components that exist is followed, "." and ".." are applied to the resolved
// folder. Components that do not exist yet are kept as written; a ".." after such a
// component fails, as would any real use of the path. Relative paths fail.
Result<std::string> resolve_path(const std::string& path);

// '*' matches within one component, "**" across components.
bool path_glob(const char* pattern, const char* path);

// The path patterns of one list ("allow" or "deny") of a scope, whose entries are a
// pattern or {"path": pattern}. A leading $APPCONFIG, $APPDATA, $APPLOCALDATA, $APPCACHE
// or $APPLOG becomes that folder, resolved; other relative or unknown patterns are left out.
std::vector<std::string> scope_path_patterns(const fw::Json& scope, const char* list, const fw::AppPaths& folders);

// The resolved path when no deny pattern and some allow pattern matches it.
Result<std::string> path_in_scope(const fw::Json& scope, const std::string& path, const fw::AppPaths& folders);

}  // namespace vantrel::plugins
