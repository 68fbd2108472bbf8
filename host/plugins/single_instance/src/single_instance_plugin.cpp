// Linux form of the single-instance guard: a per-user lock file (held with flock, so a
// dead process never leaves it locked) and a local socket the first instance listens on.
// Names: identifier + "-sim" (lock), "-sic" (socket); the first instance greets each
// caller with identifier + "-siw" so a later launch knows it reached the real thing.
//
// The first instance answers on the main loop without ever blocking it: a caller that
// connects and then stalls only holds its own exchange, which ends at the exchange limit.

#include <fcntl.h>
#include <gio/gio.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include <vantrel/context/app_context.hpp>
#include <vantrel/context/app_names.hpp>
#include <vantrel/plugins/single_instance.hpp>

namespace vantrel::plugins {

namespace single_instance {

std::string prepare_private_folder(const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return "not an absolute folder";
  struct stat st{};
  if (::stat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT) return std::string("cannot read it: ") + std::strerror(errno);
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return std::string("cannot create it: ") + std::strerror(errno);
    if (::stat(folder.c_str(), &st) != 0) return std::string("cannot read it: ") + std::strerror(errno);
  }
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (st.st_uid != ::getuid()) return "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "other users may write to it";
  return {};
}

}  // namespace single_instance

namespace {

constexpr std::uint32_t kMaxMessage = 1u << 20;
constexpr int kCallerTimeoutSeconds = 5;

void set_timeout(int fd, int seconds) {
  timeval tv{seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Blocking reads and writes, used only by a later launch before it has any window.
bool write_all(int fd, const void* data, std::size_t len) {
  auto* p = static_cast<const char*>(data);
  while (len > 0) {
    ssize_t n = ::send(fd, p, len, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    len -= static_cast<std::size_t>(n);
  }
  return true;
}

bool read_all(int fd, void* data, std::size_t len) {
  auto* p = static_cast<char*>(data);
  while (len > 0) {
    ssize_t n = ::recv(fd, p, len, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    len -= static_cast<std::size_t>(n);
  }
  return true;
}

// Only a process of the same user may talk to us, and only ours to it.
bool same_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid();
}

bool socket_address(const std::string& path, sockaddr_un& addr) {
  addr = sockaddr_un{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

std::vector<std::string> default_folders(const std::string& identifier) {
  std::vector<std::string> out;
  // GLib gives the user's cache folder when the session has no runtime folder.
  if (const char* run = g_get_user_runtime_dir(); run && *run) out.emplace_back(run);
  std::string own = std::string(g_get_user_cache_dir()) + "/" + identifier + "-si";
  if (out.empty() || out.front() != own) out.push_back(std::move(own));
  return out;
}

// What the first instance shares with the exchanges still running.
struct Shared {
  SecondInstanceCallback callback;
  fw::AppHandle* app = nullptr;
  std::string greeting;  // identifier + "-siw" + "\n"
  std::chrono::milliseconds limit{2000};
  bool alive = true;
  std::set<GCancellable*> pending;
};

// One conversation with a later launch: greeting out, tag and length in, text in, one
// acknowledgement byte out. Every step is asynchronous; any failure or the deadline ends it.
struct Exchange {
  std::shared_ptr<Shared> shared;
  GSocketConnection* conn;
  GCancellable* cancel = g_cancellable_new();
  guint deadline = 0;
  std::uint32_t header[2] = {0, 0};
  std::string data;
  char ack = 1;

  Exchange(std::shared_ptr<Shared> s, GSocketConnection* c) : shared(std::move(s)), conn(G_SOCKET_CONNECTION(g_object_ref(c))) {
    shared->pending.insert(cancel);
  }
  ~Exchange() {
    if (deadline) g_source_remove(deadline);
    shared->pending.erase(cancel);
    g_io_stream_close(G_IO_STREAM(conn), nullptr, nullptr);
    g_object_unref(conn);
    g_object_unref(cancel);
  }
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  GInputStream* in() const { return g_io_stream_get_input_stream(G_IO_STREAM(conn)); }
  GOutputStream* out() const { return g_io_stream_get_output_stream(G_IO_STREAM(conn)); }

  static void start(std::shared_ptr<Shared> shared, GSocketConnection* conn) {
    auto* x = new Exchange(std::move(shared), conn);
    x->deadline = g_timeout_add(static_cast<guint>(x->shared->limit.count()), &Exchange::on_deadline, x);
    g_output_stream_write_all_async(x->out(), x->shared->greeting.data(), x->shared->greeting.size(), G_PRIORITY_DEFAULT,
                                    x->cancel, &Exchange::on_greeted, x);
  }

  static gboolean on_deadline(gpointer data) {
    auto* x = static_cast<Exchange*>(data);
    x->deadline = 0;
    g_cancellable_cancel(x->cancel);  // the pending step finishes with an error and ends it
    return G_SOURCE_REMOVE;
  }

  // Finishes a read or write of exactly `want` bytes; false ends the exchange.
  static bool finished(GObject* src, GAsyncResult* res, bool reading, gsize want) {
    gsize done = 0;
    gboolean ok = reading ? g_input_stream_read_all_finish(G_INPUT_STREAM(src), res, &done, nullptr)
                          : g_output_stream_write_all_finish(G_OUTPUT_STREAM(src), res, &done, nullptr);
    return ok && done == want;
  }

  static void on_greeted(GObject* src, GAsyncResult* res, gpointer data) {
    std::unique_ptr<Exchange> x(static_cast<Exchange*>(data));
    if (!finished(src, res, false, x->shared->greeting.size())) return;
    g_input_stream_read_all_async(x->in(), x->header, sizeof x->header, G_PRIORITY_DEFAULT, x->cancel,
                                  &Exchange::on_header, x.get());
    x.release();
  }

  static void on_header(GObject* src, GAsyncResult* res, gpointer data) {
    std::unique_ptr<Exchange> x(static_cast<Exchange*>(data));
    if (!finished(src, res, true, sizeof x->header)) return;
    if (x->header[0] != single_instance::kHandoverTag || x->header[1] > kMaxMessage) return;
    if (x->header[1] == 0) return deliver(std::move(x));
    x->data.assign(x->header[1], '\0');
    g_input_stream_read_all_async(x->in(), x->data.data(), x->data.size(), G_PRIORITY_DEFAULT, x->cancel,
                                  &Exchange::on_text, x.get());
    x.release();
  }

  static void on_text(GObject* src, GAsyncResult* res, gpointer data) {
    std::unique_ptr<Exchange> x(static_cast<Exchange*>(data));
    if (!finished(src, res, true, x->data.size())) return;
    deliver(std::move(x));
  }

  static void deliver(std::unique_ptr<Exchange> x) {
    auto h = single_instance::decode_handover(x->data);
    const auto& s = *x->shared;
    if (s.alive && s.callback && s.app) s.callback(*s.app, std::move(h.args), std::move(h.working_folder));
    // The later launch waits for this before it ends, like a synchronous send.
    g_output_stream_write_all_async(x->out(), &x->ack, 1, G_PRIORITY_DEFAULT, x->cancel, &Exchange::on_acked, x.get());
    x.release();
  }

  static void on_acked(GObject* src, GAsyncResult* res, gpointer data) {
    std::unique_ptr<Exchange> x(static_cast<Exchange*>(data));
    finished(src, res, false, 1);
  }
};

class SingleInstancePlugin final : public fw::Plugin {
 public:
  SingleInstancePlugin(SecondInstanceCallback cb, single_instance::Options options)
      : options_(std::move(options)), shared_(std::make_shared<Shared>()) {
    shared_->callback = std::move(cb);
    shared_->limit = options_.exchange_limit;
    if (!options_.report) options_.report = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  }
  ~SingleInstancePlugin() override {
    shared_->alive = false;
    for (GCancellable* c : shared_->pending) g_cancellable_cancel(c);
    if (service_) {
      g_socket_service_stop(service_);
      g_socket_listener_close(G_SOCKET_LISTENER(service_));
      g_object_unref(service_);
      ::unlink(socket_path_.c_str());
    }
    if (lock_fd_ >= 0) ::close(lock_fd_);
  }

  std::string name() const override { return "single-instance"; }

  std::optional<std::string> setup(fw::AppHandle& app) override {
    shared_->app = &app;
    const std::string& id = app.context().config.identifier;
    auto names = context::single_instance_names(id);
    shared_->greeting = names.window_name + "\n";
    auto folders = options_.folders.empty() ? default_folders(id) : options_.folders;
    for (const auto& dir : folders) {
      const std::string socket_path = dir + "/" + names.window_class;
      const std::string lock_path = dir + "/" + names.mutex;
      std::string why = single_instance::prepare_private_folder(dir);
      sockaddr_un addr{};
      if (why.empty() && !socket_address(socket_path, addr)) why = "the socket's path would be too long";
      if (!why.empty()) {
        say("cannot keep the lock and socket in " + dir + ": " + why);
        continue;
      }
      int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd < 0) {
        say("cannot open the lock " + lock_path + ": " + std::strerror(errno));
        continue;
      }
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        why = listen(socket_path, addr);
        if (why.empty()) {
          lock_fd_ = fd;
          socket_path_ = socket_path;
          return std::nullopt;
        }
        // Let go of the lock too: a later launch must find the folder where we listen.
        ::close(fd);
        say("cannot listen on " + socket_path + ": " + why);
        continue;
      }
      const int lock_errno = errno;
      ::close(fd);
      if (lock_errno != EWOULDBLOCK) {
        say("cannot lock " + lock_path + ": " + std::strerror(lock_errno));
        continue;
      }
      if (hand_over(addr)) {
        app.exit(0);
        return std::nullopt;
      }
      say("the running instance did not answer on " + socket_path + "; starting as an instance of its own");
      return std::nullopt;
    }
    say("no folder could hold the lock and socket; running without the guard, so a later launch starts another instance");
    return std::nullopt;
  }

  void invoke(fw::Invocation inv) override {
    inv.reply->reject("plugin:single-instance|" + inv.command + " is not a command");
  }

 private:
  void say(const std::string& why) { options_.report("single instance: " + why); }

  // "" once the service accepts callers, else why not.
  std::string listen(const std::string& path, const sockaddr_un& addr) {
    ::unlink(path.c_str());  // a socket left by a process that died
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::strerror(errno);
    mode_t old = ::umask(0077);
    int rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (rc != 0 || ::listen(fd, 8) != 0) {
      std::string why = std::strerror(errno);
      ::close(fd);
      return why;
    }
    GError* err = nullptr;
    GSocket* sock = g_socket_new_from_fd(fd, &err);
    if (!sock) {
      std::string why = err ? err->message : "cannot watch the socket";
      g_clear_error(&err);
      ::close(fd);
      ::unlink(path.c_str());
      return why;
    }
    GSocketService* service = g_socket_service_new();
    if (!g_socket_listener_add_socket(G_SOCKET_LISTENER(service), sock, nullptr, &err)) {
      std::string why = err ? err->message : "cannot watch the socket";
      g_clear_error(&err);
      g_object_unref(sock);  // closes fd
      g_object_unref(service);
      ::unlink(path.c_str());
      return why;
    }
    g_object_unref(sock);
    g_signal_connect(service, "incoming", G_CALLBACK(&SingleInstancePlugin::on_incoming), this);
    g_socket_service_start(service);
    service_ = service;
    return {};
  }

  static gboolean on_incoming(GSocketService*, GSocketConnection* conn, GObject*, gpointer self) {
    auto* plugin = static_cast<SingleInstancePlugin*>(self);
    // A caller of another user is dropped: the connection closes when the service lets go of it.
    if (same_user(g_socket_get_fd(g_socket_connection_get_socket(conn)))) Exchange::start(plugin->shared_, conn);
    return TRUE;
  }

  bool hand_over(const sockaddr_un& addr) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool done = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 && same_user(fd)) {
      set_timeout(fd, kCallerTimeoutSeconds);
      const std::string& expected = shared_->greeting;
      std::string got(expected.size(), '\0');
      if (read_all(fd, got.data(), got.size()) && got == expected) {
        std::string text = single_instance::encode_handover(single_instance::current_working_folder(),
                                                            single_instance::own_arguments());
        std::uint32_t header[2] = {single_instance::kHandoverTag, static_cast<std::uint32_t>(text.size())};
        char ack = 0;
        done = text.size() <= kMaxMessage && write_all(fd, header, sizeof header) &&
               write_all(fd, text.data(), text.size()) && read_all(fd, &ack, 1) && ack == 1;
      }
    }
    ::close(fd);
    return done;
  }

  single_instance::Options options_;
  std::shared_ptr<Shared> shared_;
  std::string socket_path_;
  int lock_fd_ = -1;
  GSocketService* service_ = nullptr;
};

}  // namespace

fw::PluginPtr make_single_instance_plugin(SecondInstanceCallback callback) {
  return make_single_instance_plugin(std::move(callback), {});
}

fw::PluginPtr make_single_instance_plugin(SecondInstanceCallback callback, single_instance::Options options) {
  return std::make_unique<SingleInstancePlugin>(std::move(callback), std::move(options));
}

}  // namespace vantrel::plugins
