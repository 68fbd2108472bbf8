#include <gtest/gtest.h>

#include <regex>

#include <vantrel/context/app_context.hpp>

#include "host.hpp"

using namespace vantrel;

namespace {
struct Captured : fw::Reply {
  fw::Json value;
  std::string error;
  void resolve(fw::Json v) override { value = std::move(v); }
  void resolve_bytes(fw::Bytes) override {}
  void reject(std::string m) override { error = std::move(m); }
};

// Logs window and lifecycle calls in order. unminimize and set_focus record the call and then
// report false, so tests also see how callers go on after a failure.
struct FakeApp : fw::AppHandle {
  context::AppContext ctx;
  std::vector<std::string> labels;
  std::vector<std::string> calls;
  const context::AppContext& context() const override { return ctx; }
  fw::AppPaths paths() const override { return {}; }
  std::vector<std::string> window_labels() const override { return labels; }
  bool unminimize(const std::string& l) override { return calls.push_back("unminimize " + l), false; }
  bool set_focus(const std::string& l) override { return calls.push_back("focus " + l), false; }
  void* native_window(const std::string&) override { return nullptr; }
  void exit(int) override { calls.push_back("exit"); }
  void restart() override { calls.push_back("restart"); }
  std::unique_ptr<fw::Channel> channel(const std::string&, const fw::Json&) override { return nullptr; }
  // There is no table to return a reference to, so a test that reaches this stops at once.
  fw::ResourceTable& resources() override { std::abort(); }
  void emit(const std::string&, const fw::Json&) override { calls.push_back("emit"); }
};
}  // namespace

TEST(App, WebviewVersionIsTheEnginesDottedVersion) {
  auto reply = std::make_shared<Captured>();
  fw::Invocation inv;
  inv.command = "get_webview_version";
  inv.args = fw::Json::parse(R"({"ignored": true})");
  inv.reply = reply;
  EXPECT_TRUE(app::invoke_handler(inv));
  ASSERT_TRUE(reply->value.is_string());
  EXPECT_TRUE(std::regex_match(reply->value.get<std::string>(), std::regex(R"(\d+\.\d+\.\d+)")));
  EXPECT_EQ(reply->error, "");
}

// Names must match exactly: a longer name, another case, an empty name and a plug-in key are all
// left unhandled.
TEST(App, OtherApplicationCommandsAreNotHandled) {
  for (const char* name : {"get_webview_versions", "GET_WEBVIEW_VERSION", "", "plugin:app|version"}) {
    auto reply = std::make_shared<Captured>();
    fw::Invocation inv;
    inv.command = name;
    inv.reply = reply;
    EXPECT_FALSE(app::invoke_handler(inv)) << name;
  }
}

// Without windows nothing is called. With two, only the first label is used, and focus follows
// although unminimize reported false; the arguments and folder of the launch leave no trace.
TEST(App, SecondInstanceBringsTheFirstWindowForwardAndIgnoresTheLaunch) {
  FakeApp none;
  app::on_second_instance(none, {"/p", "x"}, "/w");
  EXPECT_TRUE(none.calls.empty());
  FakeApp two;
  two.labels = {"auth", "main-1"};
  app::on_second_instance(two, {"/p", "--anything"}, "/elsewhere");
  EXPECT_EQ(two.calls, (std::vector<std::string>{"unminimize auth", "focus auth"}));
}

TEST(App, TheBuiltContextHoldsTheConfiguredWindow) {
  auto ctx = context::build_generated_context();
  ASSERT_EQ(ctx.config.windows.size(), 1u);
  EXPECT_EQ(ctx.config.windows[0].label, "main");
  EXPECT_TRUE(ctx.config.windows[0].maximized);
  EXPECT_FALSE(ctx.config.windows[0].decorations);
}
