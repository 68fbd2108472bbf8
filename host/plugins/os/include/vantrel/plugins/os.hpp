#pragma once
// Facts about the operating system: an object every page has before its own scripts
// run (window.__VANTREL_OS__), and commands that answer the same facts.

#include <optional>
#include <string>

#include <vantrel/framework/plugin.hpp>

namespace vantrel::plugins {

struct OsFacts {
  std::string eol, os_type, platform, family, version, arch, exe_extension;
};

namespace os {
// This machine's facts, computed once.
OsFacts compute_facts();
// The page script with the facts filled into its template.
std::string page_script_for(const OsFacts& facts);
// "en_US.UTF-8" -> "en-US"; nothing for the C/POSIX locale.
std::optional<std::string> bcp47_locale(const std::string& posix_name);
}  // namespace os

fw::PluginPtr make_os_plugin(OsFacts facts, std::string page_script);

}  // namespace vantrel::plugins
