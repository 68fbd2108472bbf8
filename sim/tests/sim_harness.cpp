/*
 * Runs a sim app on a background thread with its own GLib main context and gives tests blocking
 * HTTP calls and WebSocket clients to reach it. The constructor waits until the server listens or
 * reports an error; the destructor quits the loop from within and then joins the thread. Requests
 * all pass through callRaw, and the sign-in helpers build on each other: an access token buys a
 * trading token, and a token buys a socket key. Each WsClient has a separate context that runs
 * only during its own calls, collecting frames in seen_ while pos_ marks how far next() has read.
 */
#include "sim_harness.hpp"

#include <future>
#include <stdexcept>

#include "core/random.hpp"
#include "identity/password_cipher.hpp"
#include "sim/build_settings.hpp"

namespace simtest {

// The generator is static, so it carries on between calls and each call draws a new 8-byte salt.
// std::get throws if the cipher returned something other than the encrypted string.
std::string encrypt(const std::string& plain) {
  static sim::Random salts(sim::Random::systemSeed());
  auto out = sim::identity::encryptPassword(plain, sim::build::kPassphrase, salts.bytes(8));
  return std::get<std::string>(out);
}

SimHarness::SimHarness(sim::SimOptions options) {
  if (!options.seed) options.seed = 42;
  // A fixed moment of the Jakarta week (a Wednesday evening, market closed), so that no test reads the
  // time of day; tests that need a session pin it or start the clock elsewhere.
  if (!options.startTime) options.startTime = sim::parseWallTime(kDefaultStart);
  // Port 0 lets the system pick a free port, so harnesses can run side by side; the real address
  // is read from the app once it listens.
  options.port = 0;
  options.quiet = true;
  // Tests move the market by stepping it through the control surface.
  options.marketIntervalMs = 0;
  if (options.passphrase.empty()) options.passphrase = sim::build::kPassphrase;
  std::promise<std::string> ready;
  auto readyFuture = ready.get_future();
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  // The options are captured by copy because the thread goes on using them after the constructor's
  // parameter is gone.
  thread_ = std::thread([this, options, &ready] {
    g_main_context_push_thread_default(context_);
    {
      // The app lives in an inner block so that it is built after the context is pushed and
      // destroyed before it is popped. Sources it attaches to the thread's default context thus
      // belong to the one this loop runs.
      sim::SimApp app(options);
      auto listening = app.listen();
      if (auto* err = std::get_if<std::string>(&listening)) {
        ready.set_value("error: " + *err);
      } else {
        ready.set_value(app.baseUrl());
        g_main_loop_run(loop_);
      }
    }
    g_main_context_pop_thread_default(context_);
  });
  baseUrl_ = readyFuture.get();
  if (baseUrl_.rfind("error:", 0) == 0) throw std::runtime_error(baseUrl_);
  session_ = soup_session_new();
}

SimHarness::~SimHarness() {
  g_object_unref(session_);
  // The quit is queued as a source on the sim's context and so runs inside the loop. A direct
  // g_main_loop_quit made before the thread had entered g_main_loop_run would be lost, and the
  // join would wait forever.
  g_main_context_invoke(
      context_, [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_);
  // The thread uses the loop and the context until its last line, so both may be released only
  // after the join.
  thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

Answer SimHarness::call(const std::string& method, const std::string& path, const std::optional<Json>& body,
                        const std::string& bearer, const std::map<std::string, std::string>& headers) {
  if (body) return callRaw(method, path, "application/json", body->dump(), bearer, headers);
  return callRaw(method, path, "", std::nullopt, bearer, headers);
}

// Any HTTP status, errors included, comes back as an Answer for the test to judge. Only a bad URL
// or a failed transport throws.
Answer SimHarness::callRaw(const std::string& method, const std::string& path, const std::string& contentType,
                           const std::optional<std::string>& body, const std::string& bearer,
                           const std::map<std::string, std::string>& headers) {
  SoupMessage* msg = soup_message_new(method.c_str(), (baseUrl_ + path).c_str());
  if (!msg) throw std::runtime_error("bad URL " + path);
  SoupMessageHeaders* out = soup_message_get_request_headers(msg);
  if (!bearer.empty()) soup_message_headers_replace(out, "Authorization", ("Bearer " + bearer).c_str());
  // Applied after the bearer and with replace, so an Authorization entry in the map wins over the
  // bearer argument.
  for (const auto& [k, v] : headers) soup_message_headers_replace(out, k.c_str(), v.c_str());
  if (body) {
    GBytes* bytes = g_bytes_new(body->data(), body->size());
    soup_message_set_request_body_from_bytes(msg, contentType.c_str(), bytes);
    // The message keeps its own reference to the bytes, so ours can go right away.
    g_bytes_unref(bytes);
  }
  GError* err = nullptr;
  GBytes* result = soup_session_send_and_read(session_, msg, nullptr, &err);
  if (!result) {
    std::string text = err ? err->message : "request failed";
    g_clear_error(&err);
    g_object_unref(msg);
    throw std::runtime_error(text);
  }
  Answer a;
  a.status = soup_message_get_status(msg);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(result, &size));
  // g_bytes_get_data may return null for an empty body, which leaves a.body empty.
  if (data) a.body.assign(data, size);
  g_bytes_unref(result);
  SoupMessageHeadersIter it;
  soup_message_headers_iter_init(&it, soup_message_get_response_headers(msg));
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&it, &name, &value)) {
    std::string k = name;
    for (auto& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // When a header is repeated, the last value stays.
    a.headers[k] = value;
  }
  g_object_unref(msg);
  // With exceptions off, a body that is not JSON yields a discarded value. It is turned into null
  // so that Answer's helpers fall back to their empty results.
  a.json = Json::parse(a.body, nullptr, false);
  if (a.json.is_discarded()) a.json = nullptr;
  return a;
}

Answer SimHarness::login(const std::string& username, const std::string& password) {
  return call("POST", "/api/identity/login", Json{{"username", username}, {"password", encrypt(password)}});
}

std::string SimHarness::accessToken(const std::string& username, const std::string& password) {
  const auto a = login(username, password);
  if (a.status != 200) throw std::runtime_error("sign-in failed: " + a.body);
  return a.data()["token"]["accessToken"].get<std::string>();
}

std::string SimHarness::tradingToken(const std::string& access, const std::string& pin) {
  const auto a = call("POST", "/api/identity/trade/login", Json{{"pin", pin}}, access);
  if (a.status != 200) throw std::runtime_error("trade sign-in failed: " + a.body);
  return a.data()["token"]["accessToken"].get<std::string>();
}

std::string SimHarness::socketKey(const std::string& kind, const std::string& bearer) {
  const auto a = call("POST", "/api/identity/socket-token/" + kind, std::nullopt, bearer);
  // The string check comes before get(), so a refusal reports the server's body and not a JSON
  // type error.
  if (a.status != 200 || !a.data().is_string()) throw std::runtime_error("socket key refused: " + a.body);
  return a.data().get<std::string>();
}

namespace {

// Filled in by the handshake's callback: done means that it has finished, after which ws is set on
// success and error on failure.
struct ConnectWait {
  SoupWebsocketConnection* ws = nullptr;
  GError* error = nullptr;
  bool done = false;
};

gboolean onCap(gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return G_SOURCE_REMOVE;
}

}  // namespace

bool WsClient::iterateUntil(const std::function<bool()>& done) {
  // A hang guard only: the waits end as soon as the awaited frame or state is there.
  g_main_context_push_thread_default(context_);
  bool capped = false;
  // The cap is a 10-second source on the same context, so it also wakes the blocking iteration
  // below when no frame ever arrives.
  GSource* cap = g_timeout_source_new(10000);
  g_source_set_callback(cap, &onCap, &capped, nullptr);
  g_source_attach(cap, context_);
  // `done` may consume what it found, so it is asked once per wake-up and its answer kept.
  bool finished = done();
  while (!finished && !capped) {
    g_main_context_iteration(context_, TRUE);
    finished = done();
  }
  // The source points at a local variable, so it must be detached before this function returns.
  g_source_destroy(cap);
  g_source_unref(cap);
  g_main_context_pop_thread_default(context_);
  return finished;
}

WsClient::Result WsClient::connect(const std::string& url, const std::string& origin) {
  Result r;
  std::unique_ptr<WsClient> c(new WsClient());
  c->context_ = g_main_context_new();
  g_main_context_push_thread_default(c->context_);
  c->session_ = soup_session_new();
  SoupMessage* msg = soup_message_new("GET", url.c_str());
  ConnectWait wait;
  // An empty origin is passed as null, so no Origin header is asked for.
  soup_session_websocket_connect_async(
      c->session_, msg, origin.empty() ? nullptr : origin.c_str(), nullptr, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        auto* w = static_cast<ConnectWait*>(data);
        w->ws = soup_session_websocket_connect_finish(SOUP_SESSION(source), res, &w->error);
        w->done = true;
      },
      &wait);
  c->iterateUntil([&] { return wait.done; });
  g_main_context_pop_thread_default(c->context_);
  r.status = soup_message_get_status(msg);
  g_object_unref(msg);
  // On failure c still has a null ws_, which its destructor allows for, and the caller gets the
  // status and the error text in place of a client.
  if (!wait.ws) {
    r.error = wait.error ? wait.error->message : "no answer";
    g_clear_error(&wait.error);
    return r;
  }
  c->ws_ = wait.ws;
  // The context does not run between the end of the handshake and these lines, so frames wait
  // until the handlers are in place. The raw pointer stays valid when the unique_ptr is moved into
  // the result.
  g_signal_connect(c->ws_, "message", G_CALLBACK(&WsClient::onMessage), c.get());
  g_signal_connect(c->ws_, "closed", G_CALLBACK(&WsClient::onClosed), c.get());
  r.client = std::move(c);
  return r;
}

WsClient::~WsClient() {
  g_main_context_push_thread_default(context_);
  if (ws_) {
    // Disconnected before the close, so that the iterations below cannot call back into an object
    // being destroyed.
    g_signal_handlers_disconnect_by_data(ws_, this);
    if (soup_websocket_connection_get_state(ws_) == SOUP_WEBSOCKET_STATE_OPEN)
      soup_websocket_connection_close(ws_, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
    g_object_unref(ws_);
  }
  if (session_) g_object_unref(session_);
  while (g_main_context_pending(context_)) g_main_context_iteration(context_, FALSE);
  g_main_context_pop_thread_default(context_);
  g_main_context_unref(context_);
}

void WsClient::onMessage(SoupWebsocketConnection*, gint type, GBytes* message, gpointer self) {
  if (type != SOUP_WEBSOCKET_DATA_TEXT) return;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(message, &size));
  static_cast<WsClient*>(self)->seen_.emplace_back(data ? data : "", size);
}

void WsClient::onClosed(SoupWebsocketConnection*, gpointer self) { static_cast<WsClient*>(self)->closed_ = true; }

void WsClient::send(const std::string& text) {
  // The connection's I/O sources belong to the thread-default context of each call.
  g_main_context_push_thread_default(context_);
  soup_websocket_connection_send_text(ws_, text.c_str());
  g_main_context_pop_thread_default(context_);
}

// Reads on from pos_ and consumes every frame it passes, so a frame skipped here is not offered to
// a later call. An empty match accepts any frame. A closed connection ends the wait with nothing
// found.
std::optional<std::string> WsClient::next(const std::function<bool(const std::string&)>& match) {
  std::optional<std::string> found;
  iterateUntil([&] {
    for (; pos_ < seen_.size(); ++pos_) {
      if (!match || match(seen_[pos_])) {
        found = seen_[pos_++];
        return true;
      }
    }
    return closed_;
  });
  return found;
}

// This moves pos_ past the pong: later next() calls start after it, while the frames that came
// before remain in seen().
bool WsClient::sync() {
  send("ping");
  return next([](const std::string& f) { return f == "pong"; }).has_value();
}

bool WsClient::waitClosed() { return iterateUntil([&] { return closed_; }); }

}  // namespace simtest
