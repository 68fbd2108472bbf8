#pragma once
#include <functional>
#include <memory>
#include <vector>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include <libsoup/soup.h>

#include "server/control.hpp"
#include "server/garble.hpp"
#include "server/router.hpp"
#include "server/static_files.hpp"

namespace sim::server {

// The HTTP side of sim on the GLib main loop of the thread that creates it: "/api" (the back end's REST
// conventions), "/__sim" (the control surface), a few stand-in pages, and the browser build as a fallback.
class HttpServer {
public:
  using Authenticate = std::function<std::optional<Principal>(const std::string& token, Guard guard)>;
  struct Parts {
    Router& api;
    Router& control;
    Router& site;
    Control& overrides;
    Garbler* garbler;  // damages chosen API answers; may be null
    const StaticFiles& files;
    Authenticate authenticate;
    std::function<double()> now;
    bool quiet = false;
  };

  explicit HttpServer(Parts parts);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Loopback addresses only. Port 0 picks a free port; the answer is the port in use or an error text.
  std::variant<unsigned, std::string> listen(const std::string& host, unsigned port);
  // Serves HTTPS with this certificate (and its key) from the next listen on. Call before listen.
  void useTls(GTlsCertificate* certificate);
  // "http://127.0.0.1:4000" (or "https://...") once listening.
  const std::string& baseUrl() const { return baseUrl_; }
  // For areas that add WebSocket handlers of their own.
  SoupServer* soup() const { return server_; }

  // A WebSocket endpoint at exactly `path`. The handshake passes the loopback Host and Origin checks, then
  // `admit`, which answers a refusal (sent instead of the upgrade) or nothing; `open` gets the connection
  // (not yet referenced: take a reference to keep it). `admit` may tag the message for `open`.
  using Admit = std::function<std::optional<Response>(const Request&, SoupServerMessage*)>;
  using Open = std::function<void(SoupServerMessage*, SoupWebsocketConnection*)>;
  void addStream(const std::string& path, Admit admit, Open open);
  // Origins a stream handshake may come from: none (not a browser), loopback pages, the desktop host's page.
  static bool streamOriginAllowed(const std::string& origin);

  // Bodies of requests whose path `limit` gives a cap for are not accumulated by libsoup: sim keeps at most
  // that many bytes and answers 413 with the cap's message for anything larger (read and dropped, never
  // held in memory).
  struct BodyCap {
    std::size_t bytes;
    std::string message;
  };
  using BodyLimit = std::function<std::optional<BodyCap>(const std::string& path)>;
  void limitBodies(BodyLimit limit) { bodyLimit_ = std::move(limit); }

  // Whether a page from this origin may call the API from the browser (loopback origins only).
  static bool originAllowed(const std::string& origin);
  // Whether the Host header names this machine's loopback (a guard against names rebound to it).
  static bool hostAllowed(const std::string& hostHeader);

private:
  struct Pending;
  struct StreamRoute {
    HttpServer* self;
    std::string path;
    Admit admit;
    Open open;
  };
  static void onStreamRequest(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query,
                              gpointer route);
  static void onStreamOpen(SoupServer*, SoupServerMessage* msg, const char* path, SoupWebsocketConnection* ws,
                           gpointer route);
  // The request as the routers see it; nothing when its path does not decode.
  static std::optional<Request> readRequest(SoupServerMessage* msg, GHashTable* query, std::string& path);
  static void onEarly(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query, gpointer self);
  static void onChunk(SoupServerMessage* msg, GBytes* chunk, gpointer collected);
  static void onRequest(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query, gpointer self);
  static gboolean onDelayDone(gpointer pending);
  static void onDelayDestroy(gpointer pending);

  void handle(SoupServerMessage* msg, GHashTable* query);
  Response dispatchApi(Request& req);
  Response dispatchPlain(const Router& router, Request& req);
  void send(SoupServerMessage* msg, const Response& r, unsigned delayMs);
  // Parks an API request unapplied; it is dispatched and answered after `delayMs`.
  void hold(SoupServerMessage* msg, Request req, unsigned delayMs);
  void park(Pending* p, unsigned delayMs);
  static void write(SoupServerMessage* msg, const Response& r);
  static void cutOff(SoupServerMessage* msg, const Response& r);

  Parts parts_;
  SoupServer* server_ = nullptr;
  GMainContext* context_ = nullptr;
  std::string baseUrl_;
  bool tls_ = false;
  std::set<Pending*> pending_;
  std::vector<std::unique_ptr<StreamRoute>> streams_;
  BodyLimit bodyLimit_;
};

}  // namespace sim::server
