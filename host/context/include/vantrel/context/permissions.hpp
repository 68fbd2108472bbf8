#pragma once
// The compiled-in permission table: which plug-in commands a page may call, and the scopes
// handed to the plug-ins with an admitted call. Nothing changes it at run time.
//
// Scope shapes as plug-ins receive them (fw::Invocation):
//  - command_scopes: one JSON object per admitting row that has a command scope,
//      {"allow": [<entry>...], "deny": [<entry>...]}
//    The five HTTP commands carry the URL scope, each entry {"url": "<scheme>://<host>[:<port>]"}:
//      {"url": "https://*." + httpScopeDomain}            e.g. "https://*.localhost" (port 443)
//      {"url": "https://*." + httpScopeDomain + ":8443"}  e.g. "https://*.localhost:8443"
//      {"url": "http://" + httpScopePrivateHostA}         e.g. "http://127.0.0.2" (port 80)
//      {"url": "http://" + httpScopePrivateHostB + ":4000"} e.g. "http://127.0.0.1:4000"
//    An entry allows any path and query on exactly that scheme, host (pattern) and port; no port
//    means the scheme's default. "*." matches any subdomain.
//  - global_scope: {"allow": [...], "deny": [...]} for "fs" and "opener", null for the others:
//      fs:     {"path": "$APPCONFIG"}, {"path": "$APPCONFIG/*"}, the same for $APPDATA,
//              $APPLOCALDATA, $APPCACHE, $APPLOG (ten entries), deny empty;
//      opener: {"url": "mailto:*"}, {"url": "tel:*"}, {"url": "http://*"}, {"url": "https://*"},
//              deny empty.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantrel::context {

using Json = nlohmann::json;

enum class ExecutionContext {
  Local,   // the application's own pages, served from the embedded asset table
  Remote,  // anything else; nothing is granted to it
};

// One row of the allowed (or denied) table.
struct ResolvedCommand {
  ExecutionContext context = ExecutionContext::Local;
  std::vector<std::string> windows;   // patterns over window labels ("*", "?")
  std::vector<std::string> webviews;  // patterns over web-view labels
  std::optional<std::uint32_t> scope;  // key into PermissionTable::command_scopes
};

struct CommandScope {
  std::vector<Json> allow, deny;
  Json to_json() const;  // {"allow": [...], "deny": [...]}
};

struct GlobalScope {
  std::vector<Json> allow, deny;
  Json to_json() const;
};

class PermissionTable {
 public:
  // Command key ("plugin:" + plug-in + "|" + command) -> rows; one matching row admits.
  std::map<std::string, std::vector<ResolvedCommand>, std::less<>> allowed;
  std::map<std::string, std::vector<ResolvedCommand>, std::less<>> denied;
  std::map<std::uint32_t, CommandScope> command_scopes;
  std::map<std::string, GlobalScope, std::less<>> global_scopes;  // by plug-in name
  // Names of the permission groups the framework and plug-ins describe.
  std::vector<std::string> manifests;
  // No application manifest: application commands are not subject to the table.
  bool has_app_manifest = false;

  std::size_t row_count() const;
};

// The compiled-in table (built once, on first use; thread-safe).
const PermissionTable& permission_table();

// Plug-in names that are the framework's own command groups; the framework counts them as
// registered next to the eight plug-ins when it calls admit().
std::span<const std::string_view> framework_command_groups();

struct Admission {
  enum class Kind {
    Plugin,       // admitted: run the plug-in's command with the scopes below
    Application,  // no "plugin:" prefix: the application's handler decides; the table is not used
    Refused,      // reject the call with `error`
  };
  Kind kind = Kind::Refused;
  std::string plugin;   // "http" (Plugin only)
  std::string command;  // "fetch"; for Application the whole name, e.g. "get_webview_version"
  std::vector<Json> command_scopes;  // of the kept rows, in row order (see top of file)
  Json global_scope;                 // the plug-in's global scope, null when it has none
  std::string error;                 // Refused only

  bool admitted() const { return kind != Kind::Refused; }
};

// Decides one call before anything runs.
//  - `origin_is_local`: the calling frame is a page of the application's own scheme (the top
//    frame or a frame of the same origin). Every other caller is refused with
//    "Command " + command + " not allowed by ACL", application commands included.
//  - "plugin:<name>|<command>": malformed keys (no "|", an empty name or command) are refused
//    with the ACL text; a name not in `registered_plugins` with "plugin " + name + " not found";
//    otherwise the rows whose context is local and whose window patterns match `window_label`
//    (or whose web-view patterns match `webview_label`) are kept; none kept, or a denied row
//    matching, gives "Command " + key + " not allowed by ACL".
//  - Anything without the prefix is an application command: Kind::Application. The framework
//    hands it to the application's handler, which answers "Command " + name + " not found" when
//    it does not handle it.
Admission admit(const PermissionTable& table, std::span<const std::string> registered_plugins,
                std::string_view command, std::string_view window_label,
                std::string_view webview_label, bool origin_is_local);

// "*" any run of characters, "?" one character; everything else literal.
bool label_pattern_matches(std::string_view pattern, std::string_view label);

}  // namespace vantrel::context
