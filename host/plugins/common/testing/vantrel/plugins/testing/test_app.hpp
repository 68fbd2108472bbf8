/*
 * Stands in for the host around a plug-in so that a test can call it and look at the outcome
 * afterwards. A call is built with a recording reply, handed to the plug-in, and the main context
 * is then run until that reply is settled. Channels, events, exits and restarts end up in public
 * fields of the application handle, so that object must outlive the channels it hands out. The
 * runners use the default main context and do not block waiting for it.
 */
#pragma once
// Test doubles for driving plug-ins directly: an application handle with real
// folders, replies and channels that record what they receive, and a runner for the
// default GLib main context.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glib.h>

#include <vantrel/context/app_context.hpp>
#include <vantrel/framework/plugin.hpp>

namespace vantrel::test_support {

using fw::Bytes;
using fw::Json;

// Only the first answer counts: once the state has left Pending, later calls change nothing, so a
// second answer from a plug-in goes unnoticed here.
class TestReply : public fw::Reply {
 public:
  enum class State { Pending, Json, Bytes, Rejected };
  void resolve(Json value) override {
    if (state != State::Pending) return;
    state = State::Json;
    json = std::move(value);
  }
  void resolve_bytes(fw::Bytes b) override {
    if (state != State::Pending) return;
    state = State::Bytes;
    bytes = std::move(b);
  }
  void reject(std::string message) override {
    if (state != State::Pending) return;
    state = State::Rejected;
    error = std::move(message);
  }
  bool done() const { return state != State::Pending; }
  State state = State::Pending;
  Json json;
  fw::Bytes bytes;
  std::string error;
};

class TestResources : public fw::ResourceTable {
 public:
  // The counter is raised before use, so the first id is 101, and ids are not reused after a
  // close.
  std::uint32_t add(std::shared_ptr<void> r) override {
    items_[++next_] = std::move(r);
    return next_;
  }
  std::shared_ptr<void> get(std::uint32_t id) const override {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
  }
  bool close(std::uint32_t id) override { return items_.erase(id) != 0; }
  std::size_t size() const { return items_.size(); }

 private:
  std::map<std::uint32_t, std::shared_ptr<void>> items_;
  std::uint32_t next_ = 100;  // distinct from the plug-ins' own counters on purpose
};

// Writes into storage owned by someone else; both pointers must stay valid as long as the channel
// lives. A null ended pointer means that nobody cares about the end.
class TestChannel : public fw::Channel {
 public:
  explicit TestChannel(std::vector<Json>* sink, bool* ended = nullptr) : sink_(sink), ended_(ended) {}
  void send(Json message) override { sink_->push_back(std::move(message)); }
  void end() override {
    if (ended_) *ended_ = true;
  }

 private:
  std::vector<Json>* sink_;
  bool* ended_;
};

// A fresh temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vantrel-test-XXXXXX").string();
    // g_mkdtemp replaces the X characters in place and returns the same buffer, so the result is
    // copied into path before tmpl goes away. On failure path stays empty.
    char* made = g_mkdtemp(tmpl.data());
    path = made ? made : "";
  }
  ~TempDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
};

// Answers host queries with fixed values and records requests instead of acting on them, so exit
// and restart leave the test process running. The fields are public so that a test can change them
// before setup.
class TestApp : public fw::AppHandle {
 public:
  // Only composes the folder names; nothing is created on disk here.
  explicit TestApp(std::string root) {
    app_paths.config = root + "/config/id.co.vantrel";
    app_paths.data = root + "/data/id.co.vantrel";
    app_paths.local_data = root + "/local/id.co.vantrel";
    app_paths.cache = root + "/cache/id.co.vantrel";
    app_paths.log = root + "/log/id.co.vantrel";
    ctx.config.version = "1.0.0";
    ctx.config.identifier = "id.co.vantrel";
    ctx.config.productName = "Vantrel";
  }
  const context::AppContext& context() const override { return ctx; }
  fw::AppPaths paths() const override { return app_paths; }
  std::vector<std::string> window_labels() const override { return {"main"}; }
  bool unminimize(const std::string&) override { return true; }
  bool set_focus(const std::string&) override { return true; }
  void* native_window(const std::string&) override { return nullptr; }
  void exit(int code) override { exit_code = code; }
  void restart() override { ++restarts; }
  // Accepts a text made of the prefix and a non-empty id: "__CHANNEL__:7" gives id "7". Other
  // references give null, which lets tests cover a plug-in's handling of a bad channel.
  std::unique_ptr<fw::Channel> channel(const std::string&, const Json& ref) override {
    if (!ref.is_string()) return nullptr;
    const auto& s = ref.get_ref<const std::string&>();
    const std::string prefix = "__CHANNEL__:";
    if (s.rfind(prefix, 0) != 0 || s.size() == prefix.size()) return nullptr;
    const std::string id = s.substr(prefix.size());
    // Map entries keep their address when others are added, so these pointers stay good. Two
    // channels with the same id write to the same list.
    return std::make_unique<TestChannel>(&channels[id], &ended_channels[id]);
  }
  fw::ResourceTable& resources() override { return res; }
  void emit(const std::string& event, const Json& payload) override { events.push_back({event, payload}); }

  context::AppContext ctx;
  fw::AppPaths app_paths;
  TestResources res;
  std::optional<int> exit_code;
  int restarts = 0;
  std::map<std::string, std::vector<Json>> channels;
  std::map<std::string, bool> ended_channels;
  std::vector<std::pair<std::string, Json>> events;
};

// Runs the default main context until `cond` holds. The deadline only keeps a broken
// test from hanging; nothing is asserted about time.
inline bool run_until(const std::function<bool()>& cond, std::chrono::seconds limit = std::chrono::seconds(30)) {
  auto end = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // limit of zero.
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // The iteration does not block, because cond may depend on something that wakes no source. The
    // short sleep keeps an idle wait from using a full core.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

// Lets pending main-loop work run (callbacks already due).
inline void drain_main_loop() {
  // Stops when nothing is ready; the cap of 200 rounds keeps a source that is always ready from
  // looping forever.
  for (int i = 0; i < 200 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

// Keeps a typed handle on the reply, since the invocation may be moved into the plug-in while the
// test still needs to read the answer.
struct Call {
  std::shared_ptr<TestReply> reply = std::make_shared<TestReply>();
  fw::Invocation inv;
};

inline Call make_call(const std::string& plugin, const std::string& command, Json args = Json::object()) {
  Call c;
  c.inv.plugin = plugin;
  c.inv.command = command;
  c.inv.args = std::move(args);
  c.inv.window_label = "main";
  c.inv.webview_label = "main";
  c.inv.reply = c.reply;
  return c;
}

}  // namespace vantrel::test_support
