/*
 * Decides whether a call may run and which scopes go with it. admit() checks origin, prefix, key
 * shape, registration, denied rows and allowed rows in that order, and the first check that fails
 * sets the error text. Rows are compared through row_matches(), which relies on
 * label_pattern_matches(). No state is kept, so the answer depends on the arguments alone.
 */
#include <array>

#include <vantrel/context/permissions.hpp>

namespace vantrel::context {

namespace {

constexpr std::string_view kPrefix = "plugin:";

constexpr std::array<std::string_view, 9> kFrameworkGroups{
    "app", "event", "image", "menu", "path", "resources", "tray", "webview", "window",
};

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
  for (const auto& p : patterns) {
    if (label_pattern_matches(p, label)) return true;
  }
  return false;
}

// Either label is enough. A row with both pattern lists empty matches nothing, and neither does a
// row for the remote context.
bool row_matches(const ResolvedCommand& row, std::string_view window_label, std::string_view webview_label) {
  return row.context == ExecutionContext::Local &&
         (any_matches(row.windows, window_label) || any_matches(row.webviews, webview_label));
}

Admission refuse(std::string message) {
  Admission a;
  a.kind = Admission::Kind::Refused;
  a.error = std::move(message);
  return a;
}

Admission not_allowed(std::string_view key) { return refuse("Command " + std::string(key) + " not allowed by ACL"); }

}  // namespace

// Empty lists become [] and not null, so both keys always hold arrays.
Json CommandScope::to_json() const { return {{"allow", allow}, {"deny", deny}}; }
Json GlobalScope::to_json() const { return {{"allow", allow}, {"deny", deny}}; }

std::size_t PermissionTable::row_count() const {
  std::size_t n = 0;
  for (const auto& [key, rows] : allowed) n += rows.size();
  return n;
}

std::span<const std::string_view> framework_command_groups() { return kFrameworkGroups; }

bool label_pattern_matches(std::string_view pattern, std::string_view label) {
  // Iterative glob with backtracking to the last "*": linear enough for labels.
  std::size_t p = 0, l = 0, star = std::string_view::npos, resume = 0;
  while (l < label.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // Let the star match nothing at first, and remember where to retry.
      star = p++;
      resume = l;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == label[l])) {
      ++p, ++l;
    } else if (star != std::string_view::npos) {
      // Give the last star one more character. With "a*c" and "abcc", "b" and then the first "c"
      // are absorbed before the final "c" ends the match.
      p = star + 1;
      l = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Admission admit(const PermissionTable& table, std::span<const std::string> registered_plugins,
                std::string_view command, std::string_view window_label, std::string_view webview_label,
                bool origin_is_local) {
  // A remote page or a frame of another origin gets nothing, not even application commands.
  if (!origin_is_local) return not_allowed(command);

  if (!command.starts_with(kPrefix)) {
    Admission a;
    a.kind = Admission::Kind::Application;
    a.command = std::string(command);
    return a;
  }

  const std::string_view rest = command.substr(kPrefix.size());
  // For "plugin:fs|create" the bar is at 2 in the rest, giving "fs" and "create". Later bars stay
  // in the command name.
  const auto bar = rest.find('|');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) return not_allowed(command);
  const std::string_view plugin = rest.substr(0, bar), name = rest.substr(bar + 1);

  bool registered = false;
  for (const auto& p : registered_plugins) registered = registered || p == plugin;
  if (!registered) return refuse("plugin " + std::string(plugin) + " not found");

  // Denied rows come first, so one match overrides any number of allowed rows.
  if (auto denied = table.denied.find(command); denied != table.denied.end()) {
    for (const auto& row : denied->second) {
      if (row_matches(row, window_label, webview_label)) return not_allowed(command);
    }
  }
  const auto allowed = table.allowed.find(command);
  if (allowed == table.allowed.end()) return not_allowed(command);

  Admission a;
  a.kind = Admission::Kind::Plugin;
  a.plugin = std::string(plugin);
  a.command = std::string(name);
  bool kept = false;
  for (const auto& row : allowed->second) {
    if (!row_matches(row, window_label, webview_label)) continue;
    kept = true;
    // A row without a scope still admits the call; it only adds nothing to command_scopes.
    if (!row.scope) continue;
    if (auto scope = table.command_scopes.find(*row.scope); scope != table.command_scopes.end()) {
      a.command_scopes.push_back(scope->second.to_json());
    }
  }
  // The key exists, but no row fits this window or web view.
  if (!kept) return not_allowed(command);
  if (auto global = table.global_scopes.find(plugin); global != table.global_scopes.end()) {
    a.global_scope = global->second.to_json();
  }
  return a;
}

}  // namespace vantrel::context
