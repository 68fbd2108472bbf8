// Admission over the compiled-in permission table: every granted key, and what is refused.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vantrel/context/build_settings.hpp>
#include <vantrel/context/permissions.hpp>

namespace {

using vantrel::context::Admission;
using vantrel::context::Json;
using vantrel::context::admit;
using vantrel::context::permission_table;
namespace bs = vantrel::build_settings;

// What every window may call, written out independently of the table.
const std::vector<std::pair<std::string, std::vector<std::string>>> kGranted = {
    {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "version",
             "framework_version"}},
    {"dialog", {"ask", "confirm", "message", "open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs", {"copy_file", "create", "ftruncate", "mkdir", "remove", "rename", "truncate", "write", "write_file",
            "write_text_file"}},
    {"http", {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
              "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
              "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
              "set_text", "text"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"os", {"arch", "exe_extension", "family", "locale", "os_type", "platform", "version"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"process", {"exit", "restart"}},
    {"resources", {"close"}},
    {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
              "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"updater", {"check", "download", "install"}},
    {"webview", {"create_webview_window", "get_all_webviews", "internal_toggle_devtools", "set_webview_size",
                 "set_webview_zoom", "webview_close", "webview_position", "webview_size"}},
    {"window", {"available_monitors", "close", "current_monitor", "destroy", "cursor_position", "get_all_windows",
                "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
                "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
                "is_minimizable", "is_minimized", "is_resizable", "is_visible", "maximize", "minimize",
                "monitor_from_point", "outer_position", "outer_size", "primary_monitor", "scale_factor",
                "set_max_size", "set_min_size", "set_resizable", "set_size", "start_dragging", "theme", "title",
                "toggle_maximize"}},
};

// The eight plug-ins and the framework's own command groups.
std::vector<std::string> registered() {
  // single-instance is listed although kGranted gives it no commands, which lets the refusal test
  // tell a plug-in without grants from an unknown one.
  std::vector<std::string> names = {"single-instance", "process", "updater", "fs", "dialog", "http", "os", "opener"};
  for (auto g : vantrel::context::framework_command_groups()) names.emplace_back(g);
  return names;
}

// Asks the compiled-in table with one label serving as both window and webview, the usual case;
// FollowsTheRowsOfAnyTable calls admit directly to vary the two separately.
Admission call(std::string_view key, std::string_view window = "main", bool local = true) {
  return admit(permission_table(), registered(), key, window, window, local);
}

// The refusal text repeats the key exactly as it was sent, including spaces, case and an embedded
// NUL, so the tests can compare whole strings.
std::string acl(std::string_view key) { return "Command " + std::string(key) + " not allowed by ACL"; }

// Built from the build settings, so the expectation follows the profile being compiled. The order
// of the entries matters, because JSON arrays compare element by element.
Json http_scope() {
  const std::string domain(bs::httpScopeDomain);
  return {{"allow", Json::array({
                        {{"url", "https://*." + domain}},
                        {{"url", "https://*." + domain + ":8443"}},
                        {{"url", "http://" + std::string(bs::httpScopePrivateHostA)}},
                        {{"url", "http://" + std::string(bs::httpScopePrivateHostB) + ":4000"}},
                    })},
          {"deny", Json::array()}};
}

// Compares the table with kGranted in both directions: a key missing from the table and a key
// granted by accident both fail.
TEST(PermissionTable, HasTheGrantedKeysAndRows) {
  const auto& table = permission_table();
  std::set<std::string> expected;
  for (const auto& [plugin, commands] : kGranted) {
    for (const auto& c : commands) expected.insert("plugin:" + plugin + "|" + c);
  }
  // The fixed number guards the list itself: an entry dropped from kGranted and from the table
  // together would still compare equal, but not give 136. Duplicates collapse in the set, so they
  // do not count.
  ASSERT_EQ(expected.size(), 136u);
  std::set<std::string> actual;
  for (const auto& [key, rows] : table.allowed) actual.insert(key);
  EXPECT_EQ(actual, expected);
  // Two more rows than keys: create and close below have two rows each, which leaves the other 134
  // keys with one.
  EXPECT_EQ(table.row_count(), 138u);
  EXPECT_EQ(table.allowed.at("plugin:fs|create").size(), 2u);
  EXPECT_EQ(table.allowed.at("plugin:resources|close").size(), 2u);
  EXPECT_TRUE(table.denied.empty());
  EXPECT_FALSE(table.has_app_manifest);

  // Every row must apply to local pages and any window, with no webview patterns. A scope id
  // appears on the http rows and nowhere else.
  for (const auto& [key, rows] : table.allowed) {
    for (const auto& row : rows) {
      EXPECT_EQ(row.context, vantrel::context::ExecutionContext::Local) << key;
      EXPECT_EQ(row.windows, std::vector<std::string>{"*"}) << key;
      EXPECT_TRUE(row.webviews.empty()) << key;
      EXPECT_EQ(row.scope.has_value(), key.starts_with("plugin:http|")) << key;
    }
  }
  // Five commands giving a set of five ids proves that no two of them share a scope id.
  std::set<std::uint32_t> http_scopes;
  for (auto c : {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"}) {
    http_scopes.insert(*table.allowed.at(std::string("plugin:http|") + c).front().scope);
  }
  EXPECT_EQ(http_scopes, (std::set<std::uint32_t>{1, 2, 3, 4, 5}));
  ASSERT_EQ(table.command_scopes.size(), 5u);
  // The ids differ but the contents do not: each of the five scopes must equal the same expected
  // JSON.
  for (const auto& [id, scope] : table.command_scopes) EXPECT_EQ(scope.to_json(), http_scope()) << id;
}

// The groups carry a core: prefix that the command keys lack, so plugin:app|version belongs to
// core:app. The order is part of the comparison.
TEST(PermissionTable, NamesTheSeventeenPermissionGroups) {
  EXPECT_EQ(permission_table().manifests,
            (std::vector<std::string>{"core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                                      "core:resources", "core:tray", "core:webview", "core:window", "dialog", "fs",
                                      "http", "opener", "os", "process", "updater"}));
}

// Runs every granted key through admit and checks both kinds of scope: command scopes come from
// the matching rows, the global scope from the plug-in as a whole.
TEST(Admission, AdmitsEveryGrantedKeyWithItsScopes) {
  const Json fs_scope = {{"allow", Json::array({{{"path", "$APPCONFIG"}}, {{"path", "$APPCONFIG/*"}},
                                                {{"path", "$APPDATA"}}, {{"path", "$APPDATA/*"}},
                                                {{"path", "$APPLOCALDATA"}}, {{"path", "$APPLOCALDATA/*"}},
                                                {{"path", "$APPCACHE"}}, {{"path", "$APPCACHE/*"}},
                                                {{"path", "$APPLOG"}}, {{"path", "$APPLOG/*"}}})},
                         {"deny", Json::array()}};
  const Json opener_scope = {{"allow", Json::array({{{"url", "mailto:*"}}, {{"url", "tel:*"}},
                                                    {{"url", "http://*"}}, {{"url", "https://*"}}})},
                             {"deny", Json::array()}};
  int admitted = 0;
  for (const auto& [plugin, commands] : kGranted) {
    for (const auto& command : commands) {
      const std::string key = "plugin:" + plugin + "|" + command;
      // The rows use the pattern *, so the label must make no difference, not even an empty one.
      // With 136 keys this makes 544 calls.
      for (const char* window : {"main", "main-1718000000000", "company-BBCA", ""}) {
        const Admission a = call(key, window);
        ASSERT_EQ(a.kind, Admission::Kind::Plugin) << key << " in " << window << ": " << a.error;
        EXPECT_EQ(a.plugin, plugin);
        EXPECT_EQ(a.command, command);
        // Each http command has a single row, hence one scope. Other plug-ins must give an empty
        // list rather than a list with an empty scope.
        if (plugin == "http") {
          ASSERT_EQ(a.command_scopes.size(), 1u) << key;
          EXPECT_EQ(a.command_scopes[0], http_scope()) << key;
        } else {
          EXPECT_TRUE(a.command_scopes.empty()) << key;
        }
        // fs and opener carry their limits in the global scope, so their commands share them. For
        // other plug-ins it must be JSON null, which differs from an object with empty lists.
        if (plugin == "fs") {
          EXPECT_EQ(a.global_scope, fs_scope) << key;
        } else if (plugin == "opener") {
          EXPECT_EQ(a.global_scope, opener_scope) << key;
        } else {
          EXPECT_TRUE(a.global_scope.is_null()) << key;
        }
      }
      ++admitted;
    }
  }
  // Counted once per key and not per window, so a list that was empty or cut short could not pass
  // unnoticed.
  EXPECT_EQ(admitted, 136);
}

// Spells the addresses out as literals. http_scope() reads the same build settings as its
// expectation, so a wrong setting could pass there but not here.
TEST(Admission, SandboxHttpScopeIsLoopback) {
  // Other profiles have other values, so the test is skipped and not failed.
  if (bs::profile != "sandbox") GTEST_SKIP() << "values of another profile";
  const Admission a = call("plugin:http|fetch");
  ASSERT_EQ(a.command_scopes.size(), 1u);
  EXPECT_EQ(a.command_scopes[0]["allow"],
            Json::parse(R"([{"url":"https://*.localhost"},{"url":"https://*.localhost:8443"},
                           {"url":"http://127.0.0.2"},{"url":"http://127.0.0.1:4000"}])"));
}

// One call that must be refused, with the complete error text expected for it.
struct Refusal {
  std::string command;
  std::string window;
  bool local;
  std::string error;
};

// Covers two different texts: an unregistered plug-in is reported as not found, while a missing
// grant or a malformed key gets the ACL text. For a page that is not local the ACL text comes even
// for plugin:shell, so such a page cannot learn which plug-ins exist.
TEST(Admission, RefusesWithTheExactTexts) {
  // Names are taken literally, without trimming or folding case: a trailing space makes another
  // command or another plug-in. The NUL case passes a length of 20, the 19 visible characters and
  // the NUL, because a plain literal would end before it.
  const std::vector<Refusal> cases = {
      {"plugin:updater|download_and_install", "main", true, acl("plugin:updater|download_and_install")},
      // No file-reading command is granted.
      {"plugin:fs|read_file", "main", true, acl("plugin:fs|read_file")},
      {"plugin:fs|read_text_file", "main", true, acl("plugin:fs|read_text_file")},
      {"plugin:fs|read_text_file_lines", "main", true, acl("plugin:fs|read_text_file_lines")},
      {"plugin:fs|read_text_file_lines_next", "main", true, acl("plugin:fs|read_text_file_lines_next")},
      {"plugin:fs|read_dir", "main", true, acl("plugin:fs|read_dir")},
      {"plugin:fs|read", "main", true, acl("plugin:fs|read")},
      {"plugin:fs|open", "main", true, acl("plugin:fs|open")},
      {"plugin:fs|exists", "main", true, acl("plugin:fs|exists")},
      {"plugin:fs|stat", "main", true, acl("plugin:fs|stat")},
      {"plugin:fs|lstat", "main", true, acl("plugin:fs|lstat")},
      {"plugin:fs|fstat", "main", true, acl("plugin:fs|fstat")},
      {"plugin:fs|seek", "main", true, acl("plugin:fs|seek")},
      {"plugin:fs|size", "main", true, acl("plugin:fs|size")},
      {"plugin:fs|watch", "main", true, acl("plugin:fs|watch")},
      {"plugin:fs|unwatch", "main", true, acl("plugin:fs|unwatch")},
      // Registered, but without grants.
      {"plugin:single-instance|anything", "main", true, acl("plugin:single-instance|anything")},
      {"plugin:window|set_fullscreen", "main", true, acl("plugin:window|set_fullscreen")},
      {"plugin:window|CLOSE", "main", true, acl("plugin:window|CLOSE")},
      {"plugin:process|exit ", "main", true, acl("plugin:process|exit ")},
      // Not registered.
      {"plugin:shell|execute", "main", true, "plugin shell not found"},
      {"plugin:Window|close", "main", true, "plugin Window not found"},
      {"plugin:fs |write_file", "main", true, "plugin fs  not found"},
      // Malformed keys.
      {"plugin:", "main", true, acl("plugin:")},
      {"plugin:fs", "main", true, acl("plugin:fs")},
      {"plugin:|write_file", "main", true, acl("plugin:|write_file")},
      {"plugin:fs|", "main", true, acl("plugin:fs|")},
      {"plugin:||", "main", true, acl("plugin:||")},
      {"plugin:window|close|extra", "main", true, acl("plugin:window|close|extra")},
      {std::string("plugin:window|close\0", 20), "main", true, acl(std::string("plugin:window|close\0", 20))},
      // A remote page, or a frame of another origin: nothing, not even application commands.
      {"plugin:window|close", "main", false, acl("plugin:window|close")},
      {"plugin:http|fetch", "main", false, acl("plugin:http|fetch")},
      {"plugin:shell|execute", "main", false, acl("plugin:shell|execute")},
      {"get_webview_version", "main", false, acl("get_webview_version")},
  };
  for (const auto& c : cases) {
    const Admission a = call(c.command, c.window, c.local);
    EXPECT_EQ(a.kind, Admission::Kind::Refused) << c.command;
    EXPECT_FALSE(a.admitted()) << c.command;
    EXPECT_EQ(a.error, c.error) << c.command;
    // A refusal must not carry scopes along, even for plugin:http|fetch, which has one when
    // admitted.
    EXPECT_TRUE(a.command_scopes.empty()) << c.command;
  }
}

// A key counts as a plug-in command only if it starts with exactly plugin: in lower case. A
// capital P or a leading space makes it an application command, and admission does not ask whether
// such a command exists. This holds for local pages; RefusesWithTheExactTexts covers the others.
TEST(Admission, ApplicationCommandsBypassTheTable) {
  for (const char* name : {"get_webview_version", "no_such_command", "Plugin:window|close", " plugin:fs|read_file", ""}) {
    for (const char* window : {"main", "main-1718000000000"}) {
      const Admission a = call(name, window);
      EXPECT_EQ(a.kind, Admission::Kind::Application) << name;
      EXPECT_TRUE(a.admitted()) << name;
      EXPECT_EQ(a.command, name);
      EXPECT_TRUE(a.plugin.empty());
    }
  }
}

// Uses a small handmade table, because the compiled-in one has only local rows with the window
// pattern * and no denied rows, and so cannot show how patterns, webviews, contexts and denials
// work.
TEST(Admission, FollowsTheRowsOfAnyTable) {
  using vantrel::context::ExecutionContext;
  using vantrel::context::PermissionTable;
  using vantrel::context::ResolvedCommand;
  PermissionTable table;
  table.allowed["plugin:demo|only_main"] = {ResolvedCommand{ExecutionContext::Local, {"main"}, {}, {}}};
  table.allowed["plugin:demo|prefixed"] = {ResolvedCommand{ExecutionContext::Local, {"main-*"}, {}, {}}};
  // With no window patterns, the webview label alone decides: view-1 matches view-? and view-12
  // has one character too many, whatever the window is called.
  table.allowed["plugin:demo|by_webview"] = {ResolvedCommand{ExecutionContext::Local, {}, {"view-?"}, {}}};
  // The pattern fits every window, but the row is for remote pages, so a local call is refused.
  table.allowed["plugin:demo|remote_only"] = {ResolvedCommand{ExecutionContext::Remote, {"*"}, {}, {}}};
  // Three rows with different scope ids show which rows are kept: window main matches the first
  // two and not other.
  table.allowed["plugin:demo|two_rows"] = {ResolvedCommand{ExecutionContext::Local, {"main"}, {}, 7},
                                           ResolvedCommand{ExecutionContext::Local, {"*"}, {}, 8},
                                           ResolvedCommand{ExecutionContext::Local, {"other"}, {}, 9}};
  table.allowed["plugin:demo|denied"] = {ResolvedCommand{ExecutionContext::Local, {"*"}, {}, {}}};
  // A matching denial wins over the allowing row: secret-window matches both * and secret* and is
  // refused, while main matches only * and is admitted.
  table.denied["plugin:demo|denied"] = {ResolvedCommand{ExecutionContext::Local, {"secret*"}, {}, {}}};
  table.command_scopes[7].allow = {{{"n", 7}}};
  table.command_scopes[8].allow = {{{"n", 8}}};
  table.command_scopes[9].allow = {{{"n", 9}}};
  const std::vector<std::string> plugins = {"demo"};

  // Window and webview are separate here, so a case can match through one and not through the
  // other.
  struct Case {
    std::string command, window, webview;
    bool admitted;
  };
  const std::vector<Case> cases = {
      {"plugin:demo|only_main", "main", "main", true},
      {"plugin:demo|only_main", "main-2", "main-2", false},
      {"plugin:demo|prefixed", "main-1718000000000", "x", true},
      {"plugin:demo|prefixed", "main", "x", false},
      {"plugin:demo|by_webview", "w", "view-1", true},
      {"plugin:demo|by_webview", "w", "view-12", false},
      {"plugin:demo|remote_only", "main", "main", false},
      {"plugin:demo|denied", "main", "main", true},
      {"plugin:demo|denied", "secret-window", "main", false},
      {"plugin:demo|two_rows", "main", "main", true},
  };
  for (const auto& c : cases) {
    const Admission a = admit(table, plugins, c.command, c.window, c.webview, true);
    EXPECT_EQ(a.admitted(), c.admitted) << c.command << " in " << c.window;
    // A row that exists but does not match gives the same text as a missing grant, so the caller
    // cannot tell the two apart.
    if (!c.admitted) {
      EXPECT_EQ(a.error, acl(c.command));
    }
  }
  // Scopes of the kept rows only, in row order.
  const Admission two = admit(table, plugins, "plugin:demo|two_rows", "main", "main", true);
  // The scopes are 7 and 8: the broad * row adds its scope to that of the exact row instead of
  // replacing it, and 9 is left out with its row.
  ASSERT_EQ(two.command_scopes.size(), 2u);
  EXPECT_EQ(two.command_scopes[0]["allow"][0]["n"], 7);
  EXPECT_EQ(two.command_scopes[1]["allow"][0]["n"], 8);
}

// The pattern must cover the whole label and case counts. A star stands for any run of characters,
// even none, so main-* takes main- but not main; a question mark stands for exactly one.
TEST(LabelPattern, MatchesLikeAGlob) {
  using vantrel::context::label_pattern_matches;
  struct Case {
    const char* pattern;
    const char* label;
    bool matches;
  };
  // For a*b*c, aXbYbZc matches because the second star can take YbZ, so a matcher must not give up
  // after the first b. aXbYcZ fails because Z is left over after the last c.
  const Case cases[] = {
      {"*", "main", true},           {"*", "", true},
      {"*", "main-1718000000000", true},
      {"main", "main", true},        {"main", "Main", false},
      {"main", "main-1", false},     {"main-*", "main-", true},
      {"main-*", "main-1", true},    {"main-*", "main", false},
      {"*-x", "a-b-x", true},        {"*-x", "a-b-y", false},
      {"a*b*c", "abc", true},        {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYcZ", false},    {"?", "a", true},
      {"?", "", false},              {"??", "a", false},
      {"**", "anything", true},      {"", "", true},
      {"", "a", false},              {"m*n", "m*n", true},
  };
  // The pattern and label are printed on failure, since the line number is the same for every
  // case.
  for (const auto& c : cases) EXPECT_EQ(label_pattern_matches(c.pattern, c.label), c.matches) << c.pattern << " ~ " << c.label;
}

}  // namespace
