// The dispatcher end to end over a fake back end: admission before any plug-in, argument
// checks, application commands, framework commands, and the loop ending with the last window.
#include <gtest/gtest.h>

#include <regex>

#include <vantrel/context/embedded_assets.hpp>
#include <vantrel/context/permissions.hpp>

#include "runtime.hpp"

using namespace vantrel;
using namespace vantrel::fw;

namespace {

// Runs a real Runtime over fakes: a platform whose run() executes the test's script in place of an
// event loop, windows that record what they are told to load or evaluate, and plug-ins that keep
// the calls they receive. A page's call enters through FakePlatform::call and the scheme handler
// caught at init, while navigation, crashes and closes are raised through the WindowEvents kept in
// the fake window. Posted tasks wait for drain(), and timed ones stay in a list until a test runs
// them by hand, so no test sleeps. Tests that depend on time pass their own clock to the Runtime.
struct FakeWebView : WebView {
  std::string label_;
  std::vector<std::string> scripts;
  const std::string& label() const override { return label_; }
  void evaluate(const std::string& s) override { scripts.push_back(s); }
  void set_zoom(double) override {}
  std::string uri() const override { return uri_; }
  void load(const std::string& u) override { shown.push_back("load " + u); }
  void show_in_place(const std::string& html, const std::string& u) override {
    shown.push_back("in place " + u);
    in_place_html = html;
  }
  std::string uri_ = "app://localhost/";
  std::vector<std::string> shown;
  std::string in_place_html;
};

struct FakeWindow : Window {
  std::string label_;
  FakeWebView view;
  WindowEvents events;
  bool maximized = false;
  const std::string& label() const override { return label_; }
  WebView& webview() override { return view; }
  // A true result from close_requested holds the window open; false, or no handler at all, lets it
  // go on to destroyed. destroy() skips the question, which is how a page that was asked finally
  // lets its window go.
  void close() override {
    if (events.close_requested && events.close_requested()) return;
    events.destroyed();
  }
  void destroy() override { events.destroyed(); }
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

// A status of 0 means that the handler returned without answering.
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
  // Keeps the scheme handler, which is the way in for call(). The empty result reports no error,
  // so start-up goes on.
  std::optional<std::string> init(PlatformSettings s) override {
    handler = s.scheme_handler;
    return std::nullopt;
  }
  // Raw pointers for the scripts to reach windows by label; the windows themselves belong to
  // whoever create_window returned them to. Entries stay after a window is destroyed, so the size
  // counts windows created, not windows open.
  std::map<std::string, FakeWindow*> windows;
  WindowPtr create_window(WindowSpec spec, WindowEvents events) override {
    auto w = std::make_unique<FakeWindow>();
    windows[spec.definition.label] = w.get();
    w->label_ = spec.definition.label;
    w->view.label_ = spec.definition.label;
    w->events = std::move(events);
    // Overwritten by each new window, so token() reads the scripts of the newest one, even for a
    // call made in the name of an older window.
    page_scripts = spec.page_scripts;
    return w;
  }
  // Returns once the script and the posted tasks are done, whether or not quit() was called. A
  // test that cares about the program ending must therefore look at quit_called.
  void run() override {
    script(*this);
    drain();
  }
  // A running task may post another, which would upset a loop over the same vector. The list is
  // moved out first, and the outer loop repeats until a round adds nothing. The clear is needed
  // because a moved-from vector has no promised content.
  void drain() {
    while (!tasks.empty()) {
      auto now = std::move(tasks);
      tasks.clear();
      for (auto& t : now) t();
    }
  }
  void quit() override { quit_called = true; }
  void post(std::function<void()> t) override { tasks.push_back(std::move(t)); }
  std::function<void()> end_requested;
  void on_end_requested(std::function<void()> handler) override { end_requested = std::move(handler); }
  std::vector<std::pair<unsigned, std::function<void()>>> delayed;
  // Only records the delay and the task. drain() does not run these, so a time limit passes when a
  // test calls the stored task.
  void post_after(unsigned ms, std::function<void()> t) override { delayed.emplace_back(ms, std::move(t)); }
  std::string engine_version() const override { return "1.2.3"; }
  context::UserBaseFolders user_folders() const override { return {"/c", "/d", "/k", "/s"}; }

  // Takes the token from the script text given to the page, as lowercase hex digits in single
  // quotes after TOKEN =. Without a match the result is empty and call() sends an empty token.
  std::string token() const {
    std::smatch m;
    for (const auto& s : page_scripts) {
      if (std::regex_search(s, m, std::regex("TOKEN = '([0-9a-f]+)'"))) return m[1];
    }
    return {};
  }
  // Sends one request as a page would and returns its answer. The handler has to answer before it
  // returns, because the callback writes into the local Answer by reference and that is read
  // straight afterwards.
  Answer call(const std::string& key, const std::string& body, std::map<std::string, std::string> headers = {},
              const std::string& webview = "main") {
    SchemeRequest r;
    r.method = "POST";
    r.path = "/__vantrel__/ipc/" + key;  // the keys used here need no escaping
    r.page_uri = "app://localhost/";
    r.webview_label = webview;
    r.headers = std::move(headers);
    // A token passed by the test is kept, which lets a test send a wrong one; otherwise the real
    // token is filled in. The content type, by contrast, is overwritten whatever the test passed.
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
    // The reply is used before the next line moves the whole invocation, reply included, into the
    // list.
    inv.reply->resolve(Json{{"ok", true}});
    seen->push_back(std::move(inv));
  }
};

// The smallest context the tests share: one window labelled main with no address of its own, and
// the real permission table. No assets are set here, so a test that needs an embedded page has to
// add them.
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
  // The platform is moved into the Runtime below, so this pointer is the test's way to look at it
  // afterwards. It is valid as long as rt lives.
  auto* fake = platform.get();
  std::map<std::string, Answer> answers;
  fake->script = [&](FakePlatform& p) {
    answers["refused"] = p.call("plugin:http|nope", "{}");
    // The JSON is cut off after the colon. fetch is a permitted command, so this 400 comes from
    // reading the arguments, whereas the one for nope comes from admission.
    answers["malformed"] = p.call("plugin:http|fetch", "{\"url\": ");
    answers["fetch"] = p.call("plugin:http|fetch", R"({"url":"http://127.0.0.1:4000/api"})");
    // The command is a permitted one and the token is filled in, so the foreign origin is what
    // gets the call refused. The next call keeps the origin out and spoils the token instead.
    answers["foreign"] = p.call("plugin:http|fetch", "{}", {{"origin", "https://evil.example"}});
    answers["no token"] = p.call("plugin:http|fetch", "{}", {{"x-vantrel-token", "x"}});
    answers["app"] = p.call("no_such_command", "{}");
    answers["version"] = p.call("get_webview_version", "{}");
    answers["windows"] = p.call("plugin:window|get_all_windows", "{}");
    answers["tray"] = p.call("plugin:tray|new", "{}");
    // No page listens for the close, so the window goes during this call; as it is the last one,
    // quit() follows.
    answers["close"] = p.call("plugin:window|close", R"({"label":"main"})");
  };
  std::vector<PluginPtr> plugins;
  plugins.push_back(std::make_unique<RecordingPlugin>(&seen));
  // Returning false passes the command on, and no_such_command ends as "not found". Returning true
  // means it has been dealt with.
  InvokeHandler handler = [](Invocation& inv) {
    if (inv.command != "get_webview_version") return false;
    // Differs from the platform's engine_version() of 1.2.3, so the answer shows that the
    // application's handler was asked and not the engine.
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

// The plug-in calls exit(0) inside setup and returns no error, so run() ends normally with code 0.
// The script stands for the event loop: ran staying false shows that the loop was not entered.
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

namespace {
// Its name makes it the target of the runtime's own opener calls, so a test can read which
// addresses would have gone to the browser.
struct RecordingOpener : Plugin {
  std::vector<Invocation>* seen;
  explicit RecordingOpener(std::vector<Invocation>* s) : seen(s) {}
  std::string name() const override { return "opener"; }
  void invoke(Invocation inv) override {
    inv.reply->resolve(nullptr);
    seen->push_back(std::move(inv));
  }
};
}  // namespace

// navigation() gives its verdict at once, but loading a page may be posted as a task. The script
// therefore drains before it copies what the view was shown.
TEST(Runtime, AWindowStaysOnItsOwnPagesAndHandsWebAddressesToTheOpener) {
  std::vector<Invocation> opened;
  auto platform = std::make_unique<FakePlatform>();
  std::map<std::string, bool> allowed;
  std::vector<std::string> shown;
  platform->script = [&](FakePlatform& p) {
    auto& ev = p.windows.at("main")->events;
    allowed["framed page"] = ev.navigation(NavigationStep::AnyFrame, "https://chart.example.invalid/", false);
    allowed["top page"] = ev.navigation(NavigationStep::TopDocument, "https://example.invalid/news", false);
    allowed["new window"] = ev.navigation(NavigationStep::NewWindow, "http://example.invalid/w", true);
    allowed["mail link"] = ev.navigation(NavigationStep::TopDocument, "mailto:cs@example.invalid", false);
    // Committing an own page makes it the route to return to. The about:blank commit on the next
    // line is answered with false and a load of /login, not of the start page.
    allowed["own route"] = ev.navigation(NavigationStep::Committed, "app://localhost/login", false);
    allowed["blank top"] = ev.navigation(NavigationStep::Committed, "about:blank", false);
    p.drain();
    shown = p.windows.at("main")->view.shown;
  };
  std::vector<PluginPtr> plugins;
  plugins.push_back(std::make_unique<RecordingOpener>(&opened));
  Runtime rt(test_context(), std::move(plugins), nullptr, std::move(platform));
  EXPECT_FALSE(rt.run().error);

  EXPECT_EQ(allowed, (std::map<std::string, bool>{{"framed page", true}, {"top page", false}, {"new window", false},
                                                  {"mail link", false}, {"own route", true}, {"blank top", false}}));
  // Only the two web addresses went out, as the page's own open_url would: with the opener's scope.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].args, Json({{"url", "https://example.invalid/news"}}));
  EXPECT_EQ(opened[1].args, Json({{"url", "http://example.invalid/w"}}));
  EXPECT_EQ(opened[0].command, "open_url");
  EXPECT_EQ(opened[0].window_label, "main");
  EXPECT_TRUE(opened[0].global_scope.contains("allow"));
  // A top document that slipped through goes back to the last own page.
  EXPECT_EQ(shown, std::vector<std::string>{"load app://localhost/login"});
}

// Traced by the clock, from zero: the loop of 50 sends out only /0, and the unclicked top document
// is held back. Both clicked addresses go out at the same instant. At 999 ms "early" is still too
// soon; at 1999 ms "later" goes out, and "again" at that same moment does not. That leaves four
// addresses.
TEST(Runtime, APageThatKeepsNavigatingOpensAtMostOneBrowserTabASecondButEveryClickOpensOne) {
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  std::vector<Invocation> opened;
  auto platform = std::make_unique<FakePlatform>();
  platform->script = [&](FakePlatform& p) {
    auto& ev = p.windows.at("main")->events;
    // A framed page asking for new windows in a loop, without any click.
    for (int i = 0; i < 50; ++i) ev.navigation(NavigationStep::NewWindow, "https://spam.example.invalid/" + std::to_string(i), false);
    // Top documents too; one reached by the user's click goes out at once.
    ev.navigation(NavigationStep::TopDocument, "https://spam.example.invalid/top", false);
    // The click is reported with the step that cannot yet tell which frame is loading. The top
    // document step for the same address then says false, yet the address goes out because the
    // click is remembered between the two.
    ev.navigation(NavigationStep::AnyFrame, "https://news.example.invalid/clicked", true);
    ev.navigation(NavigationStep::TopDocument, "https://news.example.invalid/clicked", false);
    ev.navigation(NavigationStep::NewWindow, "https://news.example.invalid/clicked-tab", true);
    now += std::chrono::milliseconds(999);
    ev.navigation(NavigationStep::NewWindow, "https://spam.example.invalid/early", false);
    now += std::chrono::seconds(1);
    ev.navigation(NavigationStep::NewWindow, "https://spam.example.invalid/later", false);
    ev.navigation(NavigationStep::NewWindow, "https://spam.example.invalid/again", false);
  };
  std::vector<PluginPtr> plugins;
  plugins.push_back(std::make_unique<RecordingOpener>(&opened));
  // The last argument replaces the runtime's clock. It captures now by reference, so the script
  // moves time by adding to it.
  Runtime rt(test_context(), std::move(plugins), nullptr, std::move(platform), [&] { return now; });
  EXPECT_FALSE(rt.run().error);
  std::vector<std::string> urls;
  for (const auto& inv : opened) urls.push_back(inv.args["url"]);
  EXPECT_EQ(urls, (std::vector<std::string>{"https://spam.example.invalid/0", "https://news.example.invalid/clicked",
                                            "https://news.example.invalid/clicked-tab", "https://spam.example.invalid/later"}));
}

// The wait is counted from the crash before, whatever that one led to. The first crash reloads,
// the second 59 seconds later shows the error page, and the third 61 seconds after the second
// reloads again. All three use the committed address with its query.
TEST(Runtime, ACrashedPageReloadsOnItsRouteAndASecondCrashWithinAMinuteShowsTheErrorPage) {
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  auto platform = std::make_unique<FakePlatform>();
  std::vector<std::string> shown;
  std::string html;
  platform->script = [&](FakePlatform& p) {
    auto* w = p.windows.at("main");
    w->events.navigation(NavigationStep::Committed, "app://localhost/?trade=abc", false);
    // With the view's own address empty, the reload has to use the route noted at the last commit.
    w->view.uri_ = "";  // a crashed view may have lost its address
    w->events.page_crashed();
    p.drain();
    now += std::chrono::seconds(59);
    w->events.page_crashed();
    p.drain();
    now += std::chrono::seconds(61);
    w->events.page_crashed();
    p.drain();
    shown = w->view.shown;
    html = w->view.in_place_html;
  };
  auto ctx = test_context();
  // The error page is read from these assets, which test_context() leaves unset.
  ctx.assets = &context::embedded_assets();
  Runtime rt(std::move(ctx), {}, nullptr, std::move(platform), [&] { return now; });
  EXPECT_FALSE(rt.run().error);
  EXPECT_EQ(shown, (std::vector<std::string>{"load app://localhost/?trade=abc", "in place app://localhost/?trade=abc",
                                             "load app://localhost/?trade=abc"}));
  // The page from the embedded table, with its button.
  auto page = context::embedded_assets().get("/page-crashed.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(html, std::string(page->begin(), page->end()));
  EXPECT_NE(html.find(">Reload</button>"), std::string::npos);
}

// The configured address is checked before any window is made: run() returns an error naming it,
// and the platform's window map stays empty.
TEST(Runtime, AWindowOfAForeignAddressIsRefused) {
  auto platform = std::make_unique<FakePlatform>();
  auto* fake = platform.get();
  auto ctx = test_context();
  ctx.config.windows[0].url = "https://example.invalid/";
  Runtime rt(std::move(ctx), {}, nullptr, std::move(platform));
  auto outcome = rt.run();
  ASSERT_TRUE(outcome.error);
  EXPECT_NE(outcome.error->find("https://example.invalid/"), std::string::npos);
  EXPECT_TRUE(fake->windows.empty());
}

namespace {
// The body a page sends to listen for its window's close. The handler number 5 is the page's
// callback, and it comes back as the first argument of __dispatch.
const char* kListenClose = R"({"event":"host://close-requested","target":{"kind":"Window","label":"main"},"handler":5})";

// Results copied out of the script, since the window they come from is gone by the time they are
// checked.
struct CloseSeen {
  bool held_first = false, held_again = false, gone = false;
  std::vector<std::string> scripts;
  std::vector<unsigned> waits;
};
}  // namespace

// The first close sends one script to the page and starts one limit of 2000 ms; the second close,
// with the page still silent, adds neither. Only the page's destroy call ends the window and, as
// it is the last, the program.
TEST(Runtime, AClosingWindowWhosePageListensStaysUntilThePageLetsItGo) {
  auto platform = std::make_unique<FakePlatform>();
  CloseSeen seen;
  platform->script = [&](FakePlatform& p) {
    EXPECT_EQ(p.call("plugin:event|listen", kListenClose).status, 200);
    auto* w = p.windows.at("main");
    w->close();
    seen.held_first = !p.quit_called;
    w->close();
    seen.held_again = !p.quit_called;
    // Taken before the destroy call, while the window still exists.
    seen.scripts = w->view.scripts;
    for (auto& [ms, task] : p.delayed) seen.waits.push_back(ms);
    EXPECT_EQ(p.call("plugin:window|destroy", R"({"label":"main"})").status, 200);
    seen.gone = p.quit_called;
    // The time limit running out later finds no window and does nothing.
    for (auto& [ms, task] : p.delayed) task();
  };
  Runtime rt(test_context(), {}, nullptr, std::move(platform));
  EXPECT_FALSE(rt.run().error);
  EXPECT_TRUE(seen.held_first);
  EXPECT_TRUE(seen.held_again);
  EXPECT_TRUE(seen.gone);
  // Told once, however often the window was asked.
  ASSERT_EQ(seen.scripts.size(), 1u);
  EXPECT_NE(seen.scripts[0].find("__dispatch(5,"), std::string::npos);
  EXPECT_NE(seen.scripts[0].find("host://close-requested"), std::string::npos);
  EXPECT_EQ(seen.waits, (std::vector<unsigned>{2000}));
}

TEST(Runtime, AClosingWindowWhosePageDoesNotAnswerGoesAfterTwoSeconds) {
  auto platform = std::make_unique<FakePlatform>();
  bool held = false, gone = false;
  platform->script = [&](FakePlatform& p) {
    p.call("plugin:event|listen", kListenClose);
    p.windows.at("main")->close();
    held = !p.quit_called;
    // A failed ASSERT leaves only the lambda. gone then stays false and the check after run()
    // fails as well.
    ASSERT_EQ(p.delayed.size(), 1u);
    EXPECT_EQ(p.delayed[0].first, 2000u);
    // Running the stored task stands for the two seconds passing without an answer from the page.
    p.delayed[0].second();
    gone = p.quit_called;
  };
  Runtime rt(test_context(), {}, nullptr, std::move(platform));
  EXPECT_FALSE(rt.run().error);
  EXPECT_TRUE(held);
  EXPECT_TRUE(gone);
}

TEST(Runtime, AClosingWindowWithoutAListeningPageGoesAtOnce) {
  auto platform = std::make_unique<FakePlatform>();
  bool gone = false;
  // Starts at 1 so that the check for 0 cannot pass if the script never reached its last line.
  std::size_t waits = 1;
  platform->script = [&](FakePlatform& p) {
    p.windows.at("main")->close();
    gone = p.quit_called;
    waits = p.delayed.size();
  };
  Runtime rt(test_context(), {}, nullptr, std::move(platform));
  EXPECT_FALSE(rt.run().error);
  EXPECT_TRUE(gone);
  EXPECT_EQ(waits, 0u);
}

// A reloaded page starts with no listeners: the old page's would call a callback number the new page may
// have given to something else, and would hold a close for a page that is gone.
TEST(Runtime, APageThatReloadsLeavesNoListenersBehind) {
  auto platform = std::make_unique<FakePlatform>();
  bool gone_at_once = false;
  std::vector<std::string> scripts;
  platform->script = [&](FakePlatform& p) {
    auto* w = p.windows.at("main");
    ASSERT_EQ(p.call("plugin:event|listen", kListenClose).status, 200);
    // The commit is what drops the listeners, even when the address is the same as before.
    w->events.navigation(NavigationStep::Committed, "app://localhost/", false);
    // The new page numbers its callbacks afresh and listens with the same number.
    ASSERT_EQ(p.call("plugin:event|listen", kListenClose).status, 200);
    w->events.navigation(NavigationStep::Committed, "app://localhost/login", false);
    w->close();
    // Both parts matter: quit shows that the window went, and the empty list shows that no time
    // limit was started for a page.
    gone_at_once = p.quit_called && p.delayed.empty();
    scripts = w->view.scripts;
  };
  Runtime rt(test_context(), {}, nullptr, std::move(platform));
  EXPECT_FALSE(rt.run().error);
  // The last page never listened: nothing holds the window and no callback is called.
  EXPECT_TRUE(gone_at_once);
  EXPECT_TRUE(scripts.empty());
}

// Both pages listen with the number 5, so the script text cannot tell them apart; the count can.
// One script means that the first page's listener went with its page and the second page's is in
// force.
TEST(Runtime, AReloadedPageThatListensAgainIsToldOnce) {
  auto platform = std::make_unique<FakePlatform>();
  std::vector<std::string> scripts;
  platform->script = [&](FakePlatform& p) {
    auto* w = p.windows.at("main");
    ASSERT_EQ(p.call("plugin:event|listen", kListenClose).status, 200);
    w->events.navigation(NavigationStep::Committed, "app://localhost/", false);
    ASSERT_EQ(p.call("plugin:event|listen", kListenClose).status, 200);
    w->close();
    scripts = w->view.scripts;
    EXPECT_EQ(p.call("plugin:window|destroy", R"({"label":"main"})").status, 200);
  };
  Runtime rt(test_context(), {}, nullptr, std::move(platform));
  EXPECT_FALSE(rt.run().error);
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find("__dispatch(5,"), std::string::npos);
}

// The label a plug-in is told a page left by is the one its calls came with.
TEST(Runtime, PlugInsAreToldWhenAPageIsReplacedOrItsWindowDestroyed) {
  // The expected order is main for the replaced page, main-2 for the destroyed window, and main
  // again when the last window closes. The list is copied after each stage, so a notice that comes
  // too early or too late shows up.
  std::vector<Invocation> seen;
  std::vector<std::string> gone;
  struct PageWatcher : RecordingPlugin {
    std::vector<std::string>* gone;
    PageWatcher(std::vector<Invocation>* s, std::vector<std::string>* g) : RecordingPlugin(s), gone(g) {}
    void page_gone(const std::string& label) override { gone->push_back(label); }
  };
  std::map<std::string, std::vector<std::string>> told;
  auto platform = std::make_unique<FakePlatform>();
  platform->script = [&](FakePlatform& p) {
    auto* w = p.windows.at("main");
    ASSERT_EQ(p.call("plugin:http|fetch", R"({"url":"http://127.0.0.1:4000/api"})").status, 200);
    // Neither this step nor the frame load below replaces the page yet: the navigation may still
    // fail or belong to a frame. The notice is due at the commit.
    w->events.navigation(NavigationStep::TopDocument, "app://localhost/login", false);
    w->events.navigation(NavigationStep::AnyFrame, "app://localhost/frame", false);
    told["before commit"] = gone;
    w->events.navigation(NavigationStep::Committed, "app://localhost/login", false);
    told["reload"] = gone;
    ASSERT_EQ(p.call("plugin:webview|create_webview_window", R"({"options":{"label":"main-2","url":"/"}})").status, 200);
    ASSERT_EQ(p.call("plugin:http|fetch", R"({"url":"http://127.0.0.1:4000/api"})", {}, "main-2").status, 200);
    p.windows.at("main-2")->destroy();
    told["destroyed"] = gone;
    // No page listens for the close, so the window goes at once and adds the third entry, which is
    // checked after run().
    w->close();
  };
  std::vector<PluginPtr> plugins;
  plugins.push_back(std::make_unique<PageWatcher>(&seen, &gone));
  Runtime rt(test_context(), std::move(plugins), nullptr, std::move(platform));
  EXPECT_FALSE(rt.run().error);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(told["before commit"], std::vector<std::string>{});
  EXPECT_EQ(told["reload"], std::vector<std::string>{seen[0].webview_label});
  EXPECT_EQ(told["destroyed"], (std::vector<std::string>{"main", seen[1].webview_label}));
  EXPECT_EQ(seen[1].webview_label, "main-2");
  EXPECT_EQ(gone, (std::vector<std::string>{"main", "main-2", "main"}));
}

namespace {
// The second window's page uses its own callback number, 8, and names its own window as the
// target.
const char* kListenCloseSecond = R"({"event":"host://close-requested","target":{"kind":"Window","label":"main-2"},"handler":8})";

// Two windows whose pages listen for the close, as the UI's do.
void open_two_listening_windows(FakePlatform& p) {
  // The window comes first, since the last call is made in its name.
  ASSERT_EQ(p.call("plugin:webview|create_webview_window", R"({"options":{"label":"main-2","url":"/"}})").status, 200);
  ASSERT_EQ(p.call("plugin:event|listen", kListenClose).status, 200);
  ASSERT_EQ(p.call("plugin:event|listen", kListenCloseSecond, {}, "main-2").status, 200);
}

// Looks at the newest script only, so it holds just while the close event is the last thing the
// page was sent.
bool told_to_close(const FakeWindow* w) {
  return !w->view.scripts.empty() && w->view.scripts.back().find("host://close-requested") != std::string::npos;
}
}  // namespace

// An exit from a plug-in, a page or the desktop runs every window's close, within the close's own bound.
TEST(Runtime, AnExitAsksEveryPageFirstAndEndsWithTheLastWindowTheyLetGo) {
  auto platform = std::make_unique<FakePlatform>();
  // The script needs the Runtime, but is written before the Runtime is built. The pointer is set
  // after construction and before run(), which is when the script first uses it.
  Runtime* runtime = nullptr;
  bool told_both = false, held = false, held_after_one = false, gone = false;
  std::vector<unsigned> waits;
  platform->script = [&](FakePlatform& p) {
    open_two_listening_windows(p);
    // A code other than the default 0 shows that the number survives the wait for the pages and
    // reaches the outcome.
    runtime->exit(3);
    told_both = told_to_close(p.windows.at("main")) && told_to_close(p.windows.at("main-2"));
    held = !p.quit_called;
    for (auto& [ms, task] : p.delayed) waits.push_back(ms);
    // One page letting go is not enough: main-2 still holds the exit until its own destroy call.
    // Each window has its own limit, hence two waits of 2000 ms.
    EXPECT_EQ(p.call("plugin:window|destroy", R"({"label":"main"})").status, 200);
    held_after_one = !p.quit_called;
    EXPECT_EQ(p.call("plugin:window|destroy", R"({"label":"main-2"})", {}, "main-2").status, 200);
    gone = p.quit_called;
  };
  Runtime rt(test_context(), {}, nullptr, std::move(platform));
  runtime = &rt;
  auto outcome = rt.run();
  EXPECT_FALSE(outcome.error);
  EXPECT_TRUE(told_both);
  EXPECT_TRUE(held);
  EXPECT_TRUE(held_after_one);
  EXPECT_TRUE(gone);
  EXPECT_EQ(waits, (std::vector<unsigned>{2000, 2000}));
  EXPECT_EQ(outcome.exit_code, 3);
}

TEST(Runtime, AnExitEndsAfterTwoSecondsWhenAPageDoesNotAnswerAndAtOnceWithoutAListeningPage) {
  auto platform = std::make_unique<FakePlatform>();
  Runtime* runtime = nullptr;
  bool held = false, gone = false;
  platform->script = [&](FakePlatform& p) {
    ASSERT_EQ(p.call("plugin:webview|create_webview_window", R"({"options":{"label":"main-2","url":"/"}})").status, 200);
    ASSERT_EQ(p.call("plugin:event|listen", kListenClose).status, 200);
    // main-2 has no listener and goes within this call, so one limit is started and not two. The
    // map still counts two windows because it keeps closed ones.
    runtime->exit(0);
    // The window without a listening page went at once; the other waits for its page.
    held = !p.quit_called && p.windows.size() == 2;
    ASSERT_EQ(p.delayed.size(), 1u);
    EXPECT_EQ(p.delayed[0].first, 2000u);
    p.delayed[0].second();
    gone = p.quit_called;
  };
  Runtime rt(test_context(), {}, nullptr, std::move(platform));
  runtime = &rt;
  EXPECT_FALSE(rt.run().error);
  EXPECT_TRUE(held);
  EXPECT_TRUE(gone);
}

TEST(Runtime, TheDesktopAskingTheProgramToEndRunsTheSameClose) {
  auto platform = std::make_unique<FakePlatform>();
  bool told = false, held = false, gone = false, no_new_window = false;
  platform->script = [&](FakePlatform& p) {
    // Calling an empty std::function throws, so the script stops here if the runtime registered no
    // handler.
    ASSERT_TRUE(p.end_requested);
    ASSERT_EQ(p.call("plugin:event|listen", kListenClose).status, 200);
    p.end_requested();
    p.end_requested();  // asked twice, told once
    // The second request adds no script: one entry, and that entry is the close event.
    told = p.windows.at("main")->view.scripts.size() == 1 && told_to_close(p.windows.at("main"));
    held = !p.quit_called;
    // A page does not keep the program alive by opening a window while it ends.
    no_new_window = p.call("plugin:webview|create_webview_window", R"({"options":{"label":"main-3","url":"/"}})").status == 400;
    EXPECT_EQ(p.call("plugin:window|destroy", R"({"label":"main"})").status, 200);
    gone = p.quit_called;
  };
  Runtime rt(test_context(), {}, nullptr, std::move(platform));
  auto outcome = rt.run();
  EXPECT_FALSE(outcome.error);
  EXPECT_TRUE(told);
  EXPECT_TRUE(held);
  EXPECT_TRUE(no_new_window);
  EXPECT_TRUE(gone);
  EXPECT_EQ(outcome.exit_code, 0);
}

// After an install the installer starts the program again; a restart asked meanwhile must not race it.
TEST(Runtime, ARestartAskedWhileAnExitRunsStaysAnExit) {
  auto platform = std::make_unique<FakePlatform>();
  Runtime* runtime = nullptr;
  platform->script = [&](FakePlatform& p) {
    ASSERT_EQ(p.call("plugin:event|listen", kListenClose).status, 200);
    runtime->exit(0);
    // The exit is still waiting for the page here, so the program has not ended. The restart is
    // dropped, and the outcome keeps code 0 with no restart.
    runtime->restart();
    EXPECT_FALSE(p.quit_called);
    EXPECT_EQ(p.call("plugin:window|destroy", R"({"label":"main"})").status, 200);
    EXPECT_TRUE(p.quit_called);
  };
  Runtime rt(test_context(), {}, nullptr, std::move(platform));
  runtime = &rt;
  auto outcome = rt.run();
  EXPECT_FALSE(outcome.error);
  EXPECT_FALSE(outcome.restart);
  EXPECT_EQ(outcome.exit_code, 0);
}
