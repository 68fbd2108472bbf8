/*
 * Gathers facts about the system, writes them into a page script as JSON, and answers commands
 * with the same facts. The plug-in does no gathering itself: it is handed an OsFacts and a
 * finished script, so both must come from the same facts for pages and commands to agree. The
 * locale is the exception, looked up at each call.
 */
#include <glib.h>
#include <sys/utsname.h>

#include <fstream>

#include <vantrel/plugins/os.hpp>

#include "os_scripts.hpp"

namespace vantrel::plugins {

namespace os {

namespace {
// VERSION_ID of the distribution ("12"); the kernel release when there is none.
std::string os_version(const utsname& u) {
  // The first non-empty value wins. A file that cannot be opened yields no lines, so the search
  // moves on to the next.
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.starts_with("VERSION_ID=")) continue;
      std::string v = line.substr(11);
      // Strips one matching pair of quotes, turning "12" in quotes into plain 12. The size test
      // keeps a lone quote from counting as both ends.
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
      if (!v.empty()) return v;
    }
  }
  return u.release;
}
}  // namespace

OsFacts compute_facts() {
  utsname u{};
  ::uname(&u);
  OsFacts f;
  f.eol = "\n";
  f.os_type = "linux";
  f.platform = "linux";
  f.family = "unix";
  f.version = os_version(u);
  f.arch = u.machine;
  f.exe_extension = "";
  return f;
}

std::string page_script_for(const OsFacts& facts) {
  nlohmann::json j{{"eol", facts.eol},       {"os_type", facts.os_type}, {"platform", facts.platform},
                   {"family", facts.family}, {"version", facts.version}, {"arch", facts.arch},
                   {"exe_extension", facts.exe_extension}};
  std::string script(os::scripts::os_facts);
  const std::string marker = "__VANTREL_OS_FACTS__";
  auto pos = script.find(marker);
  // The dump is pure ASCII, and invalid UTF-8 in a fact is replaced instead of throwing. A
  // template without the marker is returned unchanged.
  if (pos != std::string::npos) script.replace(pos, marker.size(), j.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
  return script;
}

std::optional<std::string> bcp47_locale(const std::string& posix_name) {
  std::string n = posix_name;
  // The encoding and modifier are cut before the comparison, so "C.UTF-8" is recognised as the C
  // locale and "de_DE@euro" becomes "de-DE".
  n = n.substr(0, n.find_first_of(".@"));
  if (n.empty() || n == "C" || n == "POSIX") return std::nullopt;
  for (auto& c : n) {
    if (c == '_') c = '-';
  }
  return n;
}

}  // namespace os

namespace {

class OsPlugin final : public fw::Plugin {
 public:
  OsPlugin(OsFacts facts, std::string script) : facts_(std::move(facts)), script_(std::move(script)) {}
  std::string name() const override { return "os"; }
  std::string page_script() const override { return script_; }
  void invoke(fw::Invocation inv) override {
    const auto& c = inv.command;
    if (c == "platform") return inv.reply->resolve(facts_.platform);
    if (c == "os_type") return inv.reply->resolve(facts_.os_type);
    if (c == "arch") return inv.reply->resolve(facts_.arch);
    if (c == "family") return inv.reply->resolve(facts_.family);
    if (c == "version") return inv.reply->resolve(facts_.version);
    if (c == "exe_extension") return inv.reply->resolve(facts_.exe_extension);
    if (c == "locale") {
      // GLib lists the names in order of preference, so the first is the user's choice; the C
      // locale is answered with JSON null.
      const gchar* const* names = g_get_language_names();
      auto loc = names && names[0] ? os::bcp47_locale(names[0]) : std::nullopt;
      return inv.reply->resolve(loc ? nlohmann::json(*loc) : nlohmann::json(nullptr));
    }
    inv.reply->reject("plugin:os|" + c + " is not a command of the os plug-in");
  }

 private:
  OsFacts facts_;
  std::string script_;
};

}  // namespace

fw::PluginPtr make_os_plugin(OsFacts facts, std::string page_script) {
  return std::make_unique<OsPlugin>(std::move(facts), std::move(page_script));
}

}  // namespace vantrel::plugins
