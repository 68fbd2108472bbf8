// Starts one program and watches it from outside, as the desktop sees it: the time from the
// start of the process until its window first shows page content (pixels read back from the X
// server after each damage report), then the resident memory of the program and its WebKit
// helper processes once the page has shown. Prints one line:
//   map_ms=<n> paint_ms=<n> rss_kb=<n> pss_kb=<n> procs=<n>
// usage: probe <timeout-ms> <settle-ms> <program> [args...]
// BENCH_PROBE_TRACE=1 in the probe's environment prints each look at a window on stderr.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point g_start;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }  // a window may vanish between calls

std::optional<long> window_pid(Display* dpy, Window w, Atom net_wm_pid) {
  Atom type;
  int format;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) != Success)
    return std::nullopt;
  std::optional<long> pid;
  if (data && n == 1 && format == 32) pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

// The program's viewable top-level windows (the window manager may reparent them into
// frames, so two levels are searched). The toolkit's hidden leader window is never viewable.
// The page may open in a later window than the first (a start-up window handing over to
// another), so every one is watched.
void find_windows(Display* dpy, Window parent, long pid, Atom net_wm_pid, int depth, std::set<Window>& out) {
  Window root_ret, parent_ret, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(dpy, parent, &root_ret, &parent_ret, &children, &n)) return;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
    if (window_pid(dpy, children[i], net_wm_pid) == pid && a.width > 100 && a.height > 100) out.insert(children[i]);
    else if (depth > 0) find_windows(dpy, children[i], pid, net_wm_pid, depth - 1, out);
  }
  if (children) XFree(children);
}

// "Content" is more than a background: enough distinct colours on a sampling grid that text or
// drawings must be on screen. A blank window (toolkit or web view background) has one or two.
constexpr std::size_t kContentColours = 24;

enum class Look { gone, blank, content };

Look look_at(Display* dpy, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable) return Look::gone;
  XImage* img = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                          ZPixmap);
  if (!img) return Look::gone;
  std::unordered_set<unsigned long> colours;
  for (int y = 0; y < a.height && colours.size() < kContentColours; y += 3) {
    for (int x = 0; x < a.width && colours.size() < kContentColours; x += 3) colours.insert(XGetPixel(img, x, y));
  }
  XDestroyImage(img);
  if (std::getenv("BENCH_PROBE_TRACE")) std::fprintf(stderr, "%8.1f ms  window 0x%lx %dx%d colours %zu\n", ms_since(g_start), w, a.width, a.height,
                 colours.size());
  return colours.size() >= kContentColours ? Look::content : Look::blank;
}

struct ProcInfo {
  long ppid = 0;
  std::string comm;
};

std::optional<ProcInfo> proc_info(long pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  if (!f) return std::nullopt;
  ProcInfo info;
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("Name:", 0) == 0) {
      info.comm = line.substr(5);
      info.comm.erase(0, info.comm.find_first_not_of(" \t"));
    } else if (line.rfind("PPid:", 0) == 0) {
      info.ppid = std::strtol(line.c_str() + 5, nullptr, 10);
    }
  }
  return info;
}

std::vector<long> all_pids() {
  std::vector<long> out;
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      char* end = nullptr;
      long pid = std::strtol(e->d_name, &end, 10);
      if (end && *end == '\0' && pid > 0) out.push_back(pid);
    }
    closedir(d);
  }
  return out;
}

// Every process below `root` (the WebKit helpers may sit under a sandbox launcher).
std::vector<std::pair<long, std::string>> descendants(long root) {
  std::vector<std::pair<long, ProcInfo>> procs;
  for (long pid : all_pids())
    if (auto info = proc_info(pid)) procs.emplace_back(pid, *info);
  std::set<long> tree{root};
  std::vector<std::pair<long, std::string>> out;
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, info] : procs) {
      if (!tree.count(pid) && tree.count(info.ppid)) {
        tree.insert(pid);
        out.emplace_back(pid, info.comm);
        grew = true;
      }
    }
  }
  return out;
}

long status_kb(long pid, const char* file, const char* key) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  std::size_t n = std::strlen(key);
  while (std::getline(f, line)) {
    if (line.compare(0, n, key) == 0) return std::strtol(line.c_str() + n, nullptr, 10);
  }
  return 0;
}

struct Memory {
  long rss_kb = 0, pss_kb = 0;
  int procs = 0;
};

// The program itself and its WebKit processes (WebKitWebProcess, WebKitNetworkProcess, ...).
Memory measure_memory(long pid) {
  Memory m;
  std::vector<long> counted{pid};
  for (const auto& [child, comm] : descendants(pid))
    if (comm.rfind("WebKit", 0) == 0) counted.push_back(child);
  for (long p : counted) {
    m.rss_kb += status_kb(p, "status", "VmRSS:");
    m.pss_kb += status_kb(p, "smaps_rollup", "Pss:");
    ++m.procs;
  }
  return m;
}

void stop(pid_t pid) {
  auto helpers = descendants(pid);
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // Helpers end with their parent; wait for them so that the next run starts on a quiet machine.
  for (int i = 0; i < 150; ++i) {
    bool alive = false;
    for (const auto& [child, comm] : helpers) alive = alive || kill(static_cast<pid_t>(child), 0) == 0;
    if (!alive) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const auto& [child, comm] : helpers) kill(static_cast<pid_t>(child), SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <timeout-ms> <settle-ms> <program> [args...]\n", argv[0]);
    return 2;
  }
  const double timeout_ms = std::strtod(argv[1], nullptr);
  const int settle_ms = std::atoi(argv[2]);
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "probe: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(ignore_x_errors);
  int damage_event = 0, damage_error = 0;
  const bool have_damage = XDamageQueryExtension(dpy, &damage_event, &damage_error);
  const Atom net_wm_pid = XInternAtom(dpy, "_NET_WM_PID", False);
  const Window root = DefaultRootWindow(dpy);

  const auto t0 = Clock::now();
  g_start = t0;
  pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    execv(argv[3], argv + 3);
    std::perror("probe: exec");
    _exit(127);
  }

  double map_ms = -1, paint_ms = -1;
  std::map<Window, Damage> watched;
  std::set<Window> dirty;
  auto last_full_look = Clock::now();
  while (paint_ms < 0 && ms_since(t0) < timeout_ms) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      std::fprintf(stderr, "probe: %s ended before it painted\n", argv[3]);
      return 1;
    }
    std::set<Window> shown;
    find_windows(dpy, root, pid, net_wm_pid, 2, shown);
    for (auto it = watched.begin(); it != watched.end();) {
      if (shown.count(it->first)) {
        ++it;
        continue;
      }
      if (it->second) XDamageDestroy(dpy, it->second);
      it = watched.erase(it);
    }
    for (Window w : shown) {
      if (watched.count(w)) continue;
      if (map_ms < 0) map_ms = ms_since(t0);
      watched[w] = have_damage ? XDamageCreate(dpy, w, XDamageReportNonEmpty) : 0;
      dirty.insert(w);
    }
    // Damage reports say when to look; a plain look now and then covers a missed one.
    if (!have_damage || Clock::now() - last_full_look > std::chrono::milliseconds(100)) {
      for (const auto& [w, d] : watched) dirty.insert(w);
      last_full_look = Clock::now();
    }
    for (Window w : dirty) {
      if (watched.count(w) && look_at(dpy, w) == Look::content) {
        paint_ms = ms_since(t0);
        break;
      }
    }
    dirty.clear();
    if (paint_ms >= 0) break;
    XFlush(dpy);
    pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
    if (!XPending(dpy)) poll(&pfd, 1, watched.empty() ? 3 : 20);
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (have_damage && ev.type == damage_event + XDamageNotify) {
        auto* de = reinterpret_cast<XDamageNotifyEvent*>(&ev);
        dirty.insert(de->drawable);
        XDamageSubtract(dpy, de->damage, None, None);
      }
    }
  }
  for (const auto& [w, d] : watched)
    if (d) XDamageDestroy(dpy, d);
  XCloseDisplay(dpy);
  if (paint_ms < 0) {
    std::fprintf(stderr, "probe: %s showed no page within %.0f ms\n", argv[3], timeout_ms);
    stop(pid);
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
  Memory m = measure_memory(pid);
  stop(pid);
  std::printf("map_ms=%.1f paint_ms=%.1f rss_kb=%ld pss_kb=%ld procs=%d\n", map_ms, paint_ms, m.rss_kb, m.pss_kb,
              m.procs);
  return 0;
}
