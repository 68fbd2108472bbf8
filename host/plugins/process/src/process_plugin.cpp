/*
 * Ends or restarts the application when a command asks for it. setup stores the application
 * handle, and invoke rejects every command until that has happened. Both accepted commands answer
 * the caller first and only then call the handle.
 */
#include <vantrel/plugins/process.hpp>

#include <limits>

#include <vantrel/plugins/common/args.hpp>

namespace vantrel::plugins {

namespace {

class ProcessPlugin final : public fw::Plugin {
 public:
  std::string name() const override { return "process"; }

  std::optional<std::string> setup(fw::AppHandle& app) override {
    app_ = &app;
    return std::nullopt;
  }

  void invoke(fw::Invocation inv) override {
    if (!app_) return inv.reply->reject("process: plug-in not set up");
    if (inv.command == "exit") {
      int code = 0;
      if (inv.args.is_object() && inv.args.contains("code") && !inv.args["code"].is_null()) {
        auto c = arg_int(inv.args, "code");
        // Tested before the cast below: with a 32-bit int, a code of 2147483648 is rejected
        // instead of turning into another number.
        if (!c || *c < std::numeric_limits<int>::min() || *c > std::numeric_limits<int>::max())
          return inv.reply->reject("process: exit: argument `code` must be an integer");
        code = static_cast<int>(*c);
      }
      inv.reply->resolve(nullptr);
      return app_->exit(code);
    }
    if (inv.command == "restart") {
      inv.reply->resolve(nullptr);
      return app_->restart();
    }
    inv.reply->reject("process: unknown command " + inv.command);
  }

 private:
  // Borrowed in setup, so the application must outlive its use here.
  fw::AppHandle* app_ = nullptr;
};

}  // namespace

fw::PluginPtr make_process_plugin() { return std::make_unique<ProcessPlugin>(); }

}  // namespace vantrel::plugins
