// Linux form of the single-instance guard: a per-user lock file (held with flock, so a
// dead process never leaves it locked) and a local socket the first instance listens on.
// Names: identifier + "-sim" (lock), "-sic" (socket); the first instance greets each
// caller with identifier + "-siw" so a later launch knows it reached the real thing.

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <vantrel/context/app_context.hpp>
#include <vantrel/context/app_names.hpp>
#include <vantrel/plugins/single_instance.hpp>

namespace vantrel::plugins {

namespace {

constexpr std::uint32_t kMaxMessage = 1u << 20;

void set_timeout(int fd, int seconds) {
  timeval tv{seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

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

sockaddr_un socket_address(const std::string& path, bool& ok) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ok = path.size() < sizeof addr.sun_path;
  if (ok) std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

// The folder for the lock and the socket: the user's runtime folder (GLib falls back to
// the user's cache folder). Refused unless it is ours and closed to others.
std::string private_folder() {
  std::string dir = g_get_user_runtime_dir();
  if (dir.empty()) return {};
  g_mkdir_with_parents(dir.c_str(), 0700);
  struct stat st{};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return {};
  return dir;
}

class SingleInstancePlugin final : public fw::Plugin {
 public:
  explicit SingleInstancePlugin(SecondInstanceCallback cb) : callback_(std::move(cb)) {}
  ~SingleInstancePlugin() override {
    if (watch_) g_source_remove(watch_);
    if (listen_fd_ >= 0) {
      ::close(listen_fd_);
      ::unlink(socket_path_.c_str());
    }
    if (lock_fd_ >= 0) ::close(lock_fd_);
  }

  std::string name() const override { return "single-instance"; }

  std::optional<std::string> setup(fw::AppHandle& app) override {
    app_ = &app;
    auto names = context::single_instance_names(app.context().config.identifier);
    greeting_ = names.window_name;
    std::string dir = private_folder();
    if (dir.empty()) return std::nullopt;  // no private folder: run without the guard
    socket_path_ = dir + "/" + names.window_class;
    std::string lock_path = dir + "/" + names.mutex;
    int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::nullopt;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock_fd_ = fd;
      listen();
      return std::nullopt;
    }
    ::close(fd);
    if (hand_over()) app.exit(0);
    // Nobody answered: go on as an independent instance.
    return std::nullopt;
  }

  void invoke(fw::Invocation inv) override {
    inv.reply->reject("plugin:single-instance|" + inv.command + " is not a command");
  }

 private:
  void listen() {
    ::unlink(socket_path_.c_str());  // a socket left by a process that died
    bool ok = false;
    auto addr = socket_address(socket_path_, ok);
    if (!ok) return;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    mode_t old = ::umask(0077);
    int rc = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (rc != 0 || ::listen(fd, 8) != 0) {
      ::close(fd);
      return;
    }
    listen_fd_ = fd;
    watch_ = g_unix_fd_add(fd, G_IO_IN, &SingleInstancePlugin::on_incoming, this);
  }

  static gboolean on_incoming(gint fd, GIOCondition, gpointer self) {
    int conn = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn >= 0) {
      static_cast<SingleInstancePlugin*>(self)->serve(conn);
      ::close(conn);
    }
    return G_SOURCE_CONTINUE;
  }

  void serve(int conn) {
    if (!same_user(conn)) return;
    set_timeout(conn, 2);
    std::string hello = greeting_ + "\n";
    if (!write_all(conn, hello.data(), hello.size())) return;
    std::uint32_t header[2] = {0, 0};
    if (!read_all(conn, header, sizeof header)) return;
    if (header[0] != single_instance::kHandoverTag || header[1] > kMaxMessage) return;
    std::string data(header[1], '\0');
    if (header[1] > 0 && !read_all(conn, data.data(), data.size())) return;
    auto h = single_instance::decode_handover(data);
    if (callback_ && app_) callback_(*app_, std::move(h.args), std::move(h.working_folder));
    // The later launch waits for this before it ends, like a synchronous send.
    char ack = 1;
    write_all(conn, &ack, 1);
  }

  bool hand_over() {
    bool ok = false;
    auto addr = socket_address(socket_path_, ok);
    if (!ok) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool done = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && same_user(fd)) {
      set_timeout(fd, 5);
      std::string expected = greeting_ + "\n";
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

  SecondInstanceCallback callback_;
  fw::AppHandle* app_ = nullptr;
  std::string greeting_;
  std::string socket_path_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  guint watch_ = 0;
};

}  // namespace

fw::PluginPtr make_single_instance_plugin(SecondInstanceCallback callback) {
  return std::make_unique<SingleInstancePlugin>(std::move(callback));
}

}  // namespace vantrel::plugins
