#pragma once
// The URL scope check of the "http" plug-in, separate so that it can be tested as a table.

#include <string>
#include <vector>

#include <vantrel/framework/plugin.hpp>
#include <vantrel/plugins/common/result.hpp>

namespace vantrel::plugins::http_scope {

struct Pattern {
  std::string scheme;  // lower case
  std::string host;    // lower case, may start with "*."
  int port = 0;        // resolved: the scheme's default when the pattern has none
};

struct Scope {
  std::vector<Pattern> allow;
  std::vector<Pattern> deny;
};

Result<Pattern> parse_pattern(const std::string& text);
// Accepts the command scopes in the shapes the framework hands over: scope objects
// {"allow": [...], "deny": [...]}, single entries {"url": ...}, or arrays of entries.
Scope collect(const std::vector<fw::Json>& command_scopes, const fw::Json& global_scope);
// True when `url` (an absolute http/https URL) is allowed.
bool allows(const Scope& scope, const std::string& url);

}  // namespace vantrel::plugins::http_scope
