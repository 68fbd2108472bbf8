#include "host.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>

#include <vantrel/context/app_context.hpp>
#include <vantrel/context/build_settings.hpp>
#include <vantrel/framework/application.hpp>
#include <vantrel/plugins/dialog.hpp>
#include <vantrel/plugins/fs.hpp>
#include <vantrel/plugins/http.hpp>
#include <vantrel/plugins/opener.hpp>
#include <vantrel/plugins/os.hpp>
#include <vantrel/plugins/process.hpp>
#include <vantrel/plugins/single_instance.hpp>
#include <vantrel/plugins/updater.hpp>

namespace vantrel::app {

namespace {

// A failure the host cannot go on from; host_main turns it into exit code 101.
struct Fatal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr std::size_t kContextStack = 8u * 1024u * 1024u;  // 8 MiB
// Linux thread names hold 15 characters.
constexpr const char* kContextThreadName = "gen-app-context";

void add(fw::Builder& builder, fw::PluginPtr plugin) {
  if (builder.add_plugin(std::move(plugin))) throw Fatal("valid plugin");
}

struct ContextJob {
  std::optional<context::AppContext> result;
  bool failed = false;
};

void* build_context_thread(void* arg) {
  pthread_setname_np(pthread_self(), kContextThreadName);
  auto* job = static_cast<ContextJob*>(arg);
  try {
    job->result = context::build_generated_context();
  } catch (...) {
    job->failed = true;
  }
  return nullptr;
}

// Builds the compiled-in context on a thread of its own with an 8 MiB stack and waits.
context::AppContext build_context() {
  ContextJob job;
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0) throw Fatal("unable to create thread with 8MiB stack");
  bool started = pthread_attr_setstacksize(&attr, kContextStack) == 0 &&
                 pthread_create(&thread, &attr, build_context_thread, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) throw Fatal("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  if (job.failed || !job.result) throw Fatal("the generated application context failed during its creation");
  return std::move(*job.result);
}

}  // namespace

void run() {
  fw::Builder builder;
  add(builder, plugins::make_single_instance_plugin(on_second_instance));
  add(builder, plugins::make_process_plugin());
  add(builder, plugins::make_updater_plugin());
  add(builder, plugins::make_fs_plugin());
  add(builder, plugins::make_dialog_plugin());
  add(builder, plugins::make_http_plugin());
  auto facts = plugins::os::compute_facts();
  add(builder, plugins::make_os_plugin(facts, plugins::os::page_script_for(facts)));
  add(builder, plugins::make_opener_plugin(/*open_links_on_click=*/true));
  // The first handler is replaced at once and never called.
  builder.set_invoke_handler([](fw::Invocation&) { return false; });
  builder.set_invoke_handler(invoke_handler);
  context::AppContext ctx = build_context();
  if (auto err = builder.run(std::move(ctx))) throw Fatal("error while running the application: " + *err);
}

void app_main() { run(); }

int host_main(int argc, char** argv) {
  (void)argc;
  (void)argv;  // the host reads no argument
  // The web engine opens a remote page-control server when these are set; only sandbox builds,
  // whose end-to-end tests drive the page through it, leave that door open.
  if (vantrel::build_settings::profile != "sandbox") {
    ::unsetenv("WEBKIT_INSPECTOR_SERVER");
    ::unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  }
  try {
    app_main();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 101;
  } catch (...) {
    std::fputs("fatal error\n", stderr);
    return 101;
  }
}

void on_second_instance(fw::AppHandle& app, std::vector<std::string> args, std::string working_folder) {
  (void)args;
  (void)working_folder;  // nothing of the later launch reaches the UI
  auto labels = app.window_labels();
  if (labels.empty()) return;
  app.unminimize(labels.front());
  app.set_focus(labels.front());
}

}  // namespace vantrel::app
