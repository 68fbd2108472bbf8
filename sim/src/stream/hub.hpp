#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <libsoup/soup.h>

#include "identity/socket_keys.hpp"
#include "server/http_server.hpp"
#include "server/router.hpp"

namespace sim::stream {

enum class Endpoint { Market, Trade };

// The two stream endpoints, "/market" and "/trade": one-time keys at the handshake, "sub"/"unsub",
// "ping"/"pong", delivery of frames to the connections subscribed to them, and the stream faults that tests
// set through the control surface.
class StreamHub {
public:
  // Frame number i of a flood (bench traffic); cycles through the frame kinds.
  using FloodFrame = std::function<std::string(std::uint64_t i)>;

  StreamHub(identity::KeyRegistry& keys, std::function<double()> now);
  ~StreamHub();
  StreamHub(const StreamHub&) = delete;
  StreamHub& operator=(const StreamHub&) = delete;

  void attach(server::HttpServer& http);
  void registerControl(server::Router& control);
  void setFloodFrame(FloodFrame f) { floodFrame_ = std::move(f); }
  // Damages chosen frames on their way out (robustness tests); may be null.
  void setGarbler(server::Garbler* g) { garbler_ = g; }
  // Closes every connection and clears the faults.
  void reset();

  // Market frames go to connections subscribed to "market", that type and that code; trades also to "ALL";
  // status frames to every "status" subscription.
  void publish(const std::string& type, const std::string& code, const std::string& text);
  void publishStatus(const std::string& text);
  // Trade-connection frames of one account ("portfolio" channel).
  void publishPortfolio(const std::string& accountNumber, const std::string& type, const std::string& text);
  // Every open connection of the endpoint (both when none is given); the number reached.
  std::size_t broadcast(std::optional<Endpoint> endpoint, const std::string& text);
  std::size_t connectionCount() const { return conns_.size(); }
  server::Json describe() const;

private:
  struct Conn {
    StreamHub* hub;
    std::uint64_t id;
    Endpoint endpoint;
    SoupWebsocketConnection* ws;
    identity::KeyGrant grant;
    std::set<std::string> subs;  // "channel|type|key", one per code of a market command
    std::uint64_t pings = 0, pongs = 0, commands = 0, refused = 0, sent = 0;
    gulong onMessage = 0, onClosed = 0;
  };
  struct Flood;

  std::optional<server::Response> admit(Endpoint e, const server::Request& req, SoupServerMessage* msg);
  void open(Endpoint e, SoupServerMessage* msg, SoupWebsocketConnection* ws);
  void receive(Conn& c, const std::string& text);
  bool allowed(const Conn& c, const std::string& channel, const std::string& type, const std::string& key) const;
  void send(Conn& c, const std::string& text);
  void forget(Conn* c);
  std::size_t drop(std::optional<Endpoint> endpoint, bool abort, gushort code);
  bool stalled(Endpoint e) const;
  void stopFlood();
  static gboolean onFloodTick(gpointer self);

  static void onMessage(SoupWebsocketConnection*, gint type, GBytes* message, gpointer conn);
  static void onClosed(SoupWebsocketConnection*, gpointer conn);

  identity::KeyRegistry& keys_;
  std::function<double()> now_;
  std::map<std::uint64_t, std::unique_ptr<Conn>> conns_;
  std::uint64_t nextId_ = 1;

  // Faults.
  int refuseKeys_ = 0;         // handshakes left to refuse; -1 until cleared
  unsigned refuseStatus_ = 403;
  std::set<Endpoint> stallPong_;
  std::uint64_t opened_ = 0, refusedHandshakes_ = 0;

  FloodFrame floodFrame_;
  server::Garbler* garbler_ = nullptr;
  std::unique_ptr<Flood> flood_;
};

}  // namespace sim::stream
