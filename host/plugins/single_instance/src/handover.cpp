/*
 * Packs a working folder and arguments into one text, unpacks such text, and reads both values
 * from the running process. decode_handover repairs invalid UTF-8 before it splits, so the pieces
 * it returns are valid UTF-8. The functions share no state.
 */
#include <glib.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>

#include <vantrel/plugins/single_instance.hpp>

namespace vantrel::plugins::single_instance {

std::string encode_handover(std::string_view working_folder, const std::vector<std::string>& args) {
  std::string out(working_folder);
  for (const auto& a : args) {
    out.push_back('|');
    out += a;
  }
  return out;
}

Handover decode_handover(std::string_view bytes) {
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string text(valid);
  g_free(valid);
  Handover h;
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // Stores at least one piece even for empty input, which keeps front() below valid. "/a|x|" gives
  // "/a", "x" and an empty last argument.
  for (;;) {
    auto bar = text.find('|', start);
    pieces.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  h.working_folder = pieces.front();
  h.args.assign(pieces.begin() + 1, pieces.end());
  return h;
}

std::string current_working_folder() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return {};
  std::string cwd(buf);
  if (!g_utf8_validate(cwd.data(), static_cast<gssize>(cwd.size()), nullptr)) return {};
  return cwd;
}

std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::string cur;
  for (char c : all) {
    // A NUL ends each argument, so an empty argument is kept as an empty string.
    if (c == '\0') {
      args.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) args.push_back(std::move(cur));
  return args;
}

}  // namespace vantrel::plugins::single_instance
