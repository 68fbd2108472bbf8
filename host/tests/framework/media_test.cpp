// Whether the machine has a sound output, from the places a sound server or device shows itself.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media_gtk.hpp"

namespace fs = std::filesystem;
using vantrel::fw::media::has_audio_output;
using vantrel::fw::media::OutputPlaces;

namespace {

// Builds each table row as a real folder tree under a temporary root named after the process, then
// points the fields of OutputPlaces into that tree so that the check looks there and not at the
// machine's own folders. Sockets and plain files come from separate helpers because the kind of
// node matters as well as its name: run/pulse/native gives true as a socket and false as a file.
void make_socket(const fs::path& p) {
  fs::create_directories(p.parent_path());
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, p.c_str(), sizeof(addr.sun_path) - 1);
  // Binding creates the socket node on disk, and closing the descriptor leaves it there. Nothing
  // listens on it, so a row that expects true is decided without a server answering.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0) << p;
  ::close(fd);
}

void make_file(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "";
}

struct Case {
  const char* name;
  std::vector<std::string> sockets;  // under the root
  std::vector<std::string> files;
  bool server_address_set;
  bool expected;
};

}  // namespace

TEST(Media, AudioOutputFromServersAndDevices) {
  const std::vector<Case> cases = {
      {"nothing", {}, {}, false, false},
      {"sound server in the runtime folder", {"run/pulse/native"}, {}, false, true},
      {"pipewire socket", {"run/pipewire-0"}, {}, false, true},
      {"system-wide server", {"sys/native"}, {}, false, true},
      {"a plain file where the socket belongs", {}, {"run/pulse/native"}, false, false},
      {"server address given", {}, {}, true, true},
      {"playback device", {}, {"snd/controlC0", "snd/pcmC0D0p"}, false, true},
      {"capture and control only", {}, {"snd/controlC0", "snd/pcmC0D0c", "snd/timer"}, false, false},
  };
  for (const auto& c : cases) {
    const fs::path root = fs::temp_directory_path() / ("vantrel-media-" + std::to_string(::getpid()));
    // Clears what an aborted run with the same process number may have left; bind fails on a path
    // that already exists.
    fs::remove_all(root);
    fs::create_directories(root);
    for (const auto& s : c.sockets) make_socket(root / s);
    for (const auto& f : c.files) make_file(root / f);
    OutputPlaces places;
    places.runtime_dir = (root / "run").string();
    places.system_pulse_dir = (root / "sys").string();
    places.sound_devices_dir = (root / "snd").string();
    places.server_address_set = c.server_address_set;
    EXPECT_EQ(has_audio_output(places), c.expected) << c.name;
    fs::remove_all(root);
  }
}
