#pragma once
// The toolkit back end: event loop, web engine set-up, windows. The GTK one lives in
// host/framework/gtk; another platform adds its own make_platform().

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <vantrel/context/app_context.hpp>
#include <vantrel/context/app_names.hpp>

#include "scheme.hpp"
#include "window.hpp"

namespace vantrel::fw {

struct PlatformSettings {
  std::string scheme = "app";          // the application scheme, served by scheme_handler
  std::string data_dir;                // persistent web storage (local storage survives restarts)
  std::string cache_dir;
  SchemeHandler scheme_handler;
  context::Icon icon;                  // default window icon
};

struct WindowSpec {
  context::WindowDefinition definition;
  std::string url;                     // absolute
  // Injected at document start into the top frame, in this order, on our own pages only.
  std::vector<std::string> page_scripts;
};

class Platform {
 public:
  virtual ~Platform() = default;
  virtual std::optional<std::string> init(PlatformSettings settings) = 0;
  virtual WindowPtr create_window(WindowSpec spec, WindowEvents events) = 0;
  virtual void run() = 0;   // until quit()
  virtual void quit() = 0;
  virtual void post(std::function<void()> task) = 0;  // runs soon on the main loop
  virtual void post_after(unsigned ms, std::function<void()> task) = 0;  // runs on the main loop after ms
  // Runs `handler` on the main loop whenever the desktop asks the program to end (a log-out, a service
  // manager; SIGTERM and SIGHUP on this platform).
  virtual void on_end_requested(std::function<void()> handler) = 0;
  virtual std::string engine_version() const = 0;     // the web engine's version text, or ""
  // The per-user base folders (config, data, cache, state) of this desktop.
  virtual context::UserBaseFolders user_folders() const = 0;
};

std::unique_ptr<Platform> make_platform();

// The web engine's version text ("2.50.6"), empty when it cannot be told.
std::string web_engine_version();

}  // namespace vantrel::fw
