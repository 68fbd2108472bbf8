// The dispatcher end to end over a fake back end: admission before any plug-in, argument
// checks, application commands, framework commands, and the loop ending with the last window.
#include <gtest/gtest.h>

#include <regex>

#include <vantrel/context/permissions.hpp>

#include "runtime.hpp"

using namespace vantrel;
using namespace vantrel::fw;

namespace {

struct FakeWebView : WebView {
  std::string label_;
  std::vector<std::string> scripts;
  const std::string& label() const override { return label_; }
  void evaluate(const std::string& s) override { scripts.push_back(s); }
  void set_zoom(double) override {}
  std::string uri() const override { return "app://localhost/"; }
};

struct FakeWindow : Window {
  std::string label_;
  FakeWebView view;
  WindowEvents events;
  bool maximized = false;
  const std::string& label() const override { return label_; }
  WebView& webview() override { return view; }
  void close() override { events.destroyed(); }
  void minimize() override {}
  bool unminimize() override { return true; }
  void maximize() override { maximized = true; }
  void unmaximize() override { maximized = false; }
  bool is_maximized() const override { return maximized; }
  bool is_resizable() const override { return true; }
  bool focus() override { return true; }
  bool start_dragging() override { return false; }
  void set_min_size(std::optional<LogicalSize>) override {}
  double scale_factor() const override { return 1; }
  PhysicalSize inner_size() const override { return {1024, 720}; }
  PhysicalPosition outer_position() const override { return {}; }
  std::string title() const override { return "Vantrel"; }
  std::optional<Monitor> current_monitor() const override { return std::nullopt; }
  void* native_handle() override { return nullptr; }
};

struct Answer {
  int status = 0;
  std::string body;
};

struct FakePlatform : Platform {
  SchemeHandler handler;
  std::vector<std::string> page_scripts;
  std::function<void(FakePlatform&)> script;
  std::vector<std::function<void()>> tasks;
  bool quit_called = false;
  std::optional<std::string> init(PlatformSettings s) override {
    handler = s.scheme_handler;
    return std::nullopt;
  }
  WindowPtr create_window(WindowSpec spec, WindowEvents events) override {
    auto w = std::make_unique<FakeWindow>();
    w->label_ = spec.definition.label;
    w->view.label_ = spec.definition.label;
    w->events = std::move(events);
    page_scripts = spec.page_scripts;
    return w;
  }
  void run() override {
    script(*this);
    for (auto& t : tasks) t();
  }
  void quit() override { quit_called = true; }
  void post(std::function<void()> t) override { tasks.push_back(std::move(t)); }
  std::string engine_version() const override { return "1.2.3"; }
  context::UserBaseFolders user_folders() const override { return {"/c", "/d", "/k", "/s"}; }

  std::string token() const {
    std::smatch m;
    for (const auto& s : page_scripts) {
      if (std::regex_search(s, m, std::regex("TOKEN = '([0-9a-f]+)'"))) return m[1];
    }
    return {};
  }
  Answer call(const std::string& key, const std::string& body, std::map<std::string, std::string> headers = {}) {
    SchemeRequest r;
    r.method = "POST";
    r.path = "/__vantrel__/ipc/" + key;  // the keys used here need no escaping
    r.page_uri = "app://localhost/";
    r.webview_label = "main";
    r.headers = std::move(headers);
    if (!r.headers.count("x-vantrel-token")) r.headers["x-vantrel-token"] = token();
    r.headers["content-type"] = "application/json";
    r.body.assign(body.begin(), body.end());
    Answer a;
    handler(std::move(r), [&](SchemeResponse resp) {
      a.status = resp.status;
      a.body.assign(resp.body.begin(), resp.body.end());
    });
    return a;
  }
};

struct RecordingPlugin : Plugin {
  std::vector<Invocation>* seen;
  explicit RecordingPlugin(std::vector<Invocation>* s) : seen(s) {}
  std::string name() const override { return "http"; }
  void invoke(Invocation inv) override {
    inv.reply->resolve(Json{{"ok", true}});
    seen->push_back(std::move(inv));
  }
};

context::AppContext test_context() {
  context::AppContext ctx;
  ctx.config.identifier = "id.co.vantrel";
  context::WindowDefinition w;
  w.label = "main";
  w.title = "Vantrel";
  ctx.config.windows.push_back(w);
  ctx.permissions = &context::permission_table();
  return ctx;
}

}  // namespace

TEST(Runtime, CallsAreAdmittedCheckedAndAnswered) {
  std::vector<Invocation> seen;
  auto platform = std::make_unique<FakePlatform>();
  auto* fake = platform.get();
  std::map<std::string, Answer> answers;
  fake->script = [&](FakePlatform& p) {
    answers["refused"] = p.call("plugin:http|nope", "{}");
    answers["malformed"] = p.call("plugin:http|fetch", "{\"url\": ");
    answers["fetch"] = p.call("plugin:http|fetch", R"({"url":"http://127.0.0.1:4000/api"})");
    answers["foreign"] = p.call("plugin:http|fetch", "{}", {{"origin", "https://evil.example"}});
    answers["no token"] = p.call("plugin:http|fetch", "{}", {{"x-vantrel-token", "x"}});
    answers["app"] = p.call("no_such_command", "{}");
    answers["version"] = p.call("get_webview_version", "{}");
    answers["windows"] = p.call("plugin:window|get_all_windows", "{}");
    answers["tray"] = p.call("plugin:tray|new", "{}");
    answers["close"] = p.call("plugin:window|close", R"({"label":"main"})");
  };
  std::vector<PluginPtr> plugins;
  plugins.push_back(std::make_unique<RecordingPlugin>(&seen));
  InvokeHandler handler = [](Invocation& inv) {
    if (inv.command != "get_webview_version") return false;
    inv.reply->resolve("9.9.9");
    return true;
  };
  Runtime rt(test_context(), std::move(plugins), handler, std::move(platform));
  auto outcome = rt.run();
  EXPECT_FALSE(outcome.error);
  EXPECT_EQ(outcome.exit_code, 0);

  auto text = [&](const char* k) { return Json::parse(answers[k].body); };
  EXPECT_EQ(answers["refused"].status, 400);
  EXPECT_EQ(text("refused"), "Command plugin:http|nope not allowed by ACL");
  EXPECT_EQ(answers["malformed"].status, 400);
  EXPECT_EQ(text("malformed"), "invalid command arguments: not valid JSON");
  EXPECT_EQ(answers["fetch"].status, 200);
  EXPECT_EQ(text("foreign"), "Command plugin:http|fetch not allowed by ACL");
  EXPECT_EQ(text("no token"), "Command plugin:http|fetch not allowed by ACL");
  EXPECT_EQ(text("app"), "Command no_such_command not found");
  EXPECT_EQ(text("version"), "9.9.9");
  EXPECT_EQ(text("windows"), Json::array({"main"}));
  EXPECT_EQ(text("tray"), "plugin:tray|new is not supported on this platform");
  EXPECT_EQ(answers["close"].status, 200);
  EXPECT_TRUE(fake->quit_called);

  // Only the admitted, well-formed call reached the plug-in, with its scope and window.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].command, "fetch");
  EXPECT_EQ(seen[0].window_label, "main");
  EXPECT_EQ(seen[0].command_scopes.size(), 1u);
  EXPECT_EQ(seen[0].args["url"], "http://127.0.0.1:4000/api");
}

TEST(Runtime, APluginMayEndStartUpBeforeAnyWindow) {
  struct Leaving : Plugin {
    std::string name() const override { return "single-instance"; }
    std::optional<std::string> setup(AppHandle& app) override {
      app.exit(0);
      return std::nullopt;
    }
    void invoke(Invocation) override {}
  };
  auto platform = std::make_unique<FakePlatform>();
  bool ran = false;
  platform->script = [&](FakePlatform&) { ran = true; };
  std::vector<PluginPtr> plugins;
  plugins.push_back(std::make_unique<Leaving>());
  Runtime rt(test_context(), std::move(plugins), nullptr, std::move(platform));
  auto outcome = rt.run();
  EXPECT_FALSE(outcome.error);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(rt.window_labels().empty());
}
