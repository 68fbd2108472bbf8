/*
 * Resolves the reply with the engine's version text before returning true; on false the reply is
 * left untouched for the caller.
 */
#include <vantrel/framework/platform.hpp>

#include "host.hpp"

namespace vantrel::app {

std::string webview_version_text() {
  auto v = fw::web_engine_version();
  return v.empty() ? std::string("Unknown") : v;
}

bool answer_app_command(fw::Invocation& inv) {
  if (inv.command == "get_webview_version") {
    inv.reply->resolve(webview_version_text());
    return true;
  }
  return false;
}

}  // namespace vantrel::app
