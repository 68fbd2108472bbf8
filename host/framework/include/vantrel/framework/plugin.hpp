#pragma once
// The contract between the framework layer and the plug-ins. Everything here runs on
// the GLib main thread; long work is asynchronous on the main loop, never on threads.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantrel::context {
struct AppContext;
}

namespace vantrel::fw {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// One-shot answer to a command. The first call wins; later calls are ignored.
class Reply {
 public:
  virtual ~Reply() = default;
  virtual void resolve(Json value) = 0;
  // Binary answers travel as raw bytes, never Base64.
  virtual void resolve_bytes(Bytes bytes) = 0;
  virtual void reject(std::string message) = 0;
};

// Ordered messages to a page-side channel. A command receives a channel as the
// argument string "__CHANNEL__:<id>"; AppHandle::channel turns it into this.
class Channel {
 public:
  virtual ~Channel() = default;
  virtual void send(Json message) = 0;
  // Ends the channel: the page receives {index, end: true} after the last message.
  virtual void end() {}
};

struct Invocation {
  std::string plugin;   // "http"
  std::string command;  // "fetch"
  Json args = Json::object();
  std::optional<Bytes> raw;  // raw-bytes body sent instead of JSON arguments
  std::map<std::string, std::string> headers;
  std::string window_label;
  std::string webview_label;
  std::vector<Json> command_scopes;  // scopes of the table rows that admitted the call
  Json global_scope;                 // the plug-in's global scope, null when it has none
  std::shared_ptr<Reply> reply;
};

// Handles the page may hold on to (an update, an HTTP body ...), closed by
// "plugin:resources|close" or by their owner.
class ResourceTable {
 public:
  virtual ~ResourceTable() = default;
  virtual std::uint32_t add(std::shared_ptr<void> resource) = 0;
  virtual std::shared_ptr<void> get(std::uint32_t id) const = 0;
  virtual bool close(std::uint32_t id) = 0;
};

struct AppPaths {
  std::string config;      // $APPCONFIG
  std::string data;        // $APPDATA
  std::string local_data;  // $APPLOCALDATA
  std::string cache;       // $APPCACHE
  std::string log;         // $APPLOG
};

// What plug-ins may use of the running application.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  virtual const context::AppContext& context() const = 0;
  virtual AppPaths paths() const = 0;
  // Labels of the open windows, in the map's own order.
  virtual std::vector<std::string> window_labels() const = 0;
  virtual bool unminimize(const std::string& window_label) = 0;
  virtual bool set_focus(const std::string& window_label) = 0;
  // Opaque native window (a GtkWindow* with the GTK back end), for dialog parents.
  virtual void* native_window(const std::string& window_label) = 0;
  // Ends the event loop; the process exits with this code.
  virtual void exit(int code) = 0;
  virtual void restart() = 0;
  // nullptr when the value is not a channel reference.
  virtual std::unique_ptr<Channel> channel(const std::string& webview_label, const Json& channel_ref) = 0;
  virtual ResourceTable& resources() = 0;
  virtual void emit(const std::string& event, const Json& payload) = 0;
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  // The name command keys carry: "plugin:" + name + "|" + command.
  virtual std::string name() const = 0;
  // Injected into every page at document start, before the page's own scripts.
  virtual std::string page_script() const { return {}; }
  // Called once when the application is built, before any window exists.
  // An error text aborts start-up.
  virtual std::optional<std::string> setup(AppHandle& app) {
    (void)app;
    return std::nullopt;
  }
  // Admission has already happened. Unknown commands reject with a clear text.
  virtual void invoke(Invocation inv) = 0;
  // The page of this webview is gone: a new top document committed in it (a reload too) or its
  // window was destroyed. What the old page held (open bodies, handles) will never be read or
  // closed by it; calls that are already running still finish.
  virtual void page_gone(const std::string& webview_label) { (void)webview_label; }
};

using PluginPtr = std::unique_ptr<Plugin>;

}  // namespace vantrel::fw
