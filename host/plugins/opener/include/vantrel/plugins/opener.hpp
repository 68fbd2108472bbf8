#pragma once
// Opens addresses and files with the desktop's default programs, under the opener's
// global scope; with links-on-click it also gives every page the link-click script.

#include <string>

#include <vantrel/framework/plugin.hpp>

namespace vantrel::plugins {

fw::PluginPtr make_opener_plugin(bool open_links_on_click);

namespace opener {
// "*" matches any run of characters; everything else is literal.
bool glob_matches(std::string_view pattern, std::string_view text);
// Whether the scope ({"allow": [{"url": ...}], "deny": [...]}) lets the address open.
bool url_allowed(const nlohmann::json& scope, const std::string& url);
}  // namespace opener

}  // namespace vantrel::plugins
