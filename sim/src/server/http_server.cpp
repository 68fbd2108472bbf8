/*
 * Serves the API, the control calls, the site routes, static files and WebSocket streams from one
 * libsoup server bound to a loopback address. An ordinary request runs through readRequest, the
 * host and CORS checks and then one of the routers, and write() fills in the answer. Slow calls
 * are parked as Pending records owned by a timeout source, which either sends a finished answer
 * later or carries out the held request only then. Bodies with a limit are collected chunk by
 * chunk from the early handler on, before the normal handler runs. All callbacks run on the main
 * context taken in the constructor, so the shared state has no locks.
 */
#include "server/http_server.hpp"

#include <cstdio>
#include <memory>

namespace sim::server {
namespace {

constexpr std::string_view kApiPrefix = "/api";
constexpr std::string_view kControlPrefix = "/__sim";

// The prefix has to end at a segment boundary: "/api" and "/api/x" match, "/apix" does not.
bool hasPrefix(std::string_view path, std::string_view prefix) {
  return path == prefix || (path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix &&
                            path[prefix.size()] == '/');
}

// Changes ASCII letters only and ignores the locale, which is what header names and host names
// need.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

struct GFree {
  void operator()(gchar* p) const { g_free(p); }
};

// The body of a limited request as it arrives, up to its limit.
struct Collected {
  std::size_t limit;
  std::string message;
  std::string bytes;
  // Once set it stays set: onChunk ignores the rest of the body, and handle() answers 413 with the
  // message above.
  bool tooLarge = false;
};
// The key under which onEarly attaches a Collected to the message. If nothing is stored there, the
// body has no limit and libsoup gathers it.
constexpr const char* kCollected = "vantrel-sim-body";

}  // namespace

// Belongs to its timeout source: onDelayDestroy is the only place that deletes it. The pending_
// set merely points to these records so that the destructor can find them.
struct HttpServer::Pending {
  HttpServer* self;
  SoupServerMessage* msg;
  Response response;
  GSource* source = nullptr;
  // A held request, applied only when the wait is over (then `response` is its answer).
  std::optional<Request> request;
};

HttpServer::HttpServer(Parts parts) : parts_(std::move(parts)) {
  // The same context later runs the delay timers, so parked answers finish on the loop that serves
  // the requests.
  context_ = g_main_context_ref_thread_default();
  server_ = soup_server_new("server-header", "vantrel-sim", nullptr);
  soup_server_add_handler(server_, nullptr, &HttpServer::onRequest, this, nullptr);
  // An early handler runs once the headers are in and before the body is read, which is the moment
  // to set up a body limit.
  soup_server_add_early_handler(server_, nullptr, &HttpServer::onEarly, this, nullptr);
}

HttpServer::~HttpServer() {
  // Destroying a source runs its destroy notify, which drops the held message.
  while (!pending_.empty()) {
    // Destroying the source erases the record from pending_, so the loop takes begin() anew each
    // time; an iterator kept across the call would be invalid. This has to happen while the server
    // and the context still exist.
    Pending* p = *pending_.begin();
    g_source_destroy(p->source);
  }
  soup_server_disconnect(server_);
  g_object_unref(server_);
  g_main_context_unref(context_);
}

// Accepts http and https origins on any port if the host is "localhost" or a numeric loopback
// address. Names are not resolved, so a name that merely points to this machine is refused.
bool HttpServer::originAllowed(const std::string& origin) {
  GUri* uri = g_uri_parse(origin.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  // Scheme and host are copied into strings first, because the pointers from GUri end with it.
  g_uri_unref(uri);
  if (scheme != "http" && scheme != "https") return false;
  if (host == "localhost") return true;
  GInetAddress* addr = g_inet_address_new_from_string(host.c_str());
  if (!addr) return false;
  const bool loopback = g_inet_address_get_is_loopback(addr);
  g_object_unref(addr);
  return loopback;
}

bool HttpServer::hostAllowed(const std::string& hostHeader) {
  if (hostHeader.empty()) return false;
  std::string host = hostHeader;
  // An IPv6 host contains colons itself, so the bracketed form is handled before the port is cut
  // off: "[::1]:8080" gives "::1", while "localhost:8080" gives "localhost".
  if (host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string::npos) return false;
    host = host.substr(1, close - 1);
  } else if (const auto colon = host.rfind(':'); colon != std::string::npos) {
    host = host.substr(0, colon);
  }
  host = lower(host);
  if (host == "localhost") return true;
  GInetAddress* addr = g_inet_address_new_from_string(host.c_str());
  if (!addr) return false;
  const bool loopback = g_inet_address_get_is_loopback(addr);
  g_object_unref(addr);
  return loopback;
}

// listen() reads tls_ to choose the protocol and the scheme of baseUrl_, so the certificate has to
// be set before it is called.
void HttpServer::useTls(GTlsCertificate* certificate) {
  soup_server_set_tls_certificate(server_, certificate);
  tls_ = certificate != nullptr;
}

// Returns the port on success and an error text otherwise, and the caller tells them apart by the
// type held. baseUrl_ is set only on success.
std::variant<unsigned, std::string> HttpServer::listen(const std::string& hostIn, unsigned port) {
  // GInetAddress parses numeric addresses only, so the name is replaced by one.
  const std::string host = hostIn == "localhost" ? "127.0.0.1" : hostIn;
  GInetAddress* addr = g_inet_address_new_from_string(host.c_str());
  if (!addr) return std::string("not an IP address: ") + hostIn;
  if (!g_inet_address_get_is_loopback(addr)) {
    g_object_unref(addr);
    return std::string("only loopback addresses are accepted: ") + hostIn;
  }
  const bool v6 = g_inet_address_get_family(addr) == G_SOCKET_FAMILY_IPV6;
  GSocketAddress* sa = g_inet_socket_address_new(addr, static_cast<guint16>(port));
  g_object_unref(addr);
  GError* err = nullptr;
  const gboolean listening = soup_server_listen(server_, sa, tls_ ? SOUP_SERVER_LISTEN_HTTPS : static_cast<SoupServerListenOptions>(0), &err);
  g_object_unref(sa);
  if (!listening) {
    std::string text = err ? err->message : "listen failed";
    g_clear_error(&err);
    return text;
  }
  unsigned actual = port;
  GSList* uris = soup_server_get_uris(server_);
  // With port 0 the system picks a free port, and the real number can be read only from the
  // listening socket.
  if (uris) actual = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  // An IPv6 address needs brackets in a URL, or its colons would run into the port.
  baseUrl_ = std::string(tls_ ? "https://" : "http://") + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(actual);
  return actual;
}

void HttpServer::onEarly(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer self) {
  auto* s = static_cast<HttpServer*>(self);
  if (!s->bodyLimit_ || !path) return;
  // Decoded the same way as in readRequest, so that the limit is looked up for the path the router
  // will see. A path that cannot be decoded is looked up raw and gets its 400 later.
  std::unique_ptr<gchar, GFree> decoded(g_uri_unescape_string(path, "/"));
  const auto cap = s->bodyLimit_(decoded ? decoded.get() : path);
  if (!cap) return;
  auto* c = new Collected{cap->bytes, cap->message, {}, false};
  SoupMessageHeaders* in = soup_server_message_get_request_headers(msg);
  // A declared length above the limit marks the body at once, so not one byte of it is stored. A
  // chunked body declares no length and is measured in onChunk.
  if (soup_message_headers_get_encoding(in) == SOUP_ENCODING_CONTENT_LENGTH &&
      static_cast<std::uint64_t>(soup_message_headers_get_content_length(in)) > cap->bytes)
    c->tooLarge = true;
  // The message owns the record and deletes it at its own end, so the pointer handed to the signal
  // below stays valid for as long as chunks can arrive.
  g_object_set_data_full(G_OBJECT(msg), kCollected, c, [](gpointer p) { delete static_cast<Collected*>(p); });
  // libsoup keeps no copy of the chunks from here on; what onChunk stores is the only one.
  soup_message_body_set_accumulate(soup_server_message_get_request_body(msg), FALSE);
  g_signal_connect(msg, "got-chunk", G_CALLBACK(&HttpServer::onChunk), c);
}

void HttpServer::onChunk(SoupServerMessage*, GBytes* chunk, gpointer data) {
  auto* c = static_cast<Collected*>(data);
  if (c->tooLarge) return;
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
  // A body of exactly the limit still fits. With a limit of 10 and 8 bytes stored, a chunk of 2 is
  // taken and a chunk of 3 marks the body as too large.
  if (c->bytes.size() + size > c->limit) {
    c->tooLarge = true;
    // Swapping with an empty string gives the memory back, which clear() need not do.
    std::string().swap(c->bytes);
    return;
  }
  if (bytes) c->bytes.append(bytes, size);
}

void HttpServer::onRequest(SoupServer*, SoupServerMessage* msg, const char*, GHashTable* query, gpointer self) {
  static_cast<HttpServer*>(self)->handle(msg, query);
}

// Gives nothing only when the path cannot be decoded. A body that is not JSON is no failure here:
// the raw text stays and bodyIsJson tells the handler.
std::optional<Request> HttpServer::readRequest(SoupServerMessage* msg, GHashTable* query, std::string& path) {
  Request req;
  req.method = soup_server_message_get_method(msg);
  GUri* uri = soup_server_message_get_uri(msg);
  const char* rawPath = g_uri_get_path(uri);
  // An escaped "/" inside a segment is refused rather than turned into a separator.
  std::unique_ptr<gchar, GFree> decoded(g_uri_unescape_string(rawPath ? rawPath : "/", "/"));
  if (!decoded) return std::nullopt;
  path = decoded.get();

  SoupMessageHeaders* in = soup_server_message_get_request_headers(msg);
  SoupMessageHeadersIter it;
  // Names are stored in lower case, so lookups have to use lower case too. If a header comes more
  // than once, the last value stays.
  soup_message_headers_iter_init(&it, in);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&it, &name, &value)) req.headers[lower(name)] = value;

  if (query) {
    GHashTableIter qi;
    gpointer k = nullptr, v = nullptr;
    g_hash_table_iter_init(&qi, query);
    while (g_hash_table_iter_next(&qi, &k, &v))
      req.query[static_cast<const char*>(k)] = v ? static_cast<const char*>(v) : "";
  }

  SoupMessageBody* body = soup_server_message_get_request_body(msg);
  // For a limited body the message itself is empty, as accumulation was switched off, so the bytes
  // come from the record.
  if (auto* c = static_cast<Collected*>(g_object_get_data(G_OBJECT(msg), kCollected))) {
    req.body = std::move(c->bytes);
  } else if (body) {
    GBytes* bytes = soup_message_body_flatten(body);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    if (data && size) req.body.assign(data, size);
    g_bytes_unref(bytes);
  }
  if (!req.body.empty()) {
    // The last argument turns exceptions off: broken JSON comes back as a discarded value, which
    // is replaced by null below so that no handler meets it.
    req.json = Json::parse(req.body, nullptr, false);
    req.bodyIsJson = !req.json.is_discarded();
    if (!req.bodyIsJson) req.json = nullptr;
  }
  const std::string auth = req.header("authorization");
  // The scheme is compared without regard to case, and the 7 characters of "Bearer " are cut off.
  // Any other scheme leaves bearer as it was.
  if (auth.size() >= 7 && lower(auth.substr(0, 7)) == "bearer ") req.bearer = auth.substr(7);
  return req;
}

void HttpServer::handle(SoupServerMessage* msg, GHashTable* query) {
  std::string path;
  auto parsed = readRequest(msg, query, path);
  if (!parsed) {
    write(msg, fail(400, "Bad Request"));
    return;
  }
  Request& req = *parsed;
  const auto* collected = static_cast<const Collected*>(g_object_get_data(G_OBJECT(msg), kCollected));

  // A page elsewhere that points a name of its own at this machine must not reach sim: only loopback names.
  if (!hostAllowed(req.header("host"))) {
    write(msg, fail(421, "Misdirected Request"));
    return;
  }

  // The browser build may be served by another loopback origin (a dev server): answer CORS for it.
  const std::string origin = req.header("origin");
  SoupMessageHeaders* out = soup_server_message_get_response_headers(msg);
  // Set on the message before any answer exists, so errors, forced answers and delayed ones carry
  // these headers too; without them a browser would hide the answer from the page.
  if (!origin.empty() && originAllowed(origin)) {
    soup_message_headers_replace(out, "Access-Control-Allow-Origin", origin.c_str());
    soup_message_headers_replace(out, "Vary", "Origin");
    soup_message_headers_replace(out, "Access-Control-Expose-Headers", "Content-Disposition");
  }
  if (req.method == "OPTIONS") {
    if (!origin.empty() && originAllowed(origin)) {
      soup_message_headers_replace(out, "Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
      const std::string asked = req.header("access-control-request-headers");
      soup_message_headers_replace(out, "Access-Control-Allow-Headers",
                                   asked.empty() ? "Authorization, Content-Type" : asked.c_str());
      soup_message_headers_replace(out, "Access-Control-Max-Age", "600");
    }
    // 200 with an empty body, not 204: the server library ends an answer that carries no length (a 204 may not) by
    // closing the connection, without saying so, and a client that keeps connections (a browser's preflight, then
    // its call) sends its next request on the closed one.
    soup_server_message_set_status(msg, 200, nullptr);
    soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_STATIC, "", 0);
    return;
  }

  Response r;
  unsigned delay = 0;
  // Comes before the routing, so an oversized body reaches no handler and uses up no queued
  // scenario.
  if (collected && collected->tooLarge) {
    r = fail(413, collected->message);
  } else if (hasPrefix(path, kApiPrefix)) {
    // Routes and scenarios are written without the prefix: "/api/identity/login" becomes
    // "/identity/login", and "/api" alone becomes "/".
    req.path = path.size() > kApiPrefix.size() ? path.substr(kApiPrefix.size()) : "/";
    delay = parts_.overrides.delayFor(req.method, req.path);
    if (delay > 0 && parts_.overrides.holdsRequest(req.method, req.path)) {
      if (!parts_.quiet) std::fprintf(stderr, "%s %s held %u ms\n", req.method.c_str(), path.c_str(), delay);
      // Nothing has been dispatched yet, so storms, forced answers and the handler see the request
      // only when the wait is over. onDelayDone then repeats the three steps below, and a change
      // to them belongs in both places.
      hold(msg, std::move(req), delay);
      return;
    }
    r = dispatchApi(req);
    // Damage comes before loss, so a loss works on the answer as it would have gone out.
    if (parts_.garbler) parts_.garbler->answer(req.method, req.path, r);
    parts_.overrides.spoilIfLost(req.method, req.path, r);
  } else if (hasPrefix(path, kControlPrefix)) {
    req.path = path.size() > kControlPrefix.size() ? path.substr(kControlPrefix.size()) : "/";
    // A JSON body needs a CORS preflight, which foreign origins do not pass: no scenario set from elsewhere.
    if (req.method != "GET" && req.method != "HEAD" &&
        lower(req.header("content-type")).rfind("application/json", 0) != 0) {
      // The type is compared only at its start, so a charset parameter after it is accepted. GET
      // and HEAD need no body and skip the check.
      r = fail(415, "Control calls take a JSON body (Content-Type: application/json)");
    } else {
      r = dispatchPlain(parts_.control, req);
    }
  } else {
    req.path = path;
    // Site routes come before files. A known path with the wrong method therefore ends in 405 and
    // does not fall through to a file of the same name.
    if (parts_.site.knowsPath(path)) {
      r = dispatchPlain(parts_.site, req);
    } else if ((req.method == "GET" || req.method == "HEAD") && parts_.files.enabled()) {
      auto file = parts_.files.serve(path);
      r = file ? std::move(*file) : fail(404, "Not Found");
    } else {
      r = fail(404, "Not Found");
    }
  }
  if (!parts_.quiet) std::fprintf(stderr, "%s %s %u\n", req.method.c_str(), path.c_str(), r.status);
  send(msg, r, delay);
}

// The order matters. A storm answers before forced answers are asked, so their queue stays
// untouched while it lasts. Both come before matching and authentication, so they also work for
// unknown paths and for callers without a token.
Response HttpServer::dispatchApi(Request& req) {
  if (auto s = parts_.overrides.takeStorm(parts_.now())) return *s;
  if (auto f = parts_.overrides.takeForced(req.method, req.path)) return *f;
  auto m = parts_.api.match(req.method, req.path);
  if (!m) return parts_.api.knowsPath(req.path) ? fail(405, "Method Not Allowed") : fail(404, "Not Found");
  req.params = std::move(m->params);
  if (m->route->guard != Guard::None) {
    // The principal is filled in only for guarded routes, so a handler may rely on it only when
    // its route has a guard.
    auto who = parts_.authenticate(req.bearer, m->route->guard);
    if (!who) return fail(401, "Unauthorized");
    req.principal = std::move(*who);
  }
  return m->route->handler(req);
}

Response HttpServer::dispatchPlain(const Router& router, Request& req) {
  // HEAD is matched as GET, so routes need no entry of their own for it. The request still says
  // HEAD, and a handler can tell the difference.
  auto m = router.match(req.method == "HEAD" ? "GET" : req.method, req.path);
  if (!m) return router.knowsPath(req.path) ? fail(405, "Method Not Allowed") : fail(404, "Not Found");
  req.params = std::move(m->params);
  return m->route->handler(req);
}

// Fills in the message for immediate and parked answers alike. A raw body takes precedence over
// json, which is serialised only when there is no raw one.
void HttpServer::write(SoupServerMessage* msg, const Response& r) {
  if (r.cutOff) {
    cutOff(msg, r);
    return;
  }
  SoupMessageHeaders* out = soup_server_message_get_response_headers(msg);
  for (const auto& [k, v] : r.headers) soup_message_headers_replace(out, k.c_str(), v.c_str());
  // An answer that may carry no body (a forced 204 or 304) goes out without a length, and the server library then
  // closes the connection after it: the client is told, so it does not send its next request on a closed one.
  if (r.status == 204 || r.status == 304) soup_message_headers_replace(out, "Connection", "close");
  soup_server_message_set_status(msg, r.status, nullptr);
  if (r.raw) {
    // libsoup sends the body after this function has returned, when the response may be gone, so
    // it needs its own copy. The same holds for the local text below.
    soup_server_message_set_response(msg, r.contentType.c_str(), SOUP_MEMORY_COPY, r.raw->data(), r.raw->size());
  } else {
    const std::string text = r.json.dump();
    soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, text.data(), text.size());
  }
}

// Writes the status line, the headers and half of the body by hand, then closes the socket: the client has
// begun to read an answer (so it cannot resend the request) that never ends.
void HttpServer::cutOff(SoupServerMessage* msg, const Response& r) {
  const std::string body = r.raw ? *r.raw : r.json.dump();
  // The length announces the whole body while only half of it follows: for 100 bytes the client is
  // promised 100 and gets 50, so it sees the close as a broken answer.
  std::string head = "HTTP/1.1 " + std::to_string(r.status) + " OK\r\nContent-Type: " + r.contentType +
                     "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  SoupMessageHeaders* out = soup_server_message_get_response_headers(msg);
  SoupMessageHeadersIter it;
  soup_message_headers_iter_init(&it, out);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&it, &name, &value)) head += std::string(name) + ": " + value + "\r\n";
  head += "\r\n" + body.substr(0, body.size() / 2);
  // From here on the connection is ours and libsoup writes nothing more to it, so the stream has
  // to be closed and released here. The headers were read before this for the same reason: they
  // now have to go out by hand.
  GIOStream* stream = soup_server_message_steal_connection(msg);
  if (!stream) return;
  gsize written = 0;
  g_output_stream_write_all(g_io_stream_get_output_stream(stream), head.data(), head.size(), &written, nullptr, nullptr);
  g_io_stream_close(stream, nullptr, nullptr);
  g_object_unref(stream);
}

void HttpServer::send(SoupServerMessage* msg, const Response& r, unsigned delayMs) {
  if (delayMs == 0) {
    write(msg, r);
    return;
  }
  // The record copies the response, because the caller's one is gone by the time the timer fires.
  park(new Pending{this, msg, r}, delayMs);
}

void HttpServer::hold(SoupServerMessage* msg, Request req, unsigned delayMs) {
  auto* p = new Pending{this, msg, Response{}};
  p->request = std::move(req);
  park(p, delayMs);
}

void HttpServer::park(Pending* p, unsigned delayMs) {
  // Slow answers must not block the loop: park the message and finish it from a timeout.
  SoupServerMessage* msg = p->msg;
  // The client may hang up during the wait and libsoup would then let go of the message; this
  // reference keeps it alive until onDelayDestroy.
  g_object_ref(msg);
  // Without the pause libsoup would answer as soon as the handler returns, before there is a
  // response.
  soup_server_message_pause(msg);
  // The new source comes with a reference of ours, and attaching it adds one for the context.
  // onDelayDestroy drops ours.
  p->source = g_timeout_source_new(delayMs);
  g_source_set_callback(p->source, &HttpServer::onDelayDone, p, &HttpServer::onDelayDestroy);
  pending_.insert(p);
  g_source_attach(p->source, context_);
}

gboolean HttpServer::onDelayDone(gpointer data) {
  auto* p = static_cast<Pending*>(data);
  if (p->request) {
    HttpServer* self = p->self;
    // Dispatched against the state of this moment: a storm that began during the wait hits this
    // request, and one that ended no longer does.
    p->response = self->dispatchApi(*p->request);
    if (self->parts_.garbler) self->parts_.garbler->answer(p->request->method, p->request->path, p->response);
    self->parts_.overrides.spoilIfLost(p->request->method, p->request->path, p->response);
  }
  write(p->msg, p->response);
  // Has to follow write(), since libsoup goes on with whatever the message holds at this point.
  soup_server_message_unpause(p->msg);
  // Removing the source makes GLib call onDelayDestroy, which frees the record, so it must not be
  // deleted here as well.
  return G_SOURCE_REMOVE;
}

// Runs both after the timer has fired and when the destructor destroys a source early, so the
// cleanup is the same with or without an answer.
void HttpServer::onDelayDestroy(gpointer data) {
  auto* p = static_cast<Pending*>(data);
  p->self->pending_.erase(p);
  g_source_unref(p->source);
  g_object_unref(p->msg);
  delete p;
}

}  // namespace sim::server

namespace sim::server {

bool HttpServer::streamOriginAllowed(const std::string& origin) {
  return origin.empty() || origin == "app://localhost" || originAllowed(origin);
}

// libsoup keeps the bare route pointer for both handlers. Each route sits in its own allocation
// held by streams_, so its address stays the same when the vector grows.
void HttpServer::addStream(const std::string& path, Admit admit, Open open) {
  auto route = std::make_unique<StreamRoute>(StreamRoute{this, path, std::move(admit), std::move(open)});
  // Both handlers share the path on purpose: the ordinary one runs first and can refuse, and the
  // WebSocket one takes over only if no status was set.
  soup_server_add_handler(server_, path.c_str(), &HttpServer::onStreamRequest, route.get(), nullptr);
  soup_server_add_websocket_handler(server_, path.c_str(), nullptr, nullptr, &HttpServer::onStreamOpen, route.get(),
                                    nullptr);
  streams_.push_back(std::move(route));
}

void HttpServer::onStreamRequest(SoupServer*, SoupServerMessage* msg, const char* rawPath, GHashTable* query,
                                 gpointer data) {
  auto* route = static_cast<StreamRoute*>(data);
  HttpServer* self = route->self;
  std::string path;
  auto parsed = readRequest(msg, query, path);
  // Paths that merely start with the stream's name belong to the ordinary routes.
  if (!parsed || path != route->path) {
    (void)rawPath;
    self->handle(msg, query);
    return;
  }
  const Request& req = *parsed;
  std::optional<Response> refusal;
  // A stream handshake bypasses the ordinary handler, so it repeats the loopback checks here.
  if (!hostAllowed(req.header("host"))) {
    refusal = fail(421, "Misdirected Request");
  } else if (!streamOriginAllowed(req.header("origin"))) {
    refusal = fail(403, "Forbidden");
  } else if (req.method != "GET" || lower(req.header("upgrade")) != "websocket") {
    refusal = fail(400, "WebSocket handshake expected");
  } else {
    // Asked last, so admit sees only well-formed handshakes from accepted hosts and origins. No
    // value means the stream may open.
    refusal = route->admit(req, msg);
  }
  if (!self->parts_.quiet)
    std::fprintf(stderr, "%s %s %u\n", req.method.c_str(), path.c_str(), refusal ? refusal->status : 101u);
  // An admitted handshake leaves the message without a status. That lets libsoup complete the
  // upgrade and call onStreamOpen; any status set here would end it as an ordinary answer.
  if (refusal) write(msg, *refusal);
}

void HttpServer::onStreamOpen(SoupServer*, SoupServerMessage* msg, const char*, SoupWebsocketConnection* ws,
                              gpointer data) {
  static_cast<StreamRoute*>(data)->open(msg, ws);
}

}  // namespace sim::server
