// TEMPORARY stand-in until the real plug-in lands; removed then.
#include <vantrel/plugins/process.hpp>
namespace vantrel::plugins {
namespace {
class Pending final : public fw::Plugin {
 public:
  std::string name() const override { return "process"; }
  void invoke(fw::Invocation inv) override { inv.reply->reject("plugin:process|" + inv.command + " is not available yet"); }
};
}  // namespace
fw::PluginPtr make_process_plugin() { return std::make_unique<Pending>(); }
}  // namespace vantrel::plugins
