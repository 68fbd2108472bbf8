// The guard itself: a first instance listening on the main loop, later launches handing
// over from another thread (as another process would), callers that stall or misbehave,
// and folders the guard must refuse.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <vantrel/plugins/single_instance.hpp>
#include <vantrel/plugins/testing/test_app.hpp>

namespace {

using namespace vantrel;
namespace ts = vantrel::test_support;
namespace si = vantrel::plugins::single_instance;
namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

struct Received {
  int calls = 0;
  std::vector<std::string> args;
  std::string folder;
};

struct Instance {
  ts::TestApp app;
  fw::PluginPtr plugin;
  std::vector<std::string> reports;
  Received received;

  Instance(const std::string& root, std::vector<std::string> folders, std::chrono::milliseconds limit = 60s)
      : app(root) {
    si::Options options;
    options.folders = std::move(folders);
    options.exchange_limit = limit;
    options.report = [this](const std::string& line) { reports.push_back(line); };
    plugin = plugins::make_single_instance_plugin(
        [this](fw::AppHandle&, std::vector<std::string> args, std::string folder) {
          ++received.calls;
          received.args = std::move(args);
          received.folder = std::move(folder);
        },
        std::move(options));
  }
  std::string all_reports() const {
    std::string out;
    for (const auto& r : reports) out += r + "\n";
    return out;
  }
};

// Sets up an instance on another thread while this one runs the main loop, so that the
// first instance can answer; true once the later one has finished its set-up.
bool launch_later(Instance& later) {
  std::atomic<bool> done{false};
  std::thread t([&] {
    later.plugin->setup(later.app);
    done = true;
  });
  bool ok = ts::run_until([&] { return done.load(); });
  t.join();
  return ok;
}

// A caller that connects and then does only what the test makes it do.
struct RawCaller {
  int fd = -1;
  explicit RawCaller(const std::string& path) {
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~RawCaller() {
    if (fd >= 0) ::close(fd);
  }
  // Whether the first instance has closed its end (everything it sent read and dropped).
  bool closed_by_peer() {
    char buf[64];
    for (;;) {
      ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) continue;
      return n == 0;
    }
  }
  void send(const void* p, std::size_t n) { ASSERT_EQ(::send(fd, p, n, MSG_NOSIGNAL), static_cast<ssize_t>(n)); }
};

class Guard : public ::testing::Test {
 protected:
  std::string folder(const std::string& name) { return dir.path + "/" + name; }
  std::string socket_in(const std::string& f) { return f + "/id.co.vantrel-sic"; }
  ts::TempDir dir;
};

TEST_F(Guard, ALaterLaunchHandsOverAndEnds) {
  const std::string run = folder("run");
  Instance first(dir.path, {run});
  ASSERT_EQ(first.plugin->setup(first.app), std::nullopt);
  EXPECT_FALSE(first.app.exit_code.has_value());
  EXPECT_TRUE(first.reports.empty()) << first.all_reports();

  Instance later(dir.path, {run});
  ASSERT_TRUE(launch_later(later));
  EXPECT_EQ(later.app.exit_code, 0);
  ASSERT_TRUE(ts::run_until([&] { return first.received.calls == 1; }));
  EXPECT_EQ(first.received.args, si::own_arguments());
  EXPECT_EQ(first.received.folder, si::current_working_folder());
  EXPECT_TRUE(later.reports.empty()) << later.all_reports();
}

TEST_F(Guard, AStalledCallerDoesNotHoldUpTheLoopOrALaterLaunch) {
  const std::string run = folder("run");
  Instance first(dir.path, {run});
  ASSERT_EQ(first.plugin->setup(first.app), std::nullopt);

  RawCaller stalled(socket_in(run));
  ASSERT_GE(stalled.fd, 0);
  bool fired = false;
  g_timeout_add(1, [](gpointer flag) { *static_cast<bool*>(flag) = true; return G_SOURCE_REMOVE; }, &fired);
  ASSERT_TRUE(ts::run_until([&] { return fired; }));
  EXPECT_FALSE(stalled.closed_by_peer()) << "the loop ran only once the stalled caller was dropped";

  Instance later(dir.path, {run});
  ASSERT_TRUE(launch_later(later));
  EXPECT_EQ(later.app.exit_code, 0);
  ASSERT_TRUE(ts::run_until([&] { return first.received.calls == 1; }));
  EXPECT_FALSE(stalled.closed_by_peer()) << "the later launch was answered only after the stalled caller";
}

TEST_F(Guard, CallersThatStallOrMisbehaveAreDroppedWithoutACall) {
  const std::string run = folder("run");
  Instance first(dir.path, {run}, 50ms);
  ASSERT_EQ(first.plugin->setup(first.app), std::nullopt);
  struct Case {
    const char* name;
    std::vector<std::uint32_t> header;
    std::string text;
  } cases[] = {
      {"sends nothing", {}, ""},
      {"another tag", {1543, 2}, "/w"},
      {"more than 1 MiB announced", {si::kHandoverTag, (1u << 20) + 1}, ""},
      {"less text than announced", {si::kHandoverTag, 10}, "/w"},
  };
  for (const auto& c : cases) {
    RawCaller caller(socket_in(run));
    ASSERT_GE(caller.fd, 0) << c.name;
    if (!c.header.empty()) caller.send(c.header.data(), c.header.size() * sizeof(std::uint32_t));
    if (!c.text.empty()) caller.send(c.text.data(), c.text.size());
    EXPECT_TRUE(ts::run_until([&] { return caller.closed_by_peer(); })) << c.name;
  }
  EXPECT_EQ(first.received.calls, 0);
  // The guard still answers afterwards.
  Instance later(dir.path, {run});
  ASSERT_TRUE(launch_later(later));
  EXPECT_EQ(later.app.exit_code, 0);
}

TEST_F(Guard, AnUnusableFolderIsNamedAndTheNextOneServes) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> spoil;
    const char* reason;
  } cases[] = {
      {"group-writable", [](const std::string& f) { stdfs::create_directory(f); ::chmod(f.c_str(), 0770); },
       "other users may write to it"},
      {"a file", [](const std::string& f) { std::ofstream(f) << "x"; }, "it is not a folder"},
      {"lock is a folder",
       [](const std::string& f) {
         stdfs::create_directories(f + "/id.co.vantrel-sim");
         ::chmod(f.c_str(), 0700);
       },
       "cannot open the lock"},
      {"socket path is taken by a folder",
       [](const std::string& f) {
         stdfs::create_directories(f + "/id.co.vantrel-sic/x");
         ::chmod(f.c_str(), 0700);
       },
       "cannot listen on"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string bad = folder("bad" + std::to_string(n));
    const std::string own = folder("own" + std::to_string(n++));
    c.spoil(bad);
    {
      Instance first(dir.path, {bad, own});
      ASSERT_EQ(first.plugin->setup(first.app), std::nullopt) << c.name;
      ASSERT_EQ(first.reports.size(), 1u) << c.name << "\n" << first.all_reports();
      EXPECT_NE(first.reports[0].find(bad), std::string::npos) << first.reports[0];
      EXPECT_NE(first.reports[0].find(c.reason), std::string::npos) << first.reports[0];
      struct stat st{};
      ASSERT_EQ(::stat(own.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u) << c.name;

      Instance later(dir.path, {bad, own});
      ASSERT_TRUE(launch_later(later)) << c.name;
      EXPECT_EQ(later.app.exit_code, 0) << c.name << "\n" << later.all_reports();
      EXPECT_TRUE(ts::run_until([&] { return first.received.calls == 1; })) << c.name;
    }
  }
}

TEST_F(Guard, WithoutAnyUsableFolderItSaysSoAndStarts) {
  const std::string bad = folder("bad");
  stdfs::create_directory(bad);
  ::chmod(bad.c_str(), 0777);
  Instance first(dir.path, {bad});
  ASSERT_EQ(first.plugin->setup(first.app), std::nullopt);
  EXPECT_FALSE(first.app.exit_code.has_value());
  ASSERT_EQ(first.reports.size(), 2u) << first.all_reports();
  EXPECT_NE(first.reports[1].find("running without the guard"), std::string::npos) << first.reports[1];
}

TEST_F(Guard, PrivateFolderRules) {
  EXPECT_EQ(si::prepare_private_folder(folder("a/b/c")), "");
  struct stat st{};
  ASSERT_EQ(::stat(folder("a/b/c").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  stdfs::create_directory(folder("world"));
  ::chmod(folder("world").c_str(), 0703);
  EXPECT_EQ(si::prepare_private_folder(folder("world")), "other users may write to it");
  stdfs::create_directory(folder("readable"));
  ::chmod(folder("readable").c_str(), 0755);
  EXPECT_EQ(si::prepare_private_folder(folder("readable")), "");
  EXPECT_EQ(si::prepare_private_folder("relative/run"), "not an absolute folder");
  EXPECT_EQ(si::prepare_private_folder(""), "not an absolute folder");

  stdfs::create_directory(folder("theirs"));
  ::chmod(folder("theirs").c_str(), 0700);
  if (::chown(folder("theirs").c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot give a folder to another user here";
  EXPECT_EQ(si::prepare_private_folder(folder("theirs")), "it belongs to another user (uid 65534)");
}

}  // namespace
