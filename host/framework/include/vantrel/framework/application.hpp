#pragma once
// The application builder: plug-ins and the application command handler go in, then
// run() takes the compiled-in context, opens the configured windows and runs the loop.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <vantrel/context/app_context.hpp>

#include "plugin.hpp"

namespace vantrel::fw {

// An application command (no "plugin:" prefix). Returns true when it handled the call
// (and answered through inv.reply); false lets the framework answer
// "Command <name> not found".
using InvokeHandler = std::function<bool(Invocation& inv)>;

// Names the command keys may carry: lower-case letters, digits, "-" and "_".
bool valid_plugin_name(const std::string& name);

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;

  // An error text when the name is not valid or already taken.
  std::optional<std::string> add_plugin(PluginPtr plugin);
  void set_invoke_handler(InvokeHandler handler);

  // Returns when the event loop ends with exit code 0; a plug-in's exit request with
  // another code ends the process with it. An error text when set-up failed.
  std::optional<std::string> run(context::AppContext ctx);

 private:
  std::vector<PluginPtr> plugins_;
  InvokeHandler handler_;
};

}  // namespace vantrel::fw
