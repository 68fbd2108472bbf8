// TEMPORARY stand-in until the real plug-in lands; removed then.
#include <vantrel/plugins/dialog.hpp>
namespace vantrel::plugins {
namespace {
class Pending final : public fw::Plugin {
 public:
  std::string name() const override { return "dialog"; }
  void invoke(fw::Invocation inv) override { inv.reply->reject("plugin:dialog|" + inv.command + " is not available yet"); }
};
}  // namespace
fw::PluginPtr make_dialog_plugin() { return std::make_unique<Pending>(); }
}  // namespace vantrel::plugins
