#pragma once
// The "process" plug-in.
//   plugin:process|exit {"code": 0}   -> null, then the application exits with that code
//                                        (no code: 0)
//   plugin:process|restart            -> null, then the application restarts itself
#include <vantrel/framework/plugin.hpp>

namespace vantrel::plugins {

fw::PluginPtr make_process_plugin();

}  // namespace vantrel::plugins
