// vantrel-sim: the sandbox broker for development, tests and a first run.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <glib-unix.h>
#include <glib.h>

#include "app/sim_app.hpp"
#include "identity/accounts.hpp"
#include "sim/build_settings.hpp"

namespace {

const char* roleName(int role) {
  switch (role) {
    case 1: return "USER";
    case 2: return "USER_FAST_TRADE";
    case 3: return "USER_FAST_TRADE_VIP";
    case 4: return "USER_INTERNAL";
  }
  return "?";
}

void printDemoUsers() {
  std::printf("Demo users of the sandbox broker (username / password / trading PIN):\n");
  for (const auto& u : sim::identity::demoUsers()) {
    std::string role = roleName(u.role);
    for (const auto& p : u.privilege) role += ", " + p;
    if (u.role == sim::identity::kUserFastTradeVip) role += ", premium research";
    std::printf("  %-6s %-10s %s  %-18s %s (%s)\n", u.username.c_str(), u.password.c_str(), u.pin.c_str(),
                u.name.c_str(), u.accountNumber.c_str(), role.c_str());
  }
}

void usage() {
  std::fprintf(stderr,
               "usage: vantrel-sim [--port N] [--host ADDR] [--seed N] [--static DIR] [--data DIR]\n"
               "                   [--market-interval MS] [--market-status 0-7] [--start-time ISO]\n"
               "                   [--print-demo-users] [--quiet]\n");
}

// Accepts decimal digits alone: empty text, a sign, a space or any other character fails. `out` is
// written only on success, so a failed call leaves the caller's value as it was.
bool parseUnsigned(std::string_view text, unsigned long long max, unsigned long long& out) {
  if (text.empty()) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // Tested by division before `v` grows, because with a `max` of ~0ULL the product itself could
    // wrap around. For a port, "65536" reaches v = 6553 with the digit 6 left; (65535 - 6) / 10 is
    // 6552, so it is refused, while "65535" gives 6553 and passes.
    if (v > (max - static_cast<unsigned>(c - '0')) / 10) return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  out = v;
  return true;
}

// GLib runs this from the main loop rather than inside the signal handler, so quitting the loop
// here is allowed.
gboolean onSignal(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  sim::SimOptions options;
  options.passphrase = sim::build::kPassphrase;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Moves `i` on to the option's value, so the loop's own increment then steps past it. Returns
    // null when the option is the last argument.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    unsigned long long n = 0;
    if (arg == "--port") {
      const char* v = value();
      if (!v || !parseUnsigned(v, 65535, n)) return usage(), 2;
      options.port = static_cast<unsigned>(n);
    } else if (arg == "--host") {
      const char* v = value();
      if (!v) return usage(), 2;
      options.host = v;
    } else if (arg == "--seed") {
      const char* v = value();
      if (!v || !parseUnsigned(v, ~0ULL, n)) return usage(), 2;
      options.seed = n;
    } else if (arg == "--static") {
      const char* v = value();
      if (!v) return usage(), 2;
      options.staticDir = v;
    } else if (arg == "--data") {
      const char* v = value();
      if (!v) return usage(), 2;
      options.dataDir = v;
    } else if (arg == "--market-interval") {
      const char* v = value();
      // 0 is accepted and 1 to 9 are refused, so the smallest interval other than 0 is 10 ms.
      if (!v || !parseUnsigned(v, 60000, n) || (n != 0 && n < 10)) return usage(), 2;
      options.marketIntervalMs = static_cast<unsigned>(n);
    } else if (arg == "--market-status") {
      const char* v = value();
      if (!v || !parseUnsigned(v, 7, n)) return usage(), 2;
      options.marketStatus = static_cast<int>(n);
    } else if (arg == "--start-time") {
      const auto t = sim::parseWallTime(value());
      if (!t) return usage(), 2;
      options.startTime = *t;
    } else if (arg == "--print-demo-users") {
      printDemoUsers();
      // Leaves at once: later arguments are not read, and neither the folder checks nor the server
      // start.
      return 0;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else {
      usage();
      return 2;
    }
  }
  // With an error code `is_directory` reports failure as false instead of throwing, so an
  // unreadable path ends in the same message as a missing one.
  std::error_code ec;
  if (!options.staticDir.empty() && !std::filesystem::is_directory(options.staticDir, ec)) {
    std::fprintf(stderr, "vantrel-sim: no such folder for --static: %s\n", options.staticDir.c_str());
    return 2;
  }
  if (!options.dataDir.empty() && !std::filesystem::is_directory(options.dataDir, ec)) {
    std::fprintf(stderr, "vantrel-sim: no such folder for --data: %s\n", options.dataDir.c_str());
    return 2;
  }
  if (options.passphrase.empty())
    std::fprintf(stderr, "vantrel-sim: built without a sign-in passphrase; every sign-in will be refused\n");

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  int rc = 0;
  {
    // The inner scope destroys the app before the loop is released below. A failed listen
    // therefore sets `rc` instead of returning, which keeps that order on both paths.
    sim::SimApp app(options);
    auto listening = app.listen();
    if (auto* err = std::get_if<std::string>(&listening)) {
      std::fprintf(stderr, "vantrel-sim: %s\n", err->c_str());
      rc = 1;
    } else {
      std::printf("vantrel-sim listening on %s\n", app.baseUrl().c_str());
      // Output to a pipe is held back in blocks, so without the flush a program waiting for this
      // line could wait for as long as the server runs.
      std::fflush(stdout);
      g_unix_signal_add(SIGINT, onSignal, loop);
      g_unix_signal_add(SIGTERM, onSignal, loop);
      g_main_loop_run(loop);
    }
  }
  g_main_loop_unref(loop);
  return rc;
}
