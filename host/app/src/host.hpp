#pragma once
// The executable's own code: start-up, the second-launch callback and the application
// command handler.

#include <string>
#include <vector>

#include <vantrel/framework/plugin.hpp>

namespace vantrel::app {

// The process entry: 0 when app_main returns, 101 after a fatal error (its message on
// standard error).
int host_main(int argc, char** argv);
void app_main();
void run();

void on_second_instance(fw::AppHandle& app, std::vector<std::string> args, std::string working_folder);

// The application command handler given to the framework. Each executable links one
// definition (the test-page build adds its own commands in front of the product's).
bool invoke_handler(fw::Invocation& inv);

// The product's application commands: "get_webview_version". False for any other name.
bool answer_app_command(fw::Invocation& inv);

// The web view's version text, or "Unknown".
std::string webview_version_text();

}  // namespace vantrel::app
