// The permission table as data: what every window of the application may call.

#include <string_view>

#include <vantrel/context/build_settings.hpp>
#include <vantrel/context/permissions.hpp>

namespace vantrel::context {

namespace {

namespace bs = vantrel::build_settings;

// One row of the allowed table. Every row: local pages only, window pattern "*", no web-view
// pattern. `scope` names a command scope (0: none).
struct Grant {
  // The name as registered, without a "|": admit() splits the key at the first bar, so a bar in
  // here would cut the name short.
  std::string_view plugin;
  // Joined to the plug-in name to form the lookup key. The match is exact and case-sensitive, so a
  // misspelt command grants nothing to the real one.
  std::string_view command;
  // Any value other than 0 needs an entry of that number in command_scopes; build_table() fills 1
  // to 5.
  std::uint32_t scope = 0;
};

// 138 rows over 136 keys: "fs|create" and "resources|close" have two identical rows.
constexpr Grant kGrants[] = {
    // plug-in     command
    {"app",        "bundle_type"},
    {"app",        "framework_version"},  // the framework's own version
    {"app",        "identifier"},
    {"app",        "name"},
    {"app",        "register_listener"},
    {"app",        "remove_listener"},
    {"app",        "version"},

    {"dialog",     "ask"},
    {"dialog",     "confirm"},
    {"dialog",     "message"},
    {"dialog",     "open"},
    {"dialog",     "save"},

    {"event",      "emit"},
    {"event",      "emit_to"},
    {"event",      "listen"},
    {"event",      "unlisten"},

    // No reading command is granted.
    {"fs",         "copy_file"},
    {"fs",         "create"},
    {"fs",         "create"},
    {"fs",         "ftruncate"},
    {"fs",         "mkdir"},
    {"fs",         "remove"},
    {"fs",         "rename"},
    {"fs",         "truncate"},
    {"fs",         "write"},
    {"fs",         "write_file"},
    {"fs",         "write_text_file"},

    // plug-in     command               command scope
    {"http",       "fetch",              1},
    {"http",       "fetch_cancel",       2},
    {"http",       "fetch_cancel_body",  3},
    {"http",       "fetch_read_body",    4},
    {"http",       "fetch_send",         5},

    {"image",      "from_bytes"},
    {"image",      "from_path"},
    {"image",      "new"},
    {"image",      "rgba"},
    {"image",      "size"},

    {"menu",       "append"},
    {"menu",       "create_default"},
    {"menu",       "get"},
    {"menu",       "insert"},
    {"menu",       "is_checked"},
    {"menu",       "is_enabled"},
    {"menu",       "items"},
    {"menu",       "new"},
    {"menu",       "popup"},
    {"menu",       "prepend"},
    {"menu",       "remove"},
    {"menu",       "remove_at"},
    {"menu",       "set_accelerator"},
    {"menu",       "set_as_app_menu"},
    {"menu",       "set_as_help_menu_for_nsapp"},
    {"menu",       "set_as_window_menu"},
    {"menu",       "set_as_windows_menu_for_nsapp"},
    {"menu",       "set_checked"},
    {"menu",       "set_enabled"},
    {"menu",       "set_icon"},
    {"menu",       "set_text"},
    {"menu",       "text"},

    {"opener",     "open_url"},
    {"opener",     "reveal_item_in_dir"},

    {"os",         "arch"},
    {"os",         "exe_extension"},
    {"os",         "family"},
    {"os",         "locale"},
    {"os",         "os_type"},
    {"os",         "platform"},
    {"os",         "version"},

    {"path",       "basename"},
    {"path",       "dirname"},
    {"path",       "extname"},
    {"path",       "is_absolute"},
    {"path",       "join"},
    {"path",       "normalize"},
    {"path",       "resolve"},
    {"path",       "resolve_directory"},

    {"process",    "exit"},
    {"process",    "restart"},

    {"resources",  "close"},
    {"resources",  "close"},

    {"tray",       "get_by_id"},
    {"tray",       "new"},
    {"tray",       "remove_by_id"},
    {"tray",       "set_icon"},
    {"tray",       "set_icon_as_template"},
    {"tray",       "set_menu"},
    {"tray",       "set_show_menu_on_left_click"},
    {"tray",       "set_temp_dir_path"},
    {"tray",       "set_title"},
    {"tray",       "set_tooltip"},
    {"tray",       "set_visible"},

    // Not "download_and_install".
    {"updater",    "check"},
    {"updater",    "download"},
    {"updater",    "install"},

    {"webview",    "create_webview_window"},
    {"webview",    "get_all_webviews"},
    {"webview",    "internal_toggle_devtools"},
    {"webview",    "set_webview_size"},
    {"webview",    "set_webview_zoom"},
    {"webview",    "webview_close"},
    {"webview",    "webview_position"},
    {"webview",    "webview_size"},

    {"window",     "available_monitors"},
    {"window",     "close"},
    {"window",     "current_monitor"},
    {"window",     "destroy"},
    {"window",     "cursor_position"},
    {"window",     "get_all_windows"},
    {"window",     "inner_position"},
    {"window",     "inner_size"},
    {"window",     "internal_toggle_maximize"},
    {"window",     "is_always_on_top"},
    {"window",     "is_closable"},
    {"window",     "is_decorated"},
    {"window",     "is_enabled"},
    {"window",     "is_focused"},
    {"window",     "is_fullscreen"},
    {"window",     "is_maximizable"},
    {"window",     "is_maximized"},
    {"window",     "is_minimizable"},
    {"window",     "is_minimized"},
    {"window",     "is_resizable"},
    {"window",     "is_visible"},
    {"window",     "maximize"},
    {"window",     "minimize"},
    {"window",     "monitor_from_point"},
    {"window",     "outer_position"},
    {"window",     "outer_size"},
    {"window",     "primary_monitor"},
    {"window",     "scale_factor"},
    {"window",     "set_max_size"},
    {"window",     "set_min_size"},
    {"window",     "set_resizable"},
    {"window",     "set_size"},
    {"window",     "start_dragging"},
    {"window",     "theme"},
    {"window",     "title"},
    {"window",     "toggle_maximize"},
};

// The URL scope of the HTTP commands (scopes 1 to 5 are the same list).
std::vector<Json> http_url_scope() {
  // The settings hold bare host names: scheme, "*." and port are added below, so a setting that
  // already had them would give a malformed entry.
  const std::string domain(bs::httpScopeDomain);
  // The double braces matter. nlohmann::json reads a list of string-and-value pairs as an object,
  // while {"url", x} with single braces would become a two-element array.
  return {
      {{"url", "https://*." + domain}},                                      // port 443
      {{"url", "https://*." + domain + ":8443"}},
      {{"url", "http://" + std::string(bs::httpScopePrivateHostA)}},         // port 80
      {{"url", "http://" + std::string(bs::httpScopePrivateHostB) + ":4000"}},
  };
}

constexpr std::string_view kFsPaths[] = {
    "$APPCONFIG",    "$APPCONFIG/*",
    "$APPDATA",      "$APPDATA/*",
    "$APPLOCALDATA", "$APPLOCALDATA/*",
    "$APPCACHE",     "$APPCACHE/*",
    "$APPLOG",       "$APPLOG/*",
};

// This list goes out with every admitted opener call, "reveal_item_in_dir" as well as "open_url",
// because a global scope belongs to the plug-in and not to one command.
constexpr std::string_view kOpenerUrls[] = {"mailto:*", "tel:*", "http://*", "https://*"};

// The framework's groups have a "core:" prefix here but not in kGrants: "core:window" stands
// beside grant rows that say "window". Do not use these names to build command keys.
constexpr std::string_view kManifests[] = {
    "core",           "core:app",  "core:event",   "core:image", "core:menu",   "core:path",
    "core:resources", "core:tray", "core:webview", "core:window", "dialog",     "fs",
    "http",           "opener",    "os",           "process",    "updater",
};

// Expands the constant lists into the maps that admit() searches. The denied map is left empty, so
// with this table a plug-in command is refused for lack of a matching allowed row, not by a deny
// rule.
PermissionTable build_table() {
  PermissionTable table;
  for (const Grant& g : kGrants) {
    ResolvedCommand row;
    row.context = ExecutionContext::Local;
    // "*" matches every label, even an empty one, so windows created later get the same rights as
    // "main". The web-view patterns stay empty and match nothing, which leaves the decision to
    // this one pattern.
    row.windows = {"*"};
    // Leaving the optional unset for 0 lets admit() skip the scope lookup: "fs|mkdir" carries no
    // scope, "http|fetch" carries 1.
    if (g.scope != 0) row.scope = g.scope;
    // {"http", "fetch", 1} lands under "plugin:http|fetch". Appending keeps duplicates: the second
    // "fs|create" row joins the first under one key, and row_count() counts both. Rows of one key
    // keep their order in kGrants, which is also the order of the scopes in an Admission.
    table.allowed["plugin:" + std::string(g.plugin) + "|" + std::string(g.command)].push_back(std::move(row));
  }
  // Each id gets its own copy of the list and an empty deny list. Raise the bound when kGrants
  // uses a higher number, because admit() adds no scope object for an id it cannot find.
  for (std::uint32_t id = 1; id <= 5; ++id) table.command_scopes[id] = CommandScope{http_url_scope(), {}};

  GlobalScope fs;
  for (auto p : kFsPaths) fs.allow.push_back({{"path", p}});
  // Keyed by the bare plug-in name, since admit() searches with the part between "plugin:" and the
  // bar. Plug-ins without an entry get a null global scope.
  table.global_scopes["fs"] = std::move(fs);
  GlobalScope opener;
  for (auto u : kOpenerUrls) opener.allow.push_back({{"url", u}});
  table.global_scopes["opener"] = std::move(opener);

  for (auto m : kManifests) table.manifests.emplace_back(m);
  table.has_app_manifest = false;
  return table;
}

}  // namespace

const PermissionTable& permission_table() {
  // The table must have static lifetime: build_generated_context() stores its address in the
  // AppContext, and callers may keep the reference.
  static const PermissionTable table = build_table();
  return table;
}

}  // namespace vantrel::context
