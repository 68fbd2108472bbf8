/*
 * Runs the application between the platform's windows and the plug-ins. Start-up has a fixed
 * order: platform, plug-in set-up, configured windows, event loop. A page's call arrives as a
 * scheme request, has its caller checked, is admitted against the permissions and goes to the
 * application handler, a framework group or a plug-in, which answers through a one-shot reply.
 * Messages to a page go the other way, as scripts evaluated in its web view. Windows, page states,
 * listeners and held closes are tied together by the window label, and the end of the last window
 * stops the loop.
 */
#include "runtime.hpp"

#include <cstdio>
#include <exception>

#include <vantrel/context/embedded_assets.hpp>
#include <vantrel/context/permissions.hpp>

#include "framework_scripts.hpp"
#include "ipc.hpp"
#include "navigation.hpp"
#include "window_options.hpp"

namespace vantrel::fw {

namespace {

// Used both for the platform settings and for own_origin(), so pages are served under the same
// origin that callers are checked against.
constexpr const char* kScheme = "app";
constexpr const char* kMoveEvent = "host://move";
// Told to a page that listens for it when its window is asked to close; the window stays until the page
// answers "plugin:window|destroy" (its last requests answered) or kCloseWaitMs have passed.
constexpr const char* kCloseRequestedEvent = "host://close-requested";
constexpr unsigned kCloseWaitMs = 2000;
// Shown in place of a page whose web process died twice within a minute.
constexpr const char* kErrorPage = "/page-crashed.html";
// Only if the table lacks the page: the window must not be left blank or reload forever.
constexpr const char* kErrorPageFallback =
    "<!doctype html><meta charset=\"utf-8\"><title>Vantrel</title><p>The page stopped working.</p>"
    "<button type=\"button\" onclick=\"location.reload()\">Reload</button>";

std::vector<std::uint8_t> to_bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::string dump(const Json& j) { return j.dump(-1, ' ', true, Json::error_handler_t::replace); }

std::string replace_all(std::string text, std::string_view from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // does not loop.
  for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
  return text;
}

// Turns a command's answer into one scheme response: 200 for a result, 400 with a JSON string for
// a refusal. A filled respond_ also marks the call as still unanswered, which is what finish() and
// the destructor test.
class SchemeReply final : public Reply {
 public:
  SchemeReply(SchemeResponder respond, bool readable_cross_origin)
      : respond_(std::move(respond)), cross_origin_(readable_cross_origin) {}
  ~SchemeReply() override {
    // A plug-in that drops its reply without answering must not leave the page waiting.
    if (respond_) reject("the command ended without an answer");
  }
  void resolve(Json value) override { finish(200, "application/json", to_bytes(dump(value))); }
  void resolve_bytes(Bytes bytes) override { finish(200, "application/octet-stream", std::move(bytes)); }
  void reject(std::string message) override { finish(400, "application/json", to_bytes(dump(Json(message)))); }

 private:
  void finish(int status, const char* type, Bytes body) {
    if (!respond_) return;
    SchemeResponse r;
    r.status = status;
    r.content_type = type;
    r.body = std::move(body);
    r.headers["Cache-Control"] = "no-store";
    // Refusals are readable by any caller so that a foreign page learns why; nothing
    // else is ever answered to one.
    if (cross_origin_) r.headers["Access-Control-Allow-Origin"] = "*";
    // Emptied before the call, because a moved-from std::function has no specified state and an
    // answer that comes in during respond() must already find the reply used up.
    auto respond = std::move(respond_);
    respond_ = nullptr;
    respond(std::move(r));
  }
  SchemeResponder respond_;
  bool cross_origin_;
};

// Answers nobody waits for: the host itself asked.
class HostReply final : public Reply {
 public:
  explicit HostReply(std::string what) : what_(std::move(what)) {}
  void resolve(Json) override {}
  void resolve_bytes(Bytes) override {}
  void reject(std::string message) override { std::fprintf(stderr, "%s: %s\n", what_.c_str(), message.c_str()); }

 private:
  std::string what_;
};

// Numbers its messages from 0 so that the page can keep them in order; the end uses a number as
// well, so two messages and an end carry 0, 1 and 2. The window is looked up by label at each
// send, and a message for a window that is gone is dropped. The Runtime is held by reference and
// must outlive the channel.
class PageChannel final : public Channel {
 public:
  PageChannel(Runtime& rt, std::string webview, std::uint32_t id) : rt_(rt), webview_(std::move(webview)), id_(id) {}
  void send(Json message) override {
    if (ended_) return;
    rt_.call_page(webview_, id_, Json{{"index", index_++}, {"message", std::move(message)}});
  }
  void end() override {
    if (ended_) return;
    ended_ = true;
    rt_.call_page(webview_, id_, Json{{"index", index_++}, {"end", true}});
  }

 private:
  Runtime& rt_;
  std::string webview_;
  std::uint32_t id_;
  std::uint64_t index_ = 0;
  bool ended_ = false;
};

// A page may address another window by its label; a missing or non-string label means the window
// the call came from.
std::string label_arg(const Invocation& inv) {
  auto it = inv.args.find("label");
  if (it != inv.args.end() && it->is_string()) return it->get<std::string>();
  return inv.window_label;
}

std::optional<LogicalSize> size_arg(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const Json* v = &value;
  // Accept {width, height}, {"Logical": {...}}, {"Physical": {...}} and {type, data}.
  double divisor = 1.0;
  // One wrapper at most is opened: {"Logical": {"width": 800, "height": 600}} gives 800 by 600.
  if (v->contains("Logical")) v = &(*v)["Logical"];
  else if (v->contains("Physical")) v = &(*v)["Physical"];
  else if (v->contains("data") && (*v)["data"].is_object()) v = &(*v)["data"];
  auto w = v->find("width");
  auto h = v->find("height");
  if (w == v->end() || h == v->end() || !w->is_number() || !h->is_number()) return std::nullopt;
  return LogicalSize{w->get<double>() / divisor, h->get<double>() / divisor};
}

}  // namespace

// ---- resources

std::uint32_t Resources::add(std::shared_ptr<void> resource) {
  // Ids count up instead of filling the gaps that close() leaves, so a stale id does not reach the
  // next resource added.
  auto id = next_++;
  items_[id] = std::move(resource);
  return id;
}
std::shared_ptr<void> Resources::get(std::uint32_t id) const {
  auto it = items_.find(id);
  // The caller gets a share of the ownership, so closing the id meanwhile does not free the
  // resource under a command that still uses it.
  return it == items_.end() ? nullptr : it->second;
}
bool Resources::close(std::uint32_t id) { return items_.erase(id) > 0; }

// ---- runtime

Runtime::Runtime(context::AppContext ctx, std::vector<PluginPtr> plugins, InvokeHandler handler,
                 std::unique_ptr<Platform> platform, CrashRecovery::Clock clock)
    : ctx_(std::move(ctx)), plugins_(std::move(plugins)), handler_(std::move(handler)), platform_(std::move(platform)),
      clock_(clock ? std::move(clock) : CrashRecovery::Clock(std::chrono::steady_clock::now)) {
  // Needs platform_ and ctx_, which the initialisers above have already filled; the parameters
  // themselves are moved from by now.
  paths_ = context::app_folders(platform_->user_folders(), ctx_.config.identifier);
  for (auto group : context::framework_command_groups()) registered_.emplace_back(group);
  for (const auto& p : plugins_) registered_.push_back(p->name());
  // One token serves the whole run: open_window() writes it into each window's bridge script, and
  // handle_ipc() compares incoming calls with it.
  ipc_token_ = ipc::new_token();
}

Runtime::~Runtime() {
  // Windows go before the plug-ins, because their event callbacks can reach into plugins_.
  windows_.clear();
  closing_.clear();
  // Plug-ins go before the platform: they may hold toolkit objects.
  plugins_.clear();
}

std::string Runtime::own_origin() const { return std::string(kScheme) + "://localhost"; }

Runtime::Outcome Runtime::run() {
  Outcome out;
  PlatformSettings ps;
  ps.scheme = kScheme;
  // An unknown folder stays empty; appending to it would give "/webview" at the root of the file
  // system.
  ps.data_dir = paths_.local_data.empty() ? std::string() : paths_.local_data + "/webview";
  ps.cache_dir = paths_.cache.empty() ? std::string() : paths_.cache + "/webview";
  ps.icon = ctx_.defaultWindowIcon;
  ps.scheme_handler = [this](SchemeRequest req, SchemeResponder respond) { handle_scheme(std::move(req), std::move(respond)); };
  if (auto err = platform_->init(std::move(ps))) {
    out.error = *err;
    return out;
  }
  // A log-out or a signal takes the same way as any other exit, so pages that listen for the close
  // still get their time to finish.
  platform_->on_end_requested([this] { exit(0); });
  for (auto& p : plugins_) {
    if (auto err = p->setup(*this)) {
      out.error = "plugin " + p->name() + " failed to start: " + *err;
      return out;
    }
    // A plug-in may end start-up on purpose (a later launch handing over).
    if (exit_requested_) {
      out.exit_code = exit_code_;
      return out;
    }
    // Gathered before the configured windows open, because open_window() copies the list into each
    // window's spec. The scripts keep the order in which the plug-ins were added.
    auto script = p->page_script();
    if (!script.empty()) page_scripts_.push_back(std::move(script));
  }
  for (const auto& def : ctx_.config.windows) {
    if (!def.create) continue;
    if (auto err = open_window(def)) {
      out.error = "window " + def.label + ": " + *err;
      return out;
    }
  }
  // The loop is ended by the destruction of the last window, so it is not entered when no window
  // is open. While running_ is set, exit() closes windows; outside the loop it just records the
  // code.
  if (!exit_requested_ && !windows_.empty()) {
    running_ = true;
    platform_->run();
    running_ = false;
  }
  out.exit_code = exit_code_;
  out.restart = restart_requested_;
  return out;
}

// Serves the configured windows as well as those a page asks for. The window and its page state
// are entered under the label only once the platform has created it, so a failure leaves neither
// behind.
std::optional<std::string> Runtime::open_window(const context::WindowDefinition& def) {
  if (windows_.count(def.label)) return "a window with the label " + def.label + " already exists";
  WindowSpec spec;
  spec.definition = def;
  spec.url = resolve_window_url(def.url, own_origin());
  // The scripts added below carry the call token, so a foreign address is turned down before a
  // window exists that could hand it over.
  if (!is_own_address(spec.url, own_origin())) return "a window shows only the application's own pages, not " + spec.url;
  Json labels{{"window", def.label}, {"webview", def.label}};
  spec.page_scripts.push_back(replace_all(std::string(scripts::host_flag), "__LABELS_JSON__", dump(labels)));
  spec.page_scripts.push_back(replace_all(
      replace_all(std::string(scripts::bridge), "__IPC_URL__", own_origin() + std::string(ipc::kPathPrefix)),
      "__IPC_TOKEN__", ipc_token_));
  spec.page_scripts.emplace_back(scripts::drag_region);
  // Plug-in scripts come after the bridge, so it is already in place when they run.
  for (const auto& s : page_scripts_) spec.page_scripts.push_back(s);
  // The callbacks outlive this call, and def may belong to a caller's temporary, so they capture a
  // copy.
  std::string label = def.label;
  WindowEvents ev;
  ev.moved = [this, label](PhysicalPosition pos) {
    auto& last = last_position_[label];
    // The same position reported again is dropped: two notices of (10, 20) in a row give one
    // event.
    if (last.x == pos.x && last.y == pos.y) return;
    last = pos;
    emit_to_listeners(kMoveEvent, Json{{"x", pos.x}, {"y", pos.y}}, label);
  };
  ev.destroyed = [this, label] { on_window_destroyed(label); };
  ev.navigation = [this, label](NavigationStep step, const std::string& uri, bool user_gesture) {
    return on_navigation(label, step, uri, user_gesture);
  };
  ev.page_crashed = [this, label] { on_page_crashed(label); };
  ev.close_requested = [this, label] { return on_close_requested(label); };
  // Copied out first, because spec is moved into create_window() and the page state below still
  // needs the address.
  std::string route = spec.url;
  auto w = platform_->create_window(std::move(spec), std::move(ev));
  if (!w) return "the window could not be created";
  windows_.emplace(label, std::move(w));
  pages_.insert_or_assign(label, PageState{std::move(route), CrashRecovery(clock_)});
  return std::nullopt;
}

// Lets a page open one address a second without the user's gesture. A refusal does not restart the
// second: after an opening at 0 s, a try at 0.6 s is refused and one at 1.1 s goes through. A
// gesture passes at any time and counts as the latest opening.
bool Runtime::may_open_outside(PageState& page, bool user_gesture) {
  const auto now = clock_();
  if (!user_gesture && page.last_outside && now - *page.last_outside < std::chrono::seconds(1)) return false;
  page.last_outside = now;
  return true;
}

// Gets the verdict from judge_navigation() and then carries out its side effects: remembering the
// route, dropping the old page's listeners, opening the address outside or going back to the
// route. The result tells the engine whether to go on.
bool Runtime::on_navigation(const std::string& label, NavigationStep step, const std::string& uri, bool user_gesture) {
  auto verdict = judge_navigation(step, uri, own_origin());
  auto page = pages_.find(label);
  // Steps reported while create_window() is still running, or after the window has gone, find no
  // page state; the verdict alone decides then.
  if (page == pages_.end()) return verdict.allow;
  // Only our own addresses become the route, so it can serve as the place to return to after a
  // foreign page or a crash.
  if (step == NavigationStep::Committed && verdict.allow) page->second.route = uri;
  // A new top document (a reload too) numbers its callbacks afresh and listens for itself: the old
  // page's listeners would call into the new one and hold a close for a page that is gone.
  if (step == NavigationStep::Committed) {
    events_.drop_webview(label);
    tell_page_gone(label);
  }
  // The engine knows of the gesture only when the navigation starts; its top document comes after.
  if (step == NavigationStep::AnyFrame) page->second.gesture_uri = user_gesture ? uri : std::string();
  if (step == NavigationStep::TopDocument || step == NavigationStep::Unreachable) {
    // The remembered gesture counts only for the address it was seen with, so a redirect to
    // another address loses it. It is cleared on a mismatch too, so one click does not vouch for a
    // later navigation.
    user_gesture = user_gesture || (!page->second.gesture_uri.empty() && page->second.gesture_uri == uri);
    page->second.gesture_uri.clear();
  }
  if (verdict.open_outside) {
    if (may_open_outside(page->second, user_gesture)) {
      open_outside(label, uri);
    } else {
      std::fprintf(stderr, "%s was not opened outside: window %s asked again within a second without a user's gesture\n",
                   uri.c_str(), label.c_str());
    }
  }
  if (verdict.back_to_route) {
    // Not from inside the engine's own notification.
    platform_->post([this, label] {
      // Looked up when the task runs, since the window may have been destroyed and the route may
      // have changed after posting.
      auto* w = find_window(label);
      auto p = pages_.find(label);
      if (w && p != pages_.end()) w->webview().load(p->second.route);
    });
  }
  return verdict.allow;
}

void Runtime::on_page_crashed(const std::string& label) {
  auto page = pages_.find(label);
  if (page == pages_.end()) return;
  // Decided here and not in the posted task, so that the time between two crashes is measured at
  // the crashes themselves.
  auto action = page->second.recovery.crashed();
  platform_->post([this, label, action] {
    auto* w = find_window(label);
    auto p = pages_.find(label);
    if (!w || p == pages_.end()) return;
    // A page that changed its address in place (history) is reloaded there.
    std::string current = w->webview().uri();
    // The current address is used while it is one of ours; an empty or foreign one gives way to
    // the last committed route.
    const std::string& route = is_own_address(current, own_origin()) ? current : p->second.route;
    if (action == CrashRecovery::Action::Reload) return w->webview().load(route);
    std::string html = kErrorPageFallback;
    if (auto bytes = ctx_.assets ? ctx_.assets->get(kErrorPage) : std::nullopt) html.assign(bytes->begin(), bytes->end());
    // Shown under the route's address, so the reload button brings back the page that crashed and
    // not the error page.
    w->webview().show_in_place(html, route);
  });
}

// Runs the opener command on the window's behalf. It passes the same admission as a page's call
// and takes the admitted scopes along, so the window's permissions also apply to addresses the
// host hands over itself.
void Runtime::open_outside(const std::string& label, const std::string& uri) {
  static constexpr const char* kOpenUrl = "plugin:opener|open_url";
  auto adm = context::admit(*ctx_.permissions, registered_, kOpenUrl, label, label, /*local=*/true);
  Plugin* opener = nullptr;
  // The opener stays null when the admission names no plug-in or no registered plug-in has that
  // name; the message below tells a refusal from a missing opener.
  for (auto& p : plugins_) {
    if (adm.kind == context::Admission::Kind::Plugin && p->name() == adm.plugin) opener = p.get();
  }
  if (!opener) {
    std::fprintf(stderr, "%s was refused in window %s and could not be opened outside: %s\n", uri.c_str(), label.c_str(),
                 adm.admitted() ? "no opener" : adm.error.c_str());
    return;
  }
  Invocation inv;
  inv.plugin = adm.plugin;
  inv.command = adm.command;
  inv.args = Json{{"url", uri}};
  inv.window_label = label;
  inv.webview_label = label;
  inv.command_scopes = std::move(adm.command_scopes);
  inv.global_scope = std::move(adm.global_scope);
  // No page waits for this answer, so a failure goes to the error output.
  inv.reply = std::make_shared<HostReply>("opening " + uri + " outside");
  opener->invoke(std::move(inv));
}

// Decides whether a window may close at once (false) or has to wait for its page (true). With no
// listener in its own page it closes. Otherwise the listeners are told, the label goes into held_,
// and the window ends when the page destroys it or the timer does.
bool Runtime::on_close_requested(const std::string& label) {
  // Further requests while the window is held send no second event and start no second timer.
  if (held_.count(label)) return true;
  std::vector<Listener> page;
  for (const auto& l : events_.targets(kCloseRequestedEvent, label)) {
    // Listeners in other pages can match the event as well, but they must not hold this window
    // open.
    if (l.webview == label) page.push_back(l);
  }
  if (page.empty()) return false;
  held_.insert(label);
  for (const auto& l : page) {
    call_page(l.webview, l.handler, Json{{"event", kCloseRequestedEvent}, {"id", l.id}, {"payload", nullptr}});
  }
  platform_->post_after(kCloseWaitMs, [this, label] {
    // The label has left held_ when the window was destroyed in the meantime, so nothing remains
    // to be done.
    if (!held_.count(label)) return;
    if (auto* w = find_window(label)) w->destroy();
  });
  return true;
}

void Runtime::on_window_destroyed(const std::string& label) {
  held_.erase(label);
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  // The toolkit is still inside the window's destroy signal: free it on the next turn.
  closing_.push_back(std::move(it->second));
  // Taken out before the plug-ins are told, so lookups no longer find the window, and the test for
  // the last window below counts only the others.
  windows_.erase(it);
  last_position_.erase(label);
  pages_.erase(label);
  events_.drop_webview(label);
  tell_page_gone(label);
  platform_->post([this] { closing_.clear(); });
  // Before the loop starts there is nothing to quit; run() then sees the empty map itself.
  if (windows_.empty() && running_) platform_->quit();
}

// Webview labels are the window labels (one webview a window), as every Invocation carries them.
void Runtime::tell_page_gone(const std::string& label) {
  for (auto& p : plugins_) p->page_gone(label);
}

// The pointer is not owned and ends with the window, so deferred tasks capture the label and call
// this again instead of keeping the pointer.
Window* Runtime::find_window(const std::string& label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::vector<std::string> Runtime::window_labels() const {
  std::vector<std::string> out;
  for (const auto& [label, w] : windows_) out.push_back(label);
  return out;
}

bool Runtime::unminimize(const std::string& label) {
  auto* w = find_window(label);
  return w && w->unminimize();
}

bool Runtime::set_focus(const std::string& label) {
  auto* w = find_window(label);
  return w && w->focus();
}

void* Runtime::native_window(const std::string& label) {
  auto* w = find_window(label);
  return w ? w->native_handle() : nullptr;
}

void Runtime::exit(int code) {
  if (!running_) {
    // With no loop running there are no windows to wind down here: run() tests the flag after each
    // plug-in's set-up and again before entering the loop. A further call at this stage replaces
    // the code.
    exit_requested_ = true;
    exit_code_ = code;
    return;
  }
  // One exit at a time: the first one's code stands.
  if (exit_requested_) return;
  exit_requested_ = true;
  exit_code_ = code;
  // Every window goes as if it were closed: a page that listens keeps its window until its last requests
  // have answered (or the close's bound), and the loop ends with the last window.
  for (const auto& label : window_labels()) {
    // The loop walks a copy of the labels, because destroying a window takes its entry out of
    // windows_. A held window is skipped here and ends later through its page or the timer.
    if (on_close_requested(label)) continue;
    if (auto* w = find_window(label)) w->destroy();
  }
}

void Runtime::restart() {
  // After an install the installer starts the program again; a restart now would race it.
  if (exit_requested_) return;
  // Set before exit(), and passed on by run() in its outcome; the program is started again after
  // this Runtime has been destroyed.
  restart_requested_ = true;
  exit(0);
}

std::unique_ptr<Channel> Runtime::channel(const std::string& webview_label, const Json& ref) {
  auto id = ipc::channel_id(ref);
  if (!id) return nullptr;
  return std::make_unique<PageChannel>(*this, webview_label, *id);
}

void Runtime::emit(const std::string& event, const Json& payload) { emit_to_listeners(event, payload, std::nullopt); }

void Runtime::emit_to_listeners(const std::string& event, const Json& payload, const std::optional<std::string>& source) {
  // Without a source the listeners' targets are not compared, so emit() reaches each listener of
  // the event. Every one gets its own id next to the shared payload.
  for (const auto& l : events_.targets(event, source)) {
    call_page(l.webview, l.handler, Json{{"event", event}, {"id", l.id}, {"payload", payload}});
  }
}

void Runtime::call_page(const std::string& webview_label, std::uint32_t callback, const Json& payload) {
  auto* w = find_window(webview_label);
  if (!w) return;
  // The guard makes the script do nothing in a document that lacks the host object. The payload is
  // JSON in pure ASCII, so it stays a single argument whatever text it holds: callback 7 with a
  // null payload ends in "__dispatch(7,null)".
  w->webview().evaluate("window.__VANTREL_HOST__&&window.__VANTREL_HOST__.__dispatch(" + std::to_string(callback) +
                        "," + dump(payload) + ")");
}

// ---- the application scheme

void Runtime::handle_scheme(SchemeRequest req, SchemeResponder respond) {
  // Calls are split off before the method test below, because they come as POST, which the asset
  // part answers with 405.
  if (auto cmd = ipc::command_from_path(req.path)) {
    handle_ipc(*cmd, std::move(req), std::move(respond));
    return;
  }
  SchemeResponse r;
  if (req.method != "GET" && req.method != "HEAD") {
    r.status = 405;
    r.content_type = "text/plain";
    r.body = to_bytes("method not allowed");
    respond(std::move(r));
    return;
  }
  auto asset = ctx_.assets ? ctx_.assets->resolve(req.path) : std::nullopt;
  if (!asset) {
    r.status = 404;
    r.content_type = "text/plain";
    r.body = to_bytes("not found");
    respond(std::move(r));
    return;
  }
  r.content_type = std::string(asset->media_type);
  r.body = std::move(asset->bytes);
  respond(std::move(r));
}

// Takes a call through caller check, admission, argument parsing and dispatch, in this order, so
// the body of a refused call is not parsed. Each step that fails answers the page through the
// reply and ends the call.
void Runtime::handle_ipc(const std::string& command, SchemeRequest req, SchemeResponder respond) {
  if (req.method == "OPTIONS") {
    // No CORS grant: a preflight from another origin fails and its call never comes.
    SchemeResponse r;
    r.status = 403;
    r.content_type = "text/plain";
    respond(std::move(r));
    return;
  }
  // A call is local only as a POST from our own document in a window that is still open. One that
  // fails this is not dropped here: admission judges it as not local, and the reply is made
  // readable to other origins.
  const bool local = req.method == "POST" && ipc::is_own_caller(req, own_origin(), ipc_token_) && find_window(req.webview_label);
  const std::string window_label = req.webview_label;
  auto reply = std::make_shared<SchemeReply>(std::move(respond), !local);
  auto adm = context::admit(*ctx_.permissions, registered_, command, window_label, window_label, local);
  if (!adm.admitted()) {
    reply->reject(adm.error);
    return;
  }
  auto parsed = ipc::parse_arguments(req);
  if (!parsed.value) {
    reply->reject(parsed.error);
    return;
  }
  Invocation inv;
  // An application command carries an empty plug-in name.
  inv.plugin = adm.kind == context::Admission::Kind::Plugin ? adm.plugin : std::string();
  inv.command = adm.command;
  inv.args = std::move(parsed.value->args);
  inv.raw = std::move(parsed.value->raw);
  inv.headers = std::move(parsed.value->headers);
  inv.window_label = window_label;
  inv.webview_label = window_label;
  inv.command_scopes = std::move(adm.command_scopes);
  inv.global_scope = std::move(adm.global_scope);
  // This function keeps its own share of the reply, so it can still reject after inv has been
  // moved into a plug-in. If an answer was already given, the rejection has no effect.
  inv.reply = reply;

  try {
    if (adm.kind == context::Admission::Kind::Application) {
      // A missing handler and a handler that returns false give the same answer.
      if (!handler_ || !handler_(inv)) reply->reject("Command " + command + " not found");
      return;
    }
    // The framework's groups are tried first, so a plug-in that had the name of a group would not
    // receive the call.
    for (auto group : context::framework_command_groups()) {
      if (group == inv.plugin) {
        framework_command(std::move(inv));
        return;
      }
    }
    for (auto& p : plugins_) {
      if (p->name() == inv.plugin) {
        p->invoke(std::move(inv));
        return;
      }
    }
    reply->reject("plugin " + adm.plugin + " not found");
  } catch (const std::exception& e) {
    // Keeps a command's exception from reaching the engine's callback and tells the page instead.
    // This covers only what runs inside the call; work a plug-in finishes later on the main loop
    // is outside this try.
    reply->reject(std::string("Command ") + command + " failed: " + e.what());
  }
}

// ---- the framework's own commands

void Runtime::framework_command(Invocation inv) {
  const std::string key = "plugin:" + inv.plugin + "|" + inv.command;
  if (inv.plugin == "window") return window_command(inv);
  if (inv.plugin == "webview") return webview_command(inv);
  if (inv.plugin == "event") return event_command(inv);
  if (inv.plugin == "resources" && inv.command == "close") {
    auto rid = inv.args.find("rid");
    // Negative numbers, fractions and strings are refused here, so the conversion below gets an
    // unsigned integer.
    if (rid == inv.args.end() || !rid->is_number_unsigned()) return inv.reply->reject("invalid arguments: rid must be a resource id");
    // The result is not used, so closing an id that is already closed resolves as well.
    resources_.close(rid->get<std::uint32_t>());
    return inv.reply->resolve(nullptr);
  }
  if (inv.plugin == "app") {
    if (inv.command == "version") return inv.reply->resolve(ctx_.config.version);
    if (inv.command == "name") return inv.reply->resolve(ctx_.config.productName);
    if (inv.command == "identifier") return inv.reply->resolve(ctx_.config.identifier);
  }
  inv.reply->reject(key + " is not supported on this platform");
}

void Runtime::window_command(Invocation& inv) {
  const auto& c = inv.command;
  // Needs no target window, so it is answered before the label is looked up.
  if (c == "get_all_windows") return inv.reply->resolve(window_labels());
  const std::string label = label_arg(inv);
  auto* w = find_window(label);
  if (!w) return inv.reply->reject("window not found: " + label);
  if (c == "close") {
    // Answered first, because the page that asked may live in this very window and could not
    // receive the answer once it has gone.
    inv.reply->resolve(nullptr);
    w->close();
    return;
  }
  if (c == "destroy") {
    inv.reply->resolve(nullptr);
    w->destroy();
    return;
  }
  if (c == "minimize") return w->minimize(), inv.reply->resolve(nullptr);
  if (c == "maximize") return w->maximize(), inv.reply->resolve(nullptr);
  if (c == "toggle_maximize" || c == "internal_toggle_maximize") {
    // The internal form leaves a window of fixed size alone and still resolves; the plain toggle
    // does not look at that.
    if (c == "internal_toggle_maximize" && !w->is_resizable()) return inv.reply->resolve(nullptr);
    w->is_maximized() ? w->unmaximize() : w->maximize();
    return inv.reply->resolve(nullptr);
  }
  if (c == "is_maximized") return inv.reply->resolve(w->is_maximized());
  if (c == "scale_factor") return inv.reply->resolve(w->scale_factor());
  if (c == "title") return inv.reply->resolve(w->title());
  if (c == "inner_size") {
    auto s = w->inner_size();
    return inv.reply->resolve(Json{{"width", s.width}, {"height", s.height}});
  }
  if (c == "current_monitor") {
    auto m = w->current_monitor();
    // An unknown monitor is a null result for the page, not an error.
    if (!m) return inv.reply->resolve(nullptr);
    return inv.reply->resolve(Json{{"name", m->name},
                                   {"scaleFactor", m->scale_factor},
                                   {"position", {{"x", m->position.x}, {"y", m->position.y}}},
                                   {"size", {{"width", m->size.width}, {"height", m->size.height}}}});
  }
  if (c == "start_dragging") {
    if (!w->start_dragging()) return inv.reply->reject("dragging could not start: no pointer press in the window");
    return inv.reply->resolve(nullptr);
  }
  if (c == "set_min_size") {
    auto v = inv.args.find("value");
    // A missing or null value removes the minimum size, while a value of the wrong shape is
    // refused further down, so a mistake does not silently remove the limit.
    if (v == inv.args.end() || v->is_null()) {
      w->set_min_size(std::nullopt);
      return inv.reply->resolve(nullptr);
    }
    auto size = size_arg(*v);
    if (!size) return inv.reply->reject("invalid arguments: value must be a size {width, height}");
    w->set_min_size(size);
    return inv.reply->resolve(nullptr);
  }
  inv.reply->reject("plugin:window|" + c + " is not supported on this platform");
}

void Runtime::webview_command(Invocation& inv) {
  const auto& c = inv.command;
  if (c == "create_webview_window") {
    // exit() goes over the windows open at its call, so one added afterwards would not be closed
    // by it and would keep the loop running.
    if (exit_requested_) return inv.reply->reject("the application is exiting");
    auto opts = inv.args.find("options");
    if (opts == inv.args.end()) return inv.reply->reject("invalid arguments: options are required");
    auto parsed = window_options_from_json(*opts);
    if (!parsed.value) return inv.reply->reject(parsed.error);
    // Goes through the same checks as a configured window, so a page can neither reuse an open
    // label nor open a foreign address.
    if (auto err = open_window(*parsed.value)) return inv.reply->reject(*err);
    return inv.reply->resolve(nullptr);
  }
  if (c == "get_all_webviews") {
    Json list = Json::array();
    for (const auto& [label, w] : windows_) list.push_back({{"label", label}, {"windowLabel", label}});
    return inv.reply->resolve(list);
  }
  const std::string label = label_arg(inv);
  auto* w = find_window(label);
  if (!w) return inv.reply->reject("webview not found: " + label);
  if (c == "set_webview_zoom") {
    auto v = inv.args.find("value");
    // The type is tested before the value is read, because reading a double from a non-number
    // throws. Zero and negative factors are refused.
    if (v == inv.args.end() || !v->is_number() || v->get<double>() <= 0)
      return inv.reply->reject("invalid arguments: value must be a positive zoom factor");
    w->webview().set_zoom(v->get<double>());
    return inv.reply->resolve(nullptr);
  }
  if (c == "webview_close") {
    // The answer goes out before the close, as the web view being closed may be the one that
    // asked.
    inv.reply->resolve(nullptr);
    w->close();
    return;
  }
  inv.reply->reject("plugin:webview|" + c + " is not supported on this platform");
}

void Runtime::event_command(Invocation& inv) {
  const auto& c = inv.command;
  auto str = [&](const char* k) -> std::optional<std::string> {
    auto it = inv.args.find(k);
    if (it == inv.args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto event = str("event");
  // Required for each event command. The registry takes an empty name in unlisten() as any event,
  // and this keeps a page's call from reaching that case.
  if (!event || event->empty()) return inv.reply->reject("invalid arguments: event must be a non-empty string");
  if (c == "listen") {
    auto handler = inv.args.find("handler");
    if (handler == inv.args.end() || !handler->is_number_unsigned())
      return inv.reply->reject("invalid arguments: handler must be a callback number");
    Listener l;
    l.event = *event;
    // Taken from the call and not from its arguments, so a page can register callbacks only in its
    // own web view.
    l.webview = inv.webview_label;
    l.handler = handler->get<std::uint32_t>();
    // The target is optional; when it is left out, kind and label stay empty and the listener
    // accepts any source.
    if (auto t = inv.args.find("target"); t != inv.args.end() && t->is_object()) {
      if (auto k = t->find("kind"); k != t->end() && k->is_string()) l.target_kind = k->get<std::string>();
      if (auto lb = t->find("label"); lb != t->end() && lb->is_string()) l.target_label = lb->get<std::string>();
    }
    // The page receives the listener's id and gives it back as eventId to stop listening.
    return inv.reply->resolve(events_.listen(std::move(l)));
  }
  if (c == "unlisten") {
    auto id = inv.args.find("eventId");
    if (id == inv.args.end() || !id->is_number_unsigned()) return inv.reply->reject("invalid arguments: eventId must be a number");
    // An id that matches nothing still resolves, so stopping twice is no error for the page.
    events_.unlisten(*event, id->get<std::uint32_t>());
    return inv.reply->resolve(nullptr);
  }
  Json payload = inv.args.contains("payload") ? inv.args["payload"] : Json(nullptr);
  if (c == "emit") {
    emit_to_listeners(*event, payload, std::nullopt);
    return inv.reply->resolve(nullptr);
  }
  if (c == "emit_to") {
    std::optional<std::string> target;
    if (auto t = inv.args.find("target"); t != inv.args.end()) {
      // A plain string or an object with a string label names the target. Other shapes leave it
      // empty, and the event then goes to all its listeners, as with emit.
      if (t->is_string()) target = t->get<std::string>();
      else if (t->is_object() && t->contains("label") && (*t)["label"].is_string()) target = (*t)["label"].get<std::string>();
    }
    emit_to_listeners(*event, payload, target);
    return inv.reply->resolve(nullptr);
  }
  inv.reply->reject("plugin:event|" + c + " is not supported on this platform");
}

}  // namespace vantrel::fw
