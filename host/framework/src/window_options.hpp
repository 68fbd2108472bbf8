#pragma once
// Window options from a page ("plugin:webview|create_webview_window") into the window
// definition the back ends take; the same keys as the compiled-in configuration.

#include <optional>
#include <string>

#include <vantrel/context/app_context.hpp>

namespace vantrel::fw {

struct ParsedWindowOptions {
  std::optional<context::WindowDefinition> value;
  std::string error;
};

ParsedWindowOptions window_options_from_json(const nlohmann::json& options);

// "/login" -> "app://localhost/login"; absolute addresses stay as they are.
std::string resolve_window_url(const std::string& url, const std::string& own_origin);

}  // namespace vantrel::fw
