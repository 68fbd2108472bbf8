/*
 * Opens URLs with the desktop's default program and shows files in the file manager, each only
 * after a check against the global scope. Both commands finish asynchronously: the reply is a
 * shared pointer handed to a heap-allocated callback record, and the GLib callback answers it and
 * frees the record. Revealing goes over D-Bus first and falls back to launching the parent folder,
 * so it can end in the same launch path as opening a URL.
 */
#include <gio/gio.h>

#include <vantrel/plugins/common/paths.hpp>
#include <vantrel/plugins/opener.hpp>

#include "opener_scripts.hpp"

namespace vantrel::plugins {

namespace opener {

// Walks both texts once, remembering only the latest star and how much text it has swallowed. On a
// mismatch it goes back to just after that star and lets it take one more character. With "a*c"
// and "abcc", the star first takes "b", the first "c" matches, the pattern runs out, and the star
// then takes "bc" so the last "c" matches.
bool glob_matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    // The star test comes before the literal one, so a "*" in the pattern stays a wildcard even
    // when the text has a "*" at that spot.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {
bool any_matches(const nlohmann::json& list, const std::string& url) {
  if (!list.is_array()) return false;
  for (const auto& entry : list) {
    // For an entry that is not an object, end() stands in for "not found", so bare strings in the
    // list are passed over.
    auto u = entry.is_object() ? entry.find("url") : entry.end();
    if (u != entry.end() && u->is_string() && glob_matches(u->get<std::string>(), url)) return true;
  }
  return false;
}
}  // namespace

bool url_allowed(const nlohmann::json& scope, const std::string& url) {
  if (!scope.is_object()) return false;
  // Deny wins over allow, and a scope without an allow list permits nothing. The contains() test
  // has to come first, since operator[] on a const JSON object must not be given a missing key.
  if (scope.contains("deny") && any_matches(scope["deny"], url)) return false;
  return scope.contains("allow") && any_matches(scope["allow"], url);
}

}  // namespace opener

namespace {

struct Pending {
  std::shared_ptr<fw::Reply> reply;
};

void on_launched(GObject*, GAsyncResult* res, gpointer data) {
  // Takes back ownership of the record made in launch, so it is freed on both outcomes.
  std::unique_ptr<Pending> p(static_cast<Pending*>(data));
  GError* err = nullptr;
  if (g_app_info_launch_default_for_uri_finish(res, &err)) {
    p->reply->resolve(nullptr);
  } else {
    p->reply->reject(std::string("Failed to open: ") + (err ? err->message : "no program for it"));
    if (err) g_error_free(err);
  }
}

void launch(const std::string& uri, std::shared_ptr<fw::Reply> reply) {
  g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, on_launched, new Pending{std::move(reply)});
}

void on_shown(GObject* source, GAsyncResult* res, gpointer data) {
  auto* p = static_cast<std::pair<std::shared_ptr<fw::Reply>, std::string>*>(data);
  GError* err = nullptr;
  GVariant* v = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &err);
  // A null result covers every failure of the call, including the timeout, and each leads to the
  // folder fallback. The reply is then left for on_launched to answer, so it is not settled here.
  if (v) {
    g_variant_unref(v);
    p->first->resolve(nullptr);
  } else {
    // No file manager service: open the folder itself.
    g_error_free(err);
    launch(p->second, p->first);
  }
  delete p;
}

class OpenerPlugin final : public fw::Plugin {
 public:
  explicit OpenerPlugin(bool links) : links_(links) {}
  std::string name() const override { return "opener"; }
  std::string page_script() const override { return links_ ? std::string(opener::scripts::link_click) : std::string(); }

  std::optional<std::string> setup(fw::AppHandle& app) override {
    // The handle is borrowed, not owned, and must outlive the plug-in's use of it; reveal refuses
    // all paths while it is unset.
    app_ = &app;
    return std::nullopt;
  }

  void invoke(fw::Invocation inv) override {
    if (inv.command == "open_url") return open_url(inv);
    if (inv.command == "reveal_item_in_dir") return reveal(inv);
    inv.reply->reject("plugin:opener|" + inv.command + " is not a command of the opener plug-in");
  }

 private:
  void open_url(fw::Invocation& inv) {
    auto it = inv.args.find("url");
    if (it == inv.args.end() || !it->is_string()) return inv.reply->reject("invalid arguments: url must be a string");
    std::string url = it->get<std::string>();
    if (!opener::url_allowed(inv.global_scope, url)) return inv.reply->reject("Not allowed to open url " + url);
    launch(url, inv.reply);
  }

  void reveal(fw::Invocation& inv) {
    std::vector<std::string> paths;
    // "path" and "paths" may be given together and are merged; elements that are not strings are
    // skipped.
    if (auto p = inv.args.find("path"); p != inv.args.end() && p->is_string()) paths.push_back(p->get<std::string>());
    if (auto ps = inv.args.find("paths"); ps != inv.args.end() && ps->is_array()) {
      for (const auto& e : *ps) {
        if (e.is_string()) paths.push_back(e.get<std::string>());
      }
    }
    if (paths.empty()) return inv.reply->reject("invalid arguments: path must be a string");
    // The scope decides before anything about the path is looked at, so a refusal tells
    // nothing about what exists; the checked (resolved) path is the one shown.
    for (auto& path : paths) {
      // One refused path rejects the whole request. All paths are checked and replaced by their
      // resolved form before the next loop tests whether any exists.
      auto allowed = app_ ? path_in_scope(inv.global_scope, path, app_->paths()) : Result<std::string>(fail("no folders"));
      if (!allowed) return inv.reply->reject("Not allowed to open path " + path);
      path = *allowed;
    }
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
    std::string first_parent;
    for (const auto& path : paths) {
      if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
        return inv.reply->reject("path does not exist: " + path);
      GFile* f = g_file_new_for_path(path.c_str());
      char* uri = g_file_get_uri(f);
      g_variant_builder_add(&b, "s", uri);
      if (first_parent.empty()) {
        GFile* parent = g_file_get_parent(f);
        char* puri = g_file_get_uri(parent ? parent : f);
        first_parent = puri;
        g_free(puri);
        if (parent) g_object_unref(parent);
      }
      g_free(uri);
      g_object_unref(f);
    }
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) {
      // On this path nothing consumes the builder, so it is cleared by hand; otherwise
      // g_variant_new ends it while building the call's arguments.
      g_variant_builder_clear(&b);
      return launch(first_parent, inv.reply);
    }
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &b, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_shown,
                           new std::pair<std::shared_ptr<fw::Reply>, std::string>(inv.reply, first_parent));
    // Drops only the local reference; the pending call keeps the connection alive until on_shown
    // has run.
    g_object_unref(bus);
  }

  bool links_;
  fw::AppHandle* app_ = nullptr;
};

}  // namespace

fw::PluginPtr make_opener_plugin(bool open_links_on_click) {
  return std::make_unique<OpenerPlugin>(open_links_on_click);
}

}  // namespace vantrel::plugins
