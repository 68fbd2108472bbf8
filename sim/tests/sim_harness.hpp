#pragma once
// Runs a whole sim on a loopback port in its own thread and main loop, and talks to it through libsoup's
// client, so tests see exactly what the UI sees.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "app/sim_app.hpp"

namespace simtest {

using Json = nlohmann::json;

struct Answer {
  unsigned status = 0;
  std::string body;
  Json json;  // null when the body is not JSON
  std::map<std::string, std::string> headers;  // names in lower case
  const Json& data() const {
    static const Json kNull;
    return json.is_object() && json.contains("data") ? json["data"] : kNull;
  }
  std::string header(const std::string& lowerName) const {
    const auto it = headers.find(lowerName);
    return it == headers.end() ? "" : it->second;
  }
  std::string message() const { return json.is_object() && json["message"].is_string() ? json["message"].get<std::string>() : ""; }
};

// Where the harness's wall clock starts unless the options say otherwise.
inline constexpr const char* kDefaultStart = "2026-12-16T19:30:00+07:00";

class SimHarness {
public:
  explicit SimHarness(sim::SimOptions options = {});
  ~SimHarness();
  const std::string& baseUrl() const { return baseUrl_; }

  Answer call(const std::string& method, const std::string& path, const std::optional<Json>& body = std::nullopt,
              const std::string& bearer = "", const std::map<std::string, std::string>& headers = {});
  // A body of any type, sent as given.
  Answer callRaw(const std::string& method, const std::string& path, const std::string& contentType,
                 const std::optional<std::string>& body, const std::string& bearer = "",
                 const std::map<std::string, std::string>& headers = {});
  Answer control(const std::string& path, const Json& body) { return call("POST", "/__sim" + path, body); }

  // Signs in with the shared passphrase's cipher, the way the page does.
  Answer login(const std::string& username, const std::string& password);
  std::string accessToken(const std::string& username, const std::string& password);
  std::string tradingToken(const std::string& access, const std::string& pin);
  // A one-time stream key ("market" with the access token, "trade" with the trading token).
  std::string socketKey(const std::string& kind, const std::string& bearer);
  // "ws://127.0.0.1:<port>" + path.
  std::string wsUrl(const std::string& path) const { return "ws" + baseUrl_.substr(4) + path; }

private:
  std::thread thread_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::string baseUrl_;
  SoupSession* session_ = nullptr;
};

std::string encrypt(const std::string& plain);

// A WebSocket client on its own main context, driven only while a call waits on it.
class WsClient {
public:
  struct Result {
    std::unique_ptr<WsClient> client;  // null when the handshake failed
    unsigned status = 0;               // the HTTP status of a refused handshake
    std::string error;
  };
  static Result connect(const std::string& url, const std::string& origin = "");
  ~WsClient();

  void send(const std::string& text);
  // The next text frame that `match` accepts (all frames before it are kept in seen()); nothing when the
  // connection closed first or nothing arrived within a generous safety cap.
  std::optional<std::string> next(const std::function<bool(const std::string&)>& match = {});
  // Sends "ping" and waits for "pong", so everything sent before has been read by the server.
  bool sync();
  bool waitClosed();
  bool closed() const { return closed_; }
  const std::vector<std::string>& seen() const { return seen_; }
  void clearSeen() { seen_.clear(); pos_ = 0; }

private:
  WsClient() = default;
  bool iterateUntil(const std::function<bool()>& done);
  static void onMessage(SoupWebsocketConnection*, gint type, GBytes* message, gpointer self);
  static void onClosed(SoupWebsocketConnection*, gpointer self);

  GMainContext* context_ = nullptr;
  SoupSession* session_ = nullptr;
  SoupWebsocketConnection* ws_ = nullptr;
  std::vector<std::string> seen_;
  std::size_t pos_ = 0;
  bool closed_ = false;
};

}  // namespace simtest
