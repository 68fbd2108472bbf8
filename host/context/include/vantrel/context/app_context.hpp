#pragma once
// The compiled-in application context: pure constant data, built once at start.
// Members may be added; names here are relied on by the framework and plug-ins.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantrel::context {

using Json = nlohmann::json;

// Keys as the window configuration (and the UI's window presets) name them.
struct WindowDefinition {
  std::string label;
  bool create = true;
  std::string url = "/";
  std::string title;
  double width = 800, height = 600;
  std::optional<double> minWidth, minHeight, maxWidth, maxHeight, x, y;
  bool maximized = false;
  bool decorations = true;
  bool dragDropEnabled = true;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool focus = true, focusable = true, visible = true, shadow = true;
  bool allowLinkPreview = true;
  bool incognito = false;
  bool zoomHotkeysEnabled = false;
  bool fullscreen = false, transparent = false, alwaysOnTop = false, alwaysOnBottom = false;
  bool visibleOnAllWorkspaces = false, skipTaskbar = false, center = false;
};

struct SecuritySettings {
  std::optional<std::string> contentSecurityPolicy, devContentSecurityPolicy;
  bool freezePrototype = false;
  bool assetProtocolEnabled = false;
  std::map<std::string, std::string> customHeaders;
  bool isolation = false;
};

struct ApplicationConfig {
  std::string productName;
  std::string version;
  std::string identifier;
  std::vector<WindowDefinition> windows;
  SecuritySettings security;
  std::map<std::string, Json> plugins;  // "updater" -> its settings object
  std::string frontendDist;
  std::vector<std::string> bundleIcons;
};

struct AppPackageInfo {
  std::string name, version, authors, description, packageName;
};

struct Icon {
  std::uint32_t width = 0, height = 0;
  std::span<const std::uint8_t> rgba;
};

class EmbeddedAssets;     // embedded_assets.hpp
class PermissionTable;    // permissions.hpp

struct AppContext {
  ApplicationConfig config;
  const EmbeddedAssets* assets = nullptr;
  Icon defaultWindowIcon;
  AppPackageInfo packageInfo;
  const PermissionTable* permissions = nullptr;
};

// Called once, on the context thread.
AppContext build_generated_context();

}  // namespace vantrel::context
