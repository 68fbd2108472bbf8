/*
 * Collects plug-ins and a command handler, then moves them into a Runtime that lives for a single
 * run. Plug-ins and the handler have to be set before run(), which takes them out of the builder.
 * The Runtime hands back an outcome, and this is acted on after the inner scope has closed, so a
 * restart or an exit begins with windows and plug-ins already destroyed.
 */
#include <vantrel/framework/application.hpp>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "runtime.hpp"

namespace vantrel::fw {

bool valid_plugin_name(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  }
  return true;
}

Builder::Builder() = default;
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

std::optional<std::string> Builder::add_plugin(PluginPtr plugin) {
  if (!plugin || !valid_plugin_name(plugin->name())) return "invalid plugin name";
  for (const auto& p : plugins_) {
    if (p->name() == plugin->name()) return "plugin " + plugin->name() + " is already registered";
  }
  plugins_.push_back(std::move(plugin));
  return std::nullopt;
}

void Builder::set_invoke_handler(InvokeHandler handler) { handler_ = std::move(handler); }

namespace {
// The program's own arguments, for a restart that starts it again the same way.
std::vector<std::string> own_command_line() {
  // The kernel ends each argument with a NUL byte, so "a\0b\0" splits into "a" and "b", and an
  // empty argument is kept as an empty string.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::string cur;
  for (char c : all) {
    if (c == '\0') {
      args.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  return args;
}
}  // namespace

std::optional<std::string> Builder::run(context::AppContext ctx) {
  Runtime::Outcome outcome;
  {
    Runtime rt(std::move(ctx), std::move(plugins_), std::move(handler_), make_platform());
    outcome = rt.run();
  }  // windows, plug-ins (and their locks and sockets) are gone from here on
  if (outcome.error) return outcome.error;
  if (outcome.restart) {
    auto args = own_command_line();
    std::vector<char*> argv;
    // The pointers refer into the strings of args, which must stay unchanged until execv has read
    // them.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
    // Reached only when execv fails, since on success it does not return.
    return std::string("restart failed: the program could not be started again");
  }
  if (outcome.exit_code != 0) std::exit(outcome.exit_code);
  return std::nullopt;
}

}  // namespace vantrel::fw
