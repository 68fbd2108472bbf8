/*
 * Runs a small server inside the test process and answers from a table of handlers. The
 * constructor does all the setup and reports failure through the error text rather than an
 * exception, so a test should look at it before using the port. One catch-all handler receives the
 * requests, counts them and passes each to the route with that path, or answers 404. Requests are
 * served from the GLib main context, so the test has to keep it running while it waits.
 */
#pragma once
// A libsoup HTTP(S) server on 127.0.0.1 with a random port, for plug-in tests. Routes
// are exact paths; every request is counted, also those without a route.

#include <functional>
#include <map>
#include <string>

#include <libsoup/soup.h>

namespace vantrel::test_support {

class LoopbackServer {
 public:
  using Handler = std::function<void(SoupServerMessage*)>;

  // `cert_file`/`key_file`: PEM files for HTTPS; empty for plain HTTP.
  explicit LoopbackServer(const std::string& cert_file = {}, const std::string& key_file = {},
                          bool all_interfaces = false) {
    GError* err = nullptr;
    if (!cert_file.empty()) {
      GTlsCertificate* cert = g_tls_certificate_new_from_files(cert_file.c_str(), key_file.c_str(), &err);
      if (!cert) {
        // Returning here leaves server_ null and port 0, which the destructor copes with.
        error = err ? err->message : "certificate";
        g_clear_error(&err);
        return;
      }
      server_ = soup_server_new("tls-certificate", cert, nullptr);
      // The server holds its own reference to the certificate, so this one can go.
      g_object_unref(cert);
      https = true;
    } else {
      server_ = soup_server_new(nullptr, nullptr);
    }
    // A null path catches each request that has no more specific handler. The object's own address
    // is the user data, which is why the object must stay where it was built.
    soup_server_add_handler(server_, nullptr, &LoopbackServer::dispatch, this, nullptr);
    auto opts = static_cast<SoupServerListenOptions>(SOUP_SERVER_LISTEN_IPV4_ONLY |
                                                     (https ? SOUP_SERVER_LISTEN_HTTPS : 0));
    // Port 0 lets the system pick a free one, so tests running side by side do not collide.
    gboolean ok = all_interfaces ? soup_server_listen_all(server_, 0, opts, &err)
                                 : soup_server_listen_local(server_, 0, opts, &err);
    if (!ok) {
      error = err ? err->message : "listen";
      g_clear_error(&err);
      return;
    }
    // The chosen port is known only after listening, so it is read back from the server's own
    // address.
    GSList* uris = soup_server_get_uris(server_);
    if (uris) port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~LoopbackServer() {
    if (server_) {
      soup_server_disconnect(server_);
      g_object_unref(server_);
    }
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Looked up at request time, so routes may be added or replaced after the server has started.
  void route(const std::string& path, Handler h) { routes_[path] = std::move(h); }
  int hits(const std::string& path) const {
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }
  int total_hits() const {
    int n = 0;
    for (const auto& [p, c] : hits_) n += c;
    return n;
  }
  // A different host name with the same port lets a test exercise host name checks.
  std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
    return std::string(https ? "https" : "http") + "://" + host + ":" + std::to_string(port) + path;
  }

  static void reply(SoupServerMessage* msg, guint status, const std::string& body,
                    const char* type = "text/plain") {
    soup_server_message_set_status(msg, status, nullptr);
    // Statuses 204 and 304 carry no body, so with an empty text no response body is set for them;
    // other statuses get an empty one with its type.
    if (!body.empty() || (status != 204 && status != 304))
      soup_server_message_set_response(msg, type, SOUP_MEMORY_COPY, body.data(), body.size());
  }

  int port = 0;
  bool https = false;
  std::string error;

 private:
  static void dispatch(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer self_p) {
    auto* self = static_cast<LoopbackServer*>(self_p);
    // Counted before the handler runs, so a handler that asks for the hits sees its own request
    // included.
    self->hits_[path]++;
    auto it = self->routes_.find(path);
    if (it == self->routes_.end()) return reply(msg, 404, "not found");
    it->second(msg);
  }

  SoupServer* server_ = nullptr;
  std::map<std::string, Handler> routes_;
  std::map<std::string, int> hits_;
};

}  // namespace vantrel::test_support
