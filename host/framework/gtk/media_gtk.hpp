// Audio playback in the web views: the engine plays media through GStreamer in the web process, on
// the page's thread, so whatever GStreamer does at first use (building its plug-in registry, trying
// each audio sink) holds the page meanwhile.
#pragma once

#include <string>

namespace vantrel::fw::media {

/** Where the machine's sound servers and devices show themselves. */
struct OutputPlaces {
  std::string runtime_dir;        // the user's runtime folder (a sound server's socket lives there)
  std::string system_pulse_dir;   // a system-wide sound server's folder
  std::string sound_devices_dir;  // the kernel's sound device nodes
  bool server_address_set = false;  // the sound client library was pointed at a server
};

/** The places of this machine. */
OutputPlaces machine_places();

/** True when a sound server listens or a playback device exists. */
bool has_audio_output(const OutputPlaces& places);

/** GStreamer's rank list that takes every real audio sink out of the automatic choice. */
extern const char* const kSinksWithoutOutput;

/**
 * Before the first web process starts: without any sound output, GStreamer skips the sinks (its
 * automatic sink then plays into a fake one, in time, so the page sees playback run and end); and its
 * plug-in registry is built on a thread of this process, so the web process finds it ready.
 */
void prepare();

/**
 * Until the registry is built (at most `cap_ms`): a window opened after the first one may play at once, and a
 * web process that found no registry would scan every plug-in itself, on its page's thread.
 */
void wait_until_prepared(int cap_ms);

}  // namespace vantrel::fw::media
