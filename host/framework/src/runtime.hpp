#pragma once
// The running application: windows by label, the command dispatcher, events, resources.
// Implements what plug-ins see of it (AppHandle). Everything runs on the main thread.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <vantrel/context/app_context.hpp>
#include <vantrel/framework/application.hpp>
#include <vantrel/framework/platform.hpp>
#include <vantrel/framework/plugin.hpp>

#include "crash_recovery.hpp"
#include "events.hpp"

namespace vantrel::fw {

class Resources final : public ResourceTable {
 public:
  std::uint32_t add(std::shared_ptr<void> resource) override;
  std::shared_ptr<void> get(std::uint32_t id) const override;
  bool close(std::uint32_t id) override;

 private:
  std::map<std::uint32_t, std::shared_ptr<void>> items_;
  std::uint32_t next_ = 1;
};

class Runtime final : public AppHandle {
 public:
  // `clock` times the crash rule; the steady clock when empty.
  Runtime(context::AppContext ctx, std::vector<PluginPtr> plugins, InvokeHandler handler,
          std::unique_ptr<Platform> platform, CrashRecovery::Clock clock = {});
  ~Runtime() override;

  // Set-up, the configured windows and the loop. The exit code, or an error text.
  struct Outcome {
    std::optional<std::string> error;
    int exit_code = 0;
    bool restart = false;
  };
  Outcome run();

  // AppHandle
  const context::AppContext& context() const override { return ctx_; }
  AppPaths paths() const override { return paths_; }
  std::vector<std::string> window_labels() const override;
  bool unminimize(const std::string& window_label) override;
  bool set_focus(const std::string& window_label) override;
  void* native_window(const std::string& window_label) override;
  void exit(int code) override;
  void restart() override;
  std::unique_ptr<Channel> channel(const std::string& webview_label, const Json& channel_ref) override;
  ResourceTable& resources() override { return resources_; }
  void emit(const std::string& event, const Json& payload) override;

  // Calls a page callback by number in a web view (dropped when the view is gone).
  void call_page(const std::string& webview_label, std::uint32_t callback, const Json& payload);

 private:
  void handle_scheme(SchemeRequest req, SchemeResponder respond);
  void handle_ipc(const std::string& command, SchemeRequest req, SchemeResponder respond);
  void framework_command(Invocation inv);
  void window_command(Invocation& inv);
  void webview_command(Invocation& inv);
  void event_command(Invocation& inv);
  std::optional<std::string> open_window(const context::WindowDefinition& def);
  void on_window_destroyed(const std::string& label);
  void tell_page_gone(const std::string& label);
  // True while the window's page is given its time to finish (see kCloseRequestedEvent).
  bool on_close_requested(const std::string& label);
  bool on_navigation(const std::string& label, NavigationStep step, const std::string& uri, bool user_gesture);
  void on_page_crashed(const std::string& label);
  // Through the opener plug-in, under its scope, as if the window's page had asked.
  void open_outside(const std::string& label, const std::string& uri);
  void emit_to_listeners(const std::string& event, const Json& payload, const std::optional<std::string>& source);
  Window* find_window(const std::string& label);
  std::string own_origin() const;

  context::AppContext ctx_;
  std::vector<PluginPtr> plugins_;
  InvokeHandler handler_;
  std::unique_ptr<Platform> platform_;
  AppPaths paths_;
  std::string ipc_token_;  // known only to the bridge script of our own top documents
  std::vector<std::string> registered_;
  std::vector<std::string> page_scripts_;  // plug-ins' scripts, in registration order
  std::map<std::string, WindowPtr> windows_;
  std::vector<WindowPtr> closing_;
  std::set<std::string> held_;  // windows asked to close, waiting for their page
  std::map<std::string, PhysicalPosition> last_position_;
  struct PageState {
    std::string route;  // the window's last own top document
    CrashRecovery recovery;
    std::string gesture_uri;  // the last address the user's gesture led to, until its top document is judged
    std::optional<std::chrono::steady_clock::time_point> last_outside;  // the last address handed outside
  };
  // Whether a refused address may go to the desktop's browser now: always on the user's gesture, else at
  // most one a second per window, so a page that keeps navigating cannot open tabs without end.
  bool may_open_outside(PageState& page, bool user_gesture);
  std::map<std::string, PageState> pages_;
  CrashRecovery::Clock clock_;
  EventRegistry events_;
  Resources resources_;
  bool running_ = false;
  bool exit_requested_ = false;
  bool restart_requested_ = false;
  int exit_code_ = 0;
};

}  // namespace vantrel::fw
