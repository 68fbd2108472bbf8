/*
 * Decides whether this machine can play sound and has GStreamer's plug-in registry built in the
 * background. prepare() tests the places machine_places() lists, lowers the sink ranks if
 * has_audio_output() finds nothing, then starts a thread that initialises GStreamer. The ready
 * flag, guarded by ready_lock, links that thread to wait_until_prepared(), which blocks until the
 * flag is set or its time is up; without an earlier prepare() it returns at once.
 */
#include "media_gtk.hpp"

#include <gst/gst.h>

#include <filesystem>
#include <system_error>

namespace vantrel::fw::media {

namespace fs = std::filesystem;

const char* const kSinksWithoutOutput =
    "pulsesink:NONE,alsasink:NONE,jackaudiosink:NONE,oss4sink:NONE,osssink:NONE,pipewiresink:NONE";

namespace {

GMutex ready_lock;
GCond ready_signal;
bool ready = true;  // nothing to wait for until prepare() starts the build

bool socket_at(const fs::path& p) {
  std::error_code ec;
  return fs::is_socket(p, ec);
}

}  // namespace

OutputPlaces machine_places() {
  OutputPlaces p;
  p.runtime_dir = g_get_user_runtime_dir();
  p.system_pulse_dir = "/run/pulse";
  p.sound_devices_dir = "/dev/snd";
  const char* server = g_getenv("PULSE_SERVER");
  p.server_address_set = server != nullptr && *server != '\0';
  return p;
}

bool has_audio_output(const OutputPlaces& places) {
  if (places.server_address_set) return true;
  if (!places.runtime_dir.empty()) {
    const fs::path run(places.runtime_dir);
    if (socket_at(run / "pulse" / "native") || socket_at(run / "pipewire-0")) return true;
  }
  if (!places.system_pulse_dir.empty() && socket_at(fs::path(places.system_pulse_dir) / "native")) return true;
  if (places.sound_devices_dir.empty()) return false;
  // The error code keeps a missing or unreadable folder from throwing: the loop ends and the
  // answer is false. A node named pcmC0D0p counts as playback, pcmC0D0c does not.
  std::error_code ec;
  for (fs::directory_iterator it(places.sound_devices_dir, ec), end; !ec && it != end; it.increment(ec)) {
    // Playback streams are named pcmC<card>D<device>p.
    const std::string name = it->path().filename().string();
    if (name.rfind("pcmC", 0) == 0 && !name.empty() && name.back() == 'p') return true;
  }
  return false;
}

void prepare() {
  // Set before the thread and any web process start, since both take their environment from here.
  // FALSE keeps a value the user already set.
  if (!has_audio_output(machine_places())) g_setenv("GST_PLUGIN_FEATURE_RANK", kSinksWithoutOutput, FALSE);
  // The first start of a user scans every plug-in for seconds; the registry it writes is the file the
  // web process reads at its first sound.
  g_mutex_lock(&ready_lock);
  ready = false;
  g_mutex_unlock(&ready_lock);
  GThread* t = g_thread_try_new("media-registry", [](gpointer) -> gpointer {
    gst_init_check(nullptr, nullptr, nullptr);
    g_mutex_lock(&ready_lock);
    ready = true;
    g_cond_broadcast(&ready_signal);
    g_mutex_unlock(&ready_lock);
    return nullptr;
  }, nullptr, nullptr);
  if (t) {
    g_thread_unref(t);
  } else {
    g_mutex_lock(&ready_lock);
    ready = true;
    g_mutex_unlock(&ready_lock);
  }
}

void wait_until_prepared(int cap_ms) {
  const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(cap_ms) * G_TIME_SPAN_MILLISECOND;
  g_mutex_lock(&ready_lock);
  // A wait can wake with ready still false, hence the loop.
  while (!ready) {
    if (!g_cond_wait_until(&ready_signal, &ready_lock, deadline)) break;
  }
  g_mutex_unlock(&ready_lock);
}

}  // namespace vantrel::fw::media
