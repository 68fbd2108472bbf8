/*
 * Runs HTTP requests for the pages through libsoup and hands the answers back piece by piece.
 * fetch validates a request and stores it under an id, fetch_send starts it, and on_sent either
 * sends the next redirect hop or turns the answer into a Body with its own id, which read_body and
 * on_read then drain. All of them share one State, which running calls refer to only weakly and by
 * id, so a callback that comes late finds nothing and just releases its results. State has no
 * lock: commands and callbacks must run on the same thread.
 */
#include <vantrel/plugins/http.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <vantrel/plugins/common/args.hpp>
#include <vantrel/plugins/common/tls_trust.hpp>
#include <vantrel/plugins/http_scope.hpp>

#include "scope_internal.hpp"

namespace vantrel::plugins {

namespace {

using fw::Bytes;
using fw::Json;

// The 20th redirect is still followed, the 21st ends the request.
constexpr int kMaxRedirects = 20;
// Upper limit of one read. With its marker byte a chunk is at most 65537 bytes long.
constexpr gsize kChunkSize = 64 * 1024;
const char* const kCancelled = "Request cancelled";
// Completes the sentence "body <id> was ..." in read_body, like the other texts given to
// mark_closed.
const char* const kClosedWithPage = "closed with its page";

// Accepts HTTP token characters only, for methods and header names. A space or line break there
// would change the structure of the request. The unsigned parameter matters, as isalnum is
// undefined for negative values.
bool is_token(const std::string& s) {
  if (s.empty()) return false;
  static const std::string extra = "!#$%&'*+-.^_`|~";
  return std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || extra.find(static_cast<char>(c)) != std::string::npos;
  });
}

// A line break would end the header and begin another one. An empty value is allowed.
bool is_header_value(const std::string& s) {
  return std::none_of(s.begin(), s.end(), [](unsigned char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// HEAD is tested apart from this, because there the method decides and not the status.
bool no_body_status(guint status) {
  return status == 101 || status == 103 || status == 204 || status == 205 || status == 304;
}

// 304 is left out on purpose of the logic below: it goes to the page as an ordinary answer without
// a body.
bool is_redirect(guint status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Copies the text and frees GLib's string; a null result becomes an empty string.
std::string uri_text(GUri* uri) {
  char* s = g_uri_to_string(uri);
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

bool same_origin(GUri* a, GUri* b) {
  auto port = [](GUri* u) {
    int p = g_uri_get_port(u);
    if (p >= 0) return p;
    return lower(g_uri_get_scheme(u)) == "https" ? 443 : 80;
  };
  return lower(g_uri_get_scheme(a)) == lower(g_uri_get_scheme(b)) &&
         lower(g_uri_get_host(a) ? g_uri_get_host(a) : "") == lower(g_uri_get_host(b) ? g_uri_get_host(b) : "") &&
         port(a) == port(b);
}

// The page a request or body belongs to: its webview and which of that webview's pages it was.
struct Owner {
  std::string webview;
  std::uint64_t page = 0;
};

// Lives in State::requests from fetch until its final answer or error, across all redirect hops.
// It owns one reference each to the URI, the current message and the cancellable.
struct Request {
  std::uint32_t id = 0;
  Owner owner;
  GUri* uri = nullptr;
  std::string method;
  std::vector<std::pair<std::string, std::string>> headers;
  // No value means no body at all; an empty value is sent as a body of length zero.
  std::optional<Bytes> body;
  // Taken at fetch time, so redirect targets are judged by the scope that admitted the first URL.
  http_scope::Scope scope;
  // Set once and kept during redirects. It blocks a second send, and page_gone spares requests
  // that have it.
  bool sending = false;
  bool cancelled = false;
  GCancellable* cancellable = g_cancellable_new();
  std::shared_ptr<fw::Reply> send_reply;
  // The message of the current hop, replaced by send_message.
  SoupMessage* message = nullptr;
  int redirects = 0;

  Request() = default;
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  ~Request() {
    if (uri) g_uri_unref(uri);
    if (message) g_object_unref(message);
    g_object_unref(cancellable);
  }
};

// An answer whose content is still to be read. Dropping it from State::bodies is how a body is
// closed, whether it ended, failed or was cancelled.
struct Body {
  Owner owner;
  GInputStream* stream = nullptr;  // nullptr: the answer carries no body
  GCancellable* cancellable = g_cancellable_new();
  // Set exactly while a read is running, which is how read_body refuses a second one.
  std::shared_ptr<fw::Reply> pending_read;

  Body() = default;
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;
  ~Body() {
    // Cancels first, so that a running read ends soon. Its callback then finds no entry for the id
    // and does not answer.
    g_cancellable_cancel(cancellable);
    if (stream) {
      g_input_stream_close_async(stream, G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
      g_object_unref(stream);
    }
    g_object_unref(cancellable);
  }
};

// Everything the plug-in's commands and callbacks share. Requests and bodies are owned by the
// maps, so erasing an entry releases its libsoup and GLib objects.
struct State {
  SoupSession* session = nullptr;
  std::map<std::uint32_t, std::unique_ptr<Request>> requests;
  std::map<std::uint32_t, std::unique_ptr<Body>> bodies;
  // Lets a late fetch_cancel succeed and a second fetch_send get a clear message, instead of both
  // reporting an unknown id.
  std::set<std::uint32_t> sent;                        // requests whose answer arrived
  std::map<std::uint32_t, std::string> closed_bodies;  // body id -> "cancelled" / "read to its end"
  std::map<std::string, std::uint64_t> pages;          // webview -> its current page's number
  // One counter serves requests and bodies, so a number never names both. It is raised before use,
  // so the first id is 1.
  std::uint32_t next_id = 0;

  // The first use of a webview creates its page number as 0, so an owner made here can be found by
  // page_is_gone.
  Owner owner_of(const std::string& webview) { return {webview, pages[webview]}; }
  bool page_is_gone(const Owner& o) const {
    auto it = pages.find(o.webview);
    return it != pages.end() && it->second != o.page;
  }

  // Ids only grow, so the oldest remembered ids are the first ones; a long run keeps
  // only the recent ones.
  static constexpr std::size_t kRemembered = 4096;
  // Adding one id beyond 4096 drops the lowest. Commands that name a dropped id are told it is
  // unknown.
  void mark_sent(std::uint32_t id) {
    sent.insert(id);
    if (sent.size() > kRemembered) sent.erase(sent.begin());
  }
  void mark_closed(std::uint32_t id, std::string why) {
    closed_bodies[id] = std::move(why);
    if (closed_bodies.size() > kRemembered) closed_bodies.erase(closed_bodies.begin());
  }

  // Stops requests and bodies while the session still exists, then aborts what is left. Callbacks
  // may still come afterwards; their weak pointer is empty by then.
  ~State() {
    for (auto& [id, r] : requests) g_cancellable_cancel(r->cancellable);
    bodies.clear();
    if (session) {
      soup_session_abort(session);
      g_object_unref(session);
    }
  }
};

// Allocated for each asynchronous call and freed by its callback. It holds an id and not a
// pointer, because the entry may be erased while the call runs.
struct AsyncCtx {
  std::weak_ptr<State> state;
  std::uint32_t id;
};

class HttpPlugin final : public fw::Plugin {
 public:
  std::string name() const override { return "http"; }

  // Returns an error text on failure and nullopt on success.
  std::optional<std::string> setup(fw::AppHandle& app) override {
    state_ = std::make_shared<State>();
    state_->session = soup_session_new();
    const std::string dir = app.paths().local_data;
    if (dir.empty()) return std::string("http: no local data folder");
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0)
      return "http: cannot create the local data folder " + dir;
    const std::string jar_path = dir + "/.cookies";
    // The jar holds session cookies of the broker: readable by this user only.
    int fd = g_open(jar_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // The file is opened only so that it exists with the narrow mode before the jar uses it. There
    // is no O_TRUNC, so cookies from earlier runs stay.
    if (fd >= 0) close(fd);
    // The mode given on opening applies to a new file only; this covers one that was already
    // there.
    g_chmod(jar_path.c_str(), 0600);
    // FALSE means not read-only, so cookie changes are written back to the file.
    SoupCookieJar* jar = soup_cookie_jar_text_new(jar_path.c_str(), FALSE);
    soup_session_add_feature(state_->session, SOUP_SESSION_FEATURE(jar));
    // The session keeps its own reference to the jar.
    g_object_unref(jar);
    return std::nullopt;
  }

  void invoke(fw::Invocation inv) override {
    if (!state_) return inv.reply->reject("http: plug-in not set up");
    const std::string& c = inv.command;
    if (c == "fetch") return fetch(inv);
    if (c == "fetch_send") return fetch_send(inv);
    if (c == "fetch_read_body") return read_body(inv);
    if (c == "fetch_cancel") return cancel(inv);
    if (c == "fetch_cancel_body") return cancel_body(inv);
    inv.reply->reject("http: unknown command " + c);
  }

 private:
  // ---- fetch: validate and register; nothing touches the network yet.
  void fetch(fw::Invocation& inv) {
    Json req;
    std::optional<Bytes> body;
    // In the raw form the body is set even when it has no bytes, and the header supplies only
    // method, URL and headers.
    if (inv.raw) {
      auto header = find_header(inv.headers, "Vantrel-Fetch");
      if (!header) return inv.reply->reject("fetch: raw body without the Vantrel-Fetch header");
      auto text = percent_decode(*header);
      if (!text) return inv.reply->reject("fetch: Vantrel-Fetch header: " + text.error());
      req = Json::parse(*text, nullptr, false);
      if (req.is_discarded() || !req.is_object()) return inv.reply->reject("fetch: Vantrel-Fetch header is not a JSON object");
      body = std::move(*inv.raw);
    } else {
      req = inv.args;
      // The page's fetch wrappers may nest the request under "clientConfig".
      if (req.is_object() && req.contains("clientConfig") && req["clientConfig"].is_object()) req = req["clientConfig"];
      if (!req.is_object()) return inv.reply->reject("fetch: arguments must be an object");
      // The first key with a value wins, so "body" counts only when "data" is missing or null.
      for (const char* key : {"data", "body"}) {
        if (!req.contains(key) || req[key].is_null()) continue;
        auto b = json_bytes(req[key], key);
        if (!b) return inv.reply->reject("fetch: " + b.error());
        body = std::move(*b);
        break;
      }
    }

    auto url = arg_string(req, "url");
    if (!url) return inv.reply->reject("fetch: " + url.error());
    auto method = arg_opt_string(req, "method");
    if (!method) return inv.reply->reject("fetch: " + method.error());
    std::string m = method->value_or("GET");
    if (!is_token(m)) return inv.reply->reject("fetch: invalid method " + m);

    auto r = std::make_unique<Request>();
    r->method = m;
    if (req.contains("headers") && !req["headers"].is_null()) {
      const Json& h = req["headers"];
      // Used for both header shapes. Pairs keep their order and may repeat a name, which an object
      // cannot.
      auto add = [&](const Json& k, const Json& v) -> bool {
        if (!k.is_string() || !v.is_string()) return false;
        std::string name = k.get<std::string>(), value = v.get<std::string>();
        if (!is_token(name) || !is_header_value(value)) return false;
        r->headers.emplace_back(std::move(name), std::move(value));
        return true;
      };
      // One bad header refuses the whole request; leaving it out silently would send something the
      // page did not ask for.
      bool good = true;
      if (h.is_array()) {
        for (const auto& pair : h) {
          if (!pair.is_array() || pair.size() != 2 || !add(pair[0], pair[1])) good = false;
        }
      } else if (h.is_object()) {
        for (auto it = h.begin(); it != h.end(); ++it)
          if (!add(Json(it.key()), it.value())) good = false;
      } else {
        good = false;
      }
      if (!good) return inv.reply->reject("fetch: `headers` must be [name, value] pairs of valid header texts");
    }

    r->scope = http_scope::collect(inv.command_scopes, inv.global_scope);
    // The request owns the parsed URI from here, so the early returns below release it along with
    // `r`.
    r->uri = http_scope::parse_url(*url);
    if (!r->uri) return inv.reply->reject("fetch: not a valid URL: " + *url);
    if (!http_scope::allows_uri(r->scope, r->uri))
      return inv.reply->reject("url not allowed on the configured scope: " + *url);
    r->body = std::move(body);
    // Belongs to the page that called fetch. If the webview moves on before the answer comes,
    // on_sent sees the difference.
    r->owner = state_->owner_of(inv.webview_label);
    // Taken after the last check, so refused requests use up no id. It is copied next because `r`
    // is moved into the map.
    r->id = ++state_->next_id;
    const auto id = r->id;
    state_->requests[id] = std::move(r);
    inv.reply->resolve(id);
  }

  // ---- fetch_send
  void fetch_send(fw::Invocation& inv) {
    auto id = arg_id(inv.args, "rid");
    if (!id) return inv.reply->reject("fetch_send: " + id.error());
    auto it = state_->requests.find(*id);
    if (it == state_->requests.end()) {
      if (state_->sent.count(*id)) return inv.reply->reject("fetch_send: request " + std::to_string(*id) + " was already sent");
      return inv.reply->reject("fetch_send: unknown request id " + std::to_string(*id));
    }
    Request& r = *it->second;
    // cancel leaves an unsent request in the map so that this call can report it. Now that it has,
    // the entry can go.
    if (r.cancelled) {
      state_->requests.erase(it);
      return inv.reply->reject(kCancelled);
    }
    if (r.sending) return inv.reply->reject("fetch_send: request " + std::to_string(*id) + " is already being sent");
    r.sending = true;
    // Kept until the final answer, since redirects may need several sends for this one reply.
    r.send_reply = inv.reply;
    send_message(state_, r);
  }

  // Runs once for each hop. The finish call comes before any test because it hands over the stream
  // or the error, and each return below has to release what it got.
  static void on_sent(GObject* source, GAsyncResult* res, gpointer data) {
    std::unique_ptr<AsyncCtx> ctx(static_cast<AsyncCtx*>(data));
    GError* err = nullptr;
    GInputStream* stream = soup_session_send_finish(SOUP_SESSION(source), res, &err);
    // A successful lock also keeps State alive until this function ends.
    auto state = ctx->state.lock();
    if (!state) {
      if (stream) g_object_unref(stream);
      g_clear_error(&err);
      return;
    }
    auto it = state->requests.find(ctx->id);
    if (it == state->requests.end()) {
      if (stream) g_object_unref(stream);
      g_clear_error(&err);
      return;
    }
    Request& r = *it->second;
    // Erasing the request destroys `r`, so the reply is copied first and used last. The message
    // passed in must not live inside the request.
    auto finish_with_error = [&](const std::string& msg) {
      auto reply = r.send_reply;
      state->mark_sent(r.id);
      state->requests.erase(ctx->id);
      reply->reject(msg);
    };
    if (!stream) {
      // Either sign is enough: after a cancel, libsoup may report some other error.
      bool was_cancelled = r.cancelled || g_error_matches(err, G_IO_ERROR, G_IO_ERROR_CANCELLED);
      std::string msg = was_cancelled ? kCancelled : std::string(err ? err->message : "request failed");
      g_clear_error(&err);
      return finish_with_error(msg);
    }

    const guint status = soup_message_get_status(r.message);
    SoupMessageHeaders* rh = soup_message_get_response_headers(r.message);
    // A redirect status without this header goes to the page as a normal answer.
    const char* location = soup_message_headers_get_one(rh, "Location");
    if (is_redirect(status) && location) {
      // The content of a redirect is not read; closing it frees the connection for the next hop.
      // `location` belongs to the message, so it stays valid until send_message replaces that.
      g_input_stream_close_async(stream, G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
      g_object_unref(stream);
      GUri* next = g_uri_parse_relative(r.uri, location, http_scope::kUriFlags, nullptr);
      if (!next) return finish_with_error(std::string("redirect to an invalid URL: ") + location);
      std::string next_text = uri_text(next);
      if (!http_scope::allows_uri(r.scope, next)) {
        g_uri_unref(next);
        return finish_with_error("url not allowed on the configured scope: " + next_text);
      }
      if (++r.redirects > kMaxRedirects) {
        g_uri_unref(next);
        return finish_with_error("too many redirects");
      }
      // A 303 turns every method but HEAD into GET, while 301 and 302 do so for POST only. A PUT
      // answered with 302 therefore stays a PUT, and 307 and 308 keep method and body. The headers
      // describing a dropped body go with it.
      if (status == 303 ? r.method != "HEAD" : ((status == 301 || status == 302) && r.method == "POST")) {
        r.method = "GET";
        r.body.reset();
        std::erase_if(r.headers, [](const auto& h) {
          auto n = lower(h.first);
          return n == "content-type" || n == "content-length";
        });
      }
      // Credentials stay with the origin they were meant for.
      if (!same_origin(r.uri, next))
        std::erase_if(r.headers, [](const auto& h) {
          auto n = lower(h.first);
          return n == "authorization" || n == "cookie" || n == "proxy-authorization";
        });
      g_uri_unref(r.uri);
      // The reference passes to the request, so `next` is not released here.
      r.uri = next;
      return send_message(state, r);
    }

    // An array of pairs, since a name such as set-cookie may occur more than once.
    Json headers = Json::array();
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, rh);
    const char *hn = nullptr, *hv = nullptr;
    while (soup_message_headers_iter_next(&iter, &hn, &hv)) headers.push_back(Json::array({lower(hn), hv}));

    auto body = std::make_unique<Body>();
    body->owner = r.owner;
    // No page will read it: an open body would hold its connection, and libsoup gives an origin
    // only a few, so the window's next page would wait for ever.
    const bool orphan = state->page_is_gone(r.owner);
    if (orphan || no_body_status(status) || r.method == "HEAD") {
      g_input_stream_close_async(stream, G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
      g_object_unref(stream);
    } else {
      // The body takes over the reference to the stream and will close it.
      body->stream = stream;
    }
    // Given out for an orphan too, so the answer always has a body id; a later read of it names
    // the reason.
    const std::uint32_t body_id = ++state->next_id;
    if (orphan) {
      state->mark_closed(body_id, kClosedWithPage);
    } else {
      state->bodies[body_id] = std::move(body);
    }

    const char* reason = soup_message_get_reason_phrase(r.message);
    Json answer = {{"status", status},
                   {"statusText", reason ? reason : ""},
                   {"url", uri_text(soup_message_get_uri(r.message))},
                   {"headers", std::move(headers)},
                   {"rid", body_id}};
    // The answer was built first and the reply is copied now, because the erase destroys the
    // request and its message.
    auto reply = r.send_reply;
    state->mark_sent(r.id);
    state->requests.erase(it);
    reply->resolve(std::move(answer));
  }

  // Redirects are followed here, so that every target passes the scope first.
  static void send_message(const std::shared_ptr<State>& state, Request& r) {
    // A message serves one hop. The previous one is released here, along with any header text
    // still pointing into it.
    if (r.message) g_object_unref(r.message);
    r.message = soup_message_new_from_uri(r.method.c_str(), r.uri);
    // libsoup would otherwise follow redirects itself and never come back to on_sent for the scope
    // check.
    soup_message_add_flags(r.message, SOUP_MESSAGE_NO_REDIRECT);
    SoupMessageHeaders* headers = soup_message_get_request_headers(r.message);
    // Points into r.headers, which does not change before the body is set below.
    const char* content_type = nullptr;
    for (const auto& [k, v] : r.headers) {
      soup_message_headers_append(headers, k.c_str(), v.c_str());
      if (lower(k) == "content-type") content_type = v.c_str();
    }
    if (r.body) {
      // Copies the bytes, so r.body is still there when a 307 or 308 asks for the same content
      // again.
      GBytes* bytes = g_bytes_new(r.body->data(), r.body->size());
      soup_message_set_request_body_from_bytes(r.message, content_type, bytes);
      g_bytes_unref(bytes);
    }
    tls::add_extra_authority(r.message);
    auto* ctx = new AsyncCtx{state, r.id};
    // Every hop uses the request's one cancellable, so a cancel also stops a redirect under way.
    soup_session_send_async(state->session, r.message, G_PRIORITY_DEFAULT, r.cancellable, &HttpPlugin::on_sent, ctx);
  }

  // ---- fetch_read_body
  void read_body(fw::Invocation& inv) {
    auto id = arg_id(inv.args, "rid");
    if (!id) return inv.reply->reject("fetch_read_body: " + id.error());
    auto it = state_->bodies.find(*id);
    if (it == state_->bodies.end()) {
      // Gives the remembered reason, for example "body 7 was read to its end".
      if (auto c = state_->closed_bodies.find(*id); c != state_->closed_bodies.end())
        return inv.reply->reject("body " + std::to_string(*id) + " was " + c->second);
      return inv.reply->reject("fetch_read_body: unknown body id " + std::to_string(*id));
    }
    Body& b = *it->second;
    if (b.pending_read) return inv.reply->reject("fetch_read_body: a read of body " + std::to_string(*id) + " is already running");
    // Such a body ends with its first read, without any asynchronous call.
    if (!b.stream) {
      state_->bodies.erase(it);
      state_->mark_closed(*id, "read to its end");
      return inv.reply->resolve_bytes(Bytes{1});
    }
    // Set before the read starts, since it marks the body as busy until on_read takes it.
    b.pending_read = inv.reply;
    auto* ctx = new AsyncCtx{state_, *id};
    g_input_stream_read_bytes_async(b.stream, kChunkSize, G_PRIORITY_DEFAULT, b.cancellable, &HttpPlugin::on_read, ctx);
  }

  static void on_read(GObject* source, GAsyncResult* res, gpointer data) {
    std::unique_ptr<AsyncCtx> ctx(static_cast<AsyncCtx*>(data));
    GError* err = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), res, &err);
    auto state = ctx->state.lock();
    // Each way out calls this once; both parts accept what was not set.
    auto cleanup = [&] {
      if (bytes) g_bytes_unref(bytes);
      g_clear_error(&err);
    };
    if (!state) return cleanup();
    auto it = state->bodies.find(ctx->id);
    if (it == state->bodies.end()) return cleanup();  // cancelled: its reply was answered then
    Body& b = *it->second;
    // Taken out before the body may be erased, which also marks it as idle for the next read.
    auto reply = std::move(b.pending_read);
    b.pending_read.reset();
    // Null means an error or a cancel. The end of the stream is a valid result of zero bytes,
    // handled below.
    if (!bytes) {
      std::string msg = g_error_matches(err, G_IO_ERROR, G_IO_ERROR_CANCELLED) ? kCancelled
                                                                               : std::string(err ? err->message : "read failed");
      state->bodies.erase(it);
      state->mark_closed(ctx->id, "closed after a read error");
      cleanup();
      if (reply) reply->reject(msg);
      return;
    }
    gsize n = 0;
    const auto* p = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &n));
    Bytes chunk;
    // Only an empty read is the end; a short one is not. A body of 3 bytes gives 4 bytes ending in
    // 0, and the next read gives the single byte 1.
    if (n == 0) {
      chunk = {1};
      state->bodies.erase(it);
      state->mark_closed(ctx->id, "read to its end");
    } else {
      chunk.reserve(n + 1);
      chunk.assign(p, p + n);
      chunk.push_back(0);
    }
    // Releases GLib's buffer, which is possible now that the data has been copied into `chunk`.
    cleanup();
    if (reply) reply->resolve_bytes(std::move(chunk));
  }

  // ---- cancellation
  void cancel(fw::Invocation& inv) {
    auto id = arg_id(inv.args, "rid");
    if (!id) return inv.reply->reject("fetch_cancel: " + id.error());
    auto it = state_->requests.find(*id);
    if (it == state_->requests.end()) {
      if (state_->sent.count(*id)) return inv.reply->resolve(nullptr);  // too late; nothing to stop
      return inv.reply->reject("fetch_cancel: unknown request id " + std::to_string(*id));
    }
    // The request stays in the map. If it is still unsent, the next fetch_send rejects it; if it
    // is running, on_sent gets the error and answers.
    it->second->cancelled = true;
    g_cancellable_cancel(it->second->cancellable);
    inv.reply->resolve(nullptr);
  }

  void cancel_body(fw::Invocation& inv) {
    auto id = arg_id(inv.args, "rid");
    if (!id) return inv.reply->reject("fetch_cancel_body: " + id.error());
    auto it = state_->bodies.find(*id);
    if (it == state_->bodies.end()) {
      // Cancelling a body that is already closed succeeds, so a page need not know whether it had
      // ended.
      if (state_->closed_bodies.count(*id)) return inv.reply->resolve(nullptr);
      return inv.reply->reject("fetch_cancel_body: unknown body id " + std::to_string(*id));
    }
    // The reply is saved from the body before the erase. on_read will find no entry, so this is
    // its one answer.
    auto pending = std::move(it->second->pending_read);
    state_->bodies.erase(it);  // cancels a running read and closes the stream
    state_->mark_closed(*id, "cancelled");
    if (pending) pending->reject(kCancelled);
    inv.reply->resolve(nullptr);
  }

  // The page will neither read nor cancel what it held. Sends already running are left to finish:
  // a page's last saves go out as it leaves (see on_sent for their answers).
  void page_gone(const std::string& webview_label) override {
    if (!state_) return;
    // Raised first: from here on, owners with the old number count as gone, and on_sent drops
    // their answers.
    ++state_->pages[webview_label];
    // These need no answer, because their fetch has already returned the id and no send is
    // waiting.
    std::erase_if(state_->requests, [&](const auto& entry) {
      return entry.second->owner.webview == webview_label && !entry.second->sending;
    });
    std::vector<std::shared_ptr<fw::Reply>> pending;
    for (auto it = state_->bodies.begin(); it != state_->bodies.end();) {
      if (it->second->owner.webview != webview_label) {
        ++it;
        continue;
      }
      // Collected now and rejected after the loop, so that no reply is answered while the map is
      // being walked.
      if (it->second->pending_read) pending.push_back(std::move(it->second->pending_read));
      state_->mark_closed(it->first, kClosedWithPage);
      it = state_->bodies.erase(it);  // cancels a running read and closes the stream
    }
    for (auto& reply : pending) reply->reject(kCancelled);
  }

  // The only lasting strong reference. Once the plug-in is gone, State goes too, unless a callback
  // holds it for the moment.
  std::shared_ptr<State> state_;
};

}  // namespace

fw::PluginPtr make_http_plugin() { return std::make_unique<HttpPlugin>(); }

}  // namespace vantrel::plugins
