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

// Plug-in name -> its settings object. "updater": {"endpoints": [updateUrl],
// "dangerousInsecureTransportProtocol": false, "pubkey": Base64 of the minisign public-key file}.
using PluginSettings = std::map<std::string, Json>;

struct ApplicationConfig {
  std::string productName;
  std::string version;
  std::string identifier;
  std::vector<WindowDefinition> windows;
  SecuritySettings security;
  PluginSettings plugins;
  std::string frontendDist;  // informational: the packed folder is the build's VANTREL_ASSET_DIR
  std::vector<std::string> bundleIcons;
};

struct AppPackageInfo {
  std::string name, version, authors, description, packageName;
};

// Raw RGBA, 8 bits per channel, rows top to bottom, not premultiplied.
struct Icon {
  std::uint32_t width = 0, height = 0;
  std::span<const std::uint8_t> rgba;
};

class EmbeddedAssets;     // embedded_assets.hpp
class PermissionTable;    // permissions.hpp

struct AppContext {
  ApplicationConfig config;
  const EmbeddedAssets* assets = nullptr;  // embedded_assets(), never null once built
  Icon defaultWindowIcon;                  // 32 x 32
  AppPackageInfo packageInfo;
  const PermissionTable* permissions = nullptr;  // permission_table(), never null once built
};

// Called once, on the context thread. Needs a program that embeds an asset folder
// (vantrel_embed_assets), since the context refers to embedded_assets().
AppContext build_generated_context();

// The default window icon's pixels (32 x 32 x 4 = 4,096 bytes), drawn for the product.
std::span<const std::uint8_t, 4096> default_window_icon_rgba();

// Base64 (standard alphabet, with padding).
std::string base64_encode(std::string_view bytes);

}  // namespace vantrel::context
