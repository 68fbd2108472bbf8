/*
 * Fetches an update manifest, downloads the package it names, verifies the package's signature and
 * runs it as an installer, through three commands the page calls in the order check, download,
 * install. A check that finds a newer version puts an Update in the application's resource table
 * and answers its id; download takes that id and answers the id of a verified Package; install
 * needs both. The plug-in itself keeps weak pointers to these objects, so the table decides how
 * long their ids stay valid. Network work is asynchronous, and its callbacks watch a weak pointer
 * to the shared State.
 */
#include <vantrel/plugins/updater.hpp>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <fcntl.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vantrel/context/app_context.hpp>
#include <vantrel/plugins/common/args.hpp>
#include <vantrel/plugins/common/tls_trust.hpp>
#include <vantrel/plugins/updater_checks.hpp>

namespace vantrel::plugins {

namespace {

using fw::Bytes;
using fw::Json;
namespace uc = update_checks;

constexpr gsize kChunkSize = 64 * 1024;
constexpr std::size_t kMaxPackage = std::size_t(1) << 30;  // a larger answer is not an installer

// What one check learned. download reads the url and signature from here, so the page chooses an
// offer by id but cannot alter it.
struct Update {
  std::string current_version, version;
  Json date, body, raw;
  std::string url, signature;
};

// A package whose signature has already been checked: on_read creates it after verification, and
// install does not verify again.
struct Package {
  Bytes bytes;
  // Weak, so a kept package does not keep its update alive. Once the update is gone, lock() gives
  // null, which equals no update that install has found.
  std::weak_ptr<Update> update;
};

struct Settings {
  std::vector<std::string> endpoints;
  bool insecure = false;
  std::string pubkey;
};

// The plug-in owns this through a shared_ptr while pending requests hold weak pointers, so its end
// tells them that the plug-in is gone.
struct State {
  SoupSession* session = soup_session_new();
  ~State() {
    soup_session_abort(session);
    g_object_unref(session);
  }
};

// Everything one download needs between its callbacks. One pending call at a time has it as user
// data, and each callback takes it back into a unique_ptr, so an early return frees it and ends
// the channel.
struct Download {
  std::weak_ptr<State> state;
  fw::AppHandle* app;
  std::shared_ptr<Update> update;
  std::unique_ptr<fw::Channel> channel;
  std::shared_ptr<fw::Reply> reply;
  std::string pubkey;
  bool insecure = false;
  SoupMessage* message = nullptr;
  GInputStream* stream = nullptr;
  Bytes bytes;
  // Records the finished package in packages_. It captures the plug-in's raw pointer, so call it
  // only after finding the State alive.
  std::function<void(std::uint32_t, std::shared_ptr<Package>)> keep;

  ~Download() {
    // However the download ends, its channel ends too, so the page can let go of its callback.
    if (channel && !state.expired()) channel->end();
    if (stream) g_object_unref(stream);
    if (message) g_object_unref(message);
  }
};

// g_uri_parse refuses relative addresses, the scheme is compared without regard to case, and a
// missing or empty host fails.
bool is_https(const std::string& url) {
  GUri* u = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!u) return false;
  bool ok = g_ascii_strcasecmp(g_uri_get_scheme(u), "https") == 0 && g_uri_get_host(u) && *g_uri_get_host(u);
  g_uri_unref(u);
  return ok;
}

// Takes the place of is_https when the insecure setting is on. It admits http too, but still
// refuses other schemes and an address without a host.
bool is_http_url(const std::string& url) {
  GUri* u = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!u) return false;
  bool ok = (g_ascii_strcasecmp(g_uri_get_scheme(u), "https") == 0 || g_ascii_strcasecmp(g_uri_get_scheme(u), "http") == 0) &&
            g_uri_get_host(u) && *g_uri_get_host(u);
  g_uri_unref(u);
  return ok;
}

// Redirects are followed by the client; the address the answer finally came from must
// still be HTTPS, so that a redirect cannot downgrade the transport.
bool final_uri_ok(SoupMessage* msg, bool insecure) {
  GUri* u = soup_message_get_uri(msg);
  return insecure || (u && g_ascii_strcasecmp(g_uri_get_scheme(u), "https") == 0);
}

// remove_old_packages deletes by this prefix and install names its files with it, so both must
// keep using the same one.
constexpr const char* kPackagePrefix = "vantrel-update-";
// The installer gets a read-only copy of its own file on this descriptor, holding a shared
// lock for as long as it runs, so that a start meanwhile leaves that package alone.
constexpr int kInstallerLockFd = 3;

// Packages live in <local data>/updates: the temporary folder may forbid running programs,
// and the page's file access reaches only the files directly in <local data>.
std::string package_folder(const std::string& local_data) { return local_data + "/updates"; }

// "" when `dir` exists (created 0700 when missing) and only this user controls it.
std::string prepare_package_folder(const std::string& dir) {
  if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return std::string("cannot create ") + dir + ": " + std::strerror(errno);
  struct stat st{};
  // lstat does not follow a symbolic link, so a link in place of the folder fails the S_ISDIR test
  // even when it points to a directory.
  if (::lstat(dir.c_str(), &st) != 0) return std::string("cannot read ") + dir + ": " + std::strerror(errno);
  // With write permission, the group or others could swap the package before it runs: mode 0755
  // passes, 0775 does not.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & (S_IWGRP | S_IWOTH)))
    return dir + " is not a folder of this user's own";
  return {};
}

// Removes the packages an earlier install left behind, except one whose installer still runs.
void remove_old_packages(const std::string& dir) {
  GDir* d = g_dir_open(dir.c_str(), 0, nullptr);
  if (!d) return;
  while (const char* name = g_dir_read_name(d)) {
    if (!g_str_has_prefix(name, kPackagePrefix)) continue;
    const std::string path = dir + "/" + name;
    // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps a FIFO from stalling the
    // start.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // A running installer holds a shared lock through its inherited descriptor, so this exclusive
    // request fails and the file stays. A file that cannot be opened is unlinked without the test;
    // for a link, that removes the link and not its target.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    ::unlink(path.c_str());
    if (fd >= 0) ::close(fd);
  }
  g_dir_close(d);
}

class UpdaterPlugin final : public fw::Plugin {
 public:
  std::string name() const override { return "updater"; }

  // Reads the settings leniently: a value of the wrong type is skipped as if absent, so a list of
  // one string and one number yields one endpoint.
  std::optional<std::string> setup(fw::AppHandle& app) override {
    app_ = &app;
    state_ = std::make_shared<State>();
    const auto& cfg = app.context().config;
    current_version_ = cfg.version.empty() ? app.context().packageInfo.version : cfg.version;
    // Done before the settings are looked at, so leftovers go even when the updater is not
    // configured.
    if (!app.paths().local_data.empty()) remove_old_packages(package_folder(app.paths().local_data));
    auto it = cfg.plugins.find("updater");
    if (it == cfg.plugins.end() || !it->second.is_object()) {
      settings_error_ = "updater: no updater settings in the configuration";
      return std::nullopt;
    }
    const Json& s = it->second;
    if (s.contains("endpoints") && s["endpoints"].is_array())
      for (const auto& e : s["endpoints"])
        if (e.is_string()) settings_.endpoints.push_back(e.get<std::string>());
    if (s.contains("dangerousInsecureTransportProtocol") && s["dangerousInsecureTransportProtocol"].is_boolean())
      settings_.insecure = s["dangerousInsecureTransportProtocol"].get<bool>();
    if (s.contains("pubkey") && s["pubkey"].is_string()) settings_.pubkey = s["pubkey"].get<std::string>();
    // A bad setting fails the updater's calls, not the start of the application.
    return std::nullopt;
  }

  void invoke(fw::Invocation inv) override {
    if (!app_) return inv.reply->reject("updater: plug-in not set up");
    if (inv.command == "check") return check(inv);
    if (inv.command == "download") return download(inv);
    if (inv.command == "install") return install(inv);
    inv.reply->reject("updater: unknown command " + inv.command);
  }

 private:
  // ---- check
  void check(fw::Invocation& inv) {
    if (!settings_error_.empty()) return inv.reply->reject(settings_error_);
    if (settings_.endpoints.empty()) return inv.reply->reject("updater: no update endpoint configured");
    // The first endpoint is the one asked; a failure there rejects the call without trying a later
    // one.
    const std::string& endpoint = settings_.endpoints.front();
    if (!(settings_.insecure ? is_http_url(endpoint) : is_https(endpoint)))
      return inv.reply->reject("updater: the update endpoint must use HTTPS: " + endpoint);
    SoupMessage* msg = soup_message_new(SOUP_METHOD_GET, endpoint.c_str());
    if (!msg) return inv.reply->reject("updater: invalid update endpoint: " + endpoint);
    soup_message_headers_append(soup_message_get_request_headers(msg), "Accept", "application/json");
    tls::add_extra_authority(msg);
    struct Ctx {
      UpdaterPlugin* self;
      std::weak_ptr<State> state;
      std::shared_ptr<fw::Reply> reply;
      SoupMessage* msg;
    };
    // The callback frees this. It carries our reference to the message, from which the callback
    // reads the status and the final address.
    auto* ctx = new Ctx{this, state_, inv.reply, msg};
    soup_session_send_and_read_async(
        state_->session, msg, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* src, GAsyncResult* res, gpointer data) {
          std::unique_ptr<Ctx> c(static_cast<Ctx*>(data));
          GError* err = nullptr;
          GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(src), res, &err);
          const guint status = soup_message_get_status(c->msg);
          const bool secure_end = final_uri_ok(c->msg, c->self->settings_.insecure);
          g_object_unref(c->msg);
          if (c->state.expired()) {
            if (body) g_bytes_unref(body);
            g_clear_error(&err);
            return;
          }
          if (!body) {
            std::string m = err ? err->message : "request failed";
            g_clear_error(&err);
            return c->reply->reject("updater: could not fetch the update manifest: " + m);
          }
          gsize n = 0;
          // An empty body can give a null pointer, which std::string must not receive; it becomes
          // empty text and then fails as JSON.
          const char* p = static_cast<const char*>(g_bytes_get_data(body, &n));
          std::string text(p ? p : "", n);
          g_bytes_unref(body);
          if (!secure_end) return c->reply->reject("updater: the update endpoint redirected to a non-HTTPS address");
          if (status < 200 || status > 299)
            return c->reply->reject("updater: the update endpoint answered status " + std::to_string(status));
          c->self->answer_check(text, *c->reply);
        },
        ctx);
  }

  // Judges the manifest's own fields first, then compares versions, then looks for this platform's
  // entry. A bad pub_date therefore rejects even when no update is due, while a missing platform
  // entry matters only for a newer version.
  void answer_check(const std::string& text, fw::Reply& reply) {
    Json m = Json::parse(text, nullptr, false);
    if (m.is_discarded()) return reply.reject("updater: the update manifest is not valid JSON");
    if (!m.is_object()) return reply.reject("updater: the update manifest is not a JSON object");
    if (!m.contains("version") || !m["version"].is_string())
      return reply.reject("updater: the update manifest has no version");
    const std::string version = m["version"].get<std::string>();
    auto offered = uc::parse_semver(version);
    if (!offered) return reply.reject("updater: the manifest's version is not a semantic version: " + version);
    Json date = nullptr, body = nullptr;
    if (m.contains("pub_date") && !m["pub_date"].is_null()) {
      if (!m["pub_date"].is_string() || !uc::is_rfc3339(m["pub_date"].get<std::string>()))
        return reply.reject("updater: the manifest's pub_date is not an RFC 3339 date and time");
      date = m["pub_date"];
    }
    if (m.contains("notes") && !m["notes"].is_null()) {
      if (!m["notes"].is_string()) return reply.reject("updater: the manifest's notes are not text");
      body = m["notes"];
    }
    auto current = uc::parse_semver(current_version_);
    if (!current) return reply.reject("updater: the current version is not a semantic version: " + current_version_);
    // Null means there is nothing to install. With 1.4.0 running, an offer of 1.4.0 compares as 0
    // and 1.3.9 as negative, so both end here; 1.4.1 goes on.
    if (uc::compare(*offered, *current) <= 0) return reply.resolve(nullptr);

    const std::string target = uc::target_key();
    if (!m.contains("platforms") || !m["platforms"].is_object() || !m["platforms"].contains(target))
      return reply.reject("updater: the update manifest has no entry for " + target);
    const Json& entry = m["platforms"][target];
    if (!entry.is_object() || !entry.contains("url") || !entry["url"].is_string() || !entry.contains("signature") ||
        !entry["signature"].is_string())
      return reply.reject("updater: the manifest's entry for " + target + " needs url and signature");
    const std::string url = entry["url"].get<std::string>();
    if (!(settings_.insecure ? is_http_url(url) : is_https(url)))
      return reply.reject("updater: the package address must use HTTPS: " + url);

    auto update = std::make_shared<Update>();
    update->current_version = current_version_;
    update->version = version;
    update->date = date;
    update->body = body;
    update->raw = m;
    update->url = url;
    update->signature = entry["signature"].get<std::string>();
    std::uint32_t rid = app_->resources().add(update);
    updates_[rid] = update;
    reply.resolve(Json{{"rid", rid},
                       {"currentVersion", update->current_version},
                       {"version", version},
                       {"date", date},
                       {"body", body},
                       {"rawJson", m}});
  }

  // Finds an object by an id from the page. The table's pointers are untyped, so the map supplies
  // the type: a package's id passed as updateRid is absent from updates_ and gives null.
  template <class T>
  std::shared_ptr<T> lookup(std::map<std::uint32_t, std::weak_ptr<T>>& mine, std::uint32_t rid) {
    auto it = mine.find(rid);
    if (it == mine.end()) return nullptr;
    // Locking alone is not enough, because a running download can keep an update alive after its
    // id has left the table.
    auto p = it->second.lock();
    // Valid only while the resource table still holds this very object.
    if (!p || app_->resources().get(rid) != std::static_pointer_cast<void>(p)) {
      mine.erase(it);
      return nullptr;
    }
    return p;
  }

  // ---- download
  void download(fw::Invocation& inv) {
    if (!settings_error_.empty()) return inv.reply->reject(settings_error_);
    // Without a key nothing could be verified, so nothing is downloaded.
    if (settings_.pubkey.empty()) return inv.reply->reject("updater: no public key configured");
    auto rid = arg_id(inv.args, "rid");
    if (!rid) return inv.reply->reject("updater: download: " + rid.error());
    auto update = lookup(updates_, *rid);
    if (!update) return inv.reply->reject("updater: unknown update resource id " + std::to_string(*rid));
    if (!inv.args.contains("onEvent")) return inv.reply->reject("updater: download: missing argument `onEvent`");
    auto channel = app_->channel(inv.webview_label, inv.args["onEvent"]);
    if (!channel) return inv.reply->reject("updater: download: `onEvent` is not a channel");

    // From here the Download owns the channel, so even the return for an invalid address ends it.
    auto d = std::make_unique<Download>();
    d->state = state_;
    d->app = app_;
    d->update = update;
    d->channel = std::move(channel);
    d->reply = inv.reply;
    d->pubkey = settings_.pubkey;
    d->insecure = settings_.insecure;
    d->keep = [this](std::uint32_t id, std::shared_ptr<Package> p) { packages_[id] = p; };
    d->message = soup_message_new(SOUP_METHOD_GET, update->url.c_str());
    if (!d->message) return inv.reply->reject("updater: invalid package address: " + update->url);
    tls::add_extra_authority(d->message);
    // Read out first, because the evaluation order of call arguments is not fixed: d.release()
    // could empty d before d->message was read.
    SoupMessage* msg = d->message;
    soup_session_send_async(state_->session, msg, G_PRIORITY_DEFAULT, nullptr, &UpdaterPlugin::on_sent, d.release());
  }

  static void on_sent(GObject* src, GAsyncResult* res, gpointer data) {
    std::unique_ptr<Download> d(static_cast<Download*>(data));
    GError* err = nullptr;
    d->stream = soup_session_send_finish(SOUP_SESSION(src), res, &err);
    if (d->state.expired()) return g_clear_error(&err);
    if (!d->stream) {
      std::string m = err ? err->message : "request failed";
      g_clear_error(&err);
      return d->reply->reject("updater: download failed: " + m);
    }
    const guint status = soup_message_get_status(d->message);
    if (!final_uri_ok(d->message, d->insecure))
      return d->reply->reject("updater: the package address redirected to a non-HTTPS address");
    if (status < 200 || status > 299)
      return d->reply->reject("updater: the package address answered status " + std::to_string(status));
    SoupMessageHeaders* h = soup_message_get_response_headers(d->message);
    Json length = nullptr;
    // A chunked answer declares no length, and the page then gets null. The number is information
    // only; the size limit is enforced on the bytes that arrive.
    if (soup_message_headers_get_encoding(h) == SOUP_ENCODING_CONTENT_LENGTH)
      length = static_cast<std::int64_t>(soup_message_headers_get_content_length(h));
    d->channel->send(Json{{"event", "Started"}, {"data", {{"contentLength", length}}}});
    // Hands ownership to the pending read; without release() the Download would be destroyed on
    // return while the read still pointed to it.
    read_next(d.release());
  }

  // Starts one read. on_read calls this again until the stream ends, so reads do not overlap and
  // chunks are appended in order.
  static void read_next(Download* d) {
    g_input_stream_read_bytes_async(d->stream, kChunkSize, G_PRIORITY_DEFAULT, nullptr, &UpdaterPlugin::on_read, d);
  }

  static void on_read(GObject* src, GAsyncResult* res, gpointer data) {
    std::unique_ptr<Download> d(static_cast<Download*>(data));
    GError* err = nullptr;
    GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(src), res, &err);
    if (d->state.expired()) {
      if (chunk) g_bytes_unref(chunk);
      return g_clear_error(&err);
    }
    if (!chunk) {
      std::string m = err ? err->message : "read failed";
      g_clear_error(&err);
      return d->reply->reject("updater: download failed: " + m);
    }
    gsize n = 0;
    const auto* p = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk, &n));
    if (n > 0) {
      // Tested before the chunk is added, so the buffer never holds more than kMaxPackage; a
      // package of exactly 1 GiB still passes.
      if (d->bytes.size() + n > kMaxPackage) {
        g_bytes_unref(chunk);
        return d->reply->reject("updater: the package is too large");
      }
      d->bytes.insert(d->bytes.end(), p, p + n);
      g_bytes_unref(chunk);
      d->channel->send(Json{{"event", "Progress"}, {"data", {{"chunkLength", n}}}});
      return read_next(d.release());
    }
    g_bytes_unref(chunk);
    g_input_stream_close_async(d->stream, G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
    // Says that the bytes have arrived, not that they are valid: the signature check follows and
    // can still reject the call.
    d->channel->send(Json{{"event", "Finished"}});

    // The signature comes from the manifest but the key from the configuration, so a manifest
    // cannot vouch for its own package. The check takes the whole package at once, which is why
    // the chunks are collected in memory.
    auto verified = uc::verify_minisign(d->pubkey, d->update->signature, d->bytes);
    if (!verified) return d->reply->reject("updater: " + verified.error());
    auto pkg = std::make_shared<Package>();
    pkg->bytes = std::move(d->bytes);
    pkg->update = d->update;
    // The package gets its id only now, so install cannot be handed one that failed verification.
    std::uint32_t id = d->app->resources().add(pkg);
    d->keep(id, pkg);
    d->reply->resolve(id);
  }

  // ---- install
  void install(fw::Invocation& inv) {
    auto urid = arg_id(inv.args, "updateRid");
    if (!urid) return inv.reply->reject("updater: install: " + urid.error());
    auto brid = arg_id(inv.args, "bytesRid");
    if (!brid) return inv.reply->reject("updater: install: " + brid.error());
    auto update = lookup(updates_, *urid);
    if (!update) return inv.reply->reject("updater: unknown update resource id " + std::to_string(*urid));
    auto pkg = lookup(packages_, *brid);
    if (!pkg) return inv.reply->reject("updater: unknown package resource id " + std::to_string(*brid));
    // Compares objects, not versions. Two checks of one manifest make two updates, and a package
    // downloaded for the first is refused with the id of the second.
    if (pkg->update.lock() != update)
      return inv.reply->reject("updater: the package was not downloaded for this update");

    if (app_->paths().local_data.empty()) return inv.reply->reject("updater: no local data folder for the package");
    const std::string dir = package_folder(app_->paths().local_data);
    if (auto why = prepare_package_folder(dir); !why.empty()) return inv.reply->reject("updater: " + why);
    std::string file = dir + "/" + kPackagePrefix + "XXXXXX";
    // Replaces the six X in place, so file holds the real name afterwards. Mode 0700 includes the
    // execute permission that starting the package needs.
    int fd = g_mkstemp_full(file.data(), O_RDWR | O_CLOEXEC, 0700);
    if (fd < 0) return inv.reply->reject("updater: cannot create the package file: " + std::string(std::strerror(errno)));
    std::size_t done = 0;
    // write may store less than asked, so done advances by what was taken; a call interrupted by a
    // signal is repeated.
    while (done < pkg->bytes.size()) {
      ssize_t n = ::write(fd, pkg->bytes.data() + done, pkg->bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        std::string m = std::strerror(errno);
        ::close(fd);
        g_unlink(file.c_str());
        return inv.reply->reject("updater: cannot write the package: " + m);
      }
      done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
      g_unlink(file.c_str());
      return inv.reply->reject("updater: cannot write the package");
    }
    // No descriptor open for writing may remain, or the kernel refuses to run the file.
    int held = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // The lock must be in place before the installer starts, or remove_old_packages could take the
    // running file for a leftover.
    if (held < 0 || ::flock(held, LOCK_SH) != 0) {
      if (held >= 0) ::close(held);
      g_unlink(file.c_str());
      return inv.reply->reject("updater: cannot hold the package");
    }
    // An update package on this platform is a program: its "open" action is running it.
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    g_subprocess_launcher_set_cwd(launcher, dir.c_str());
    // The launcher now owns held and gives the child a duplicate as descriptor 3. The lock belongs
    // to the open file description both share, so closing our copy does not release it while the
    // child keeps its own.
    g_subprocess_launcher_take_fd(launcher, held, kInstallerLockFd);
    GError* err = nullptr;
    const gchar* argv[] = {file.c_str(), nullptr};
    GSubprocess* child = g_subprocess_launcher_spawnv(launcher, argv, &err);
    g_object_unref(launcher);  // closes our copy of the held descriptor
    if (!child) {
      std::string m = err ? err->message : "?";
      g_clear_error(&err);
      g_unlink(file.c_str());
      return inv.reply->reject("updater: cannot start the installer: " + m);
    }
    // Drops only our handle. The installer goes on running from its file, so this path does not
    // unlink it.
    g_object_unref(child);
    inv.reply->resolve(nullptr);
    app_->exit(0);
  }

  fw::AppHandle* app_ = nullptr;
  std::shared_ptr<State> state_;
  Settings settings_;
  std::string settings_error_;
  std::string current_version_;
  // The ids handed out, by type. Closing a resource can free its object although the id stays here
  // until the next lookup.
  std::map<std::uint32_t, std::weak_ptr<Update>> updates_;
  std::map<std::uint32_t, std::weak_ptr<Package>> packages_;
};

}  // namespace

fw::PluginPtr make_updater_plugin() { return std::make_unique<UpdaterPlugin>(); }

}  // namespace vantrel::plugins
