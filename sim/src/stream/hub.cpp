/*
 * Keeps the WebSocket connections of the market and trade endpoints, their subscriptions, and the
 * faults that tests can switch on. A handshake goes through admit, which spends the key and tags
 * the message with its grant; open then turns that grant into a Conn, and receive edits its
 * subscriptions as commands arrive. The publish functions pick connections by subscription and
 * broadcast picks them by endpoint, but both end in send, where frames may be garbled. A Conn
 * lives until forget, which must run exactly once for it. Control routes drive drops, key
 * refusals, withheld pongs, injected frames and floods, and reset puts these back to their
 * defaults.
 */
#include "stream/hub.hpp"

#include "stream/frames.hpp"

#include "core/text.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sim::stream {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

constexpr const char* kGrantTag = "vantrel-stream-grant";
constexpr guint kFloodTickMs = 5;

const char* endpointName(Endpoint e) { return e == Endpoint::Market ? "market" : "trade"; }

// "market", "trade", "all" or absent (every endpoint: `out` stays empty); false for anything else.
bool endpointOf(const Request& req, std::optional<Endpoint>& out) {
  // A missing field and one that is not text both count as "all", because text() gives nullopt for
  // either.
  const auto name = req.text("endpoint").value_or("all");
  out.reset();
  if (name == "market") out = Endpoint::Market;
  if (name == "trade") out = Endpoint::Trade;
  return out || name == "all";
}

}  // namespace

// The state of one flood run. `source` turns null when the run ends by itself, while the figures
// stay so that describe can still report them.
struct StreamHub::Flood {
  GSource* source = nullptr;
  double rate = 0;
  std::uint64_t limit = 0;
  double seconds = 0;
  gint64 started = 0;
  std::uint64_t sent = 0;
};

StreamHub::StreamHub(identity::KeyRegistry& keys, std::function<double()> now) : keys_(keys), now_(std::move(now)) {}

StreamHub::~StreamHub() {
  // The flood's timer holds a raw pointer to this hub, so it has to go before the connections do.
  stopFlood();
  while (!conns_.empty()) {
    Conn* c = conns_.begin()->second.get();
    if (soup_websocket_connection_get_state(c->ws) == SOUP_WEBSOCKET_STATE_OPEN)
      soup_websocket_connection_close(c->ws, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, "shutting down");
    // forget erases the map entry, which is what moves this loop on. It also disconnects the
    // handlers, so a late "closed" signal cannot reach a destroyed hub.
    forget(c);
  }
}

// The callbacks capture this hub, so it must outlive the server's use of them.
void StreamHub::attach(server::HttpServer& http) {
  for (Endpoint e : {Endpoint::Market, Endpoint::Trade}) {
    http.addStream(
        std::string("/") + endpointName(e),
        [this, e](const Request& req, SoupServerMessage* msg) { return admit(e, req, msg); },
        [this, e](SoupServerMessage* msg, SoupWebsocketConnection* ws) { open(e, msg, ws); });
  }
}

std::optional<Response> StreamHub::admit(Endpoint e, const Request& req, SoupServerMessage* msg) {
  const auto it = req.query.find("key");
  // An attempt without a key is turned away before the counters: it neither adds to
  // refusedHandshakes_ nor uses up one of the counted refusals.
  if (it == req.query.end() || it->second.empty()) return fail(401, "Unauthorized");
  // The key is spent by this attempt whatever happens next.
  auto grant = keys_.consume(it->second, e == Endpoint::Market ? identity::KeyKind::Market : identity::KeyKind::Trade);
  // A positive value counts down, a negative one refuses until switched off, and zero is off. With
  // 2 set, two handshakes that carry a key are refused, good keys included, and the third is
  // judged on its key.
  if (refuseKeys_ != 0) {
    if (refuseKeys_ > 0) --refuseKeys_;
    ++refusedHandshakes_;
    return fail(refuseStatus_, server::Control::defaultMessage(refuseStatus_));
  }
  if (!grant) {
    ++refusedHandshakes_;
    return fail(401, "Unauthorized");
  }
  // The message owns this copy and deletes it when it is finalized or the tag is replaced, so a
  // handshake that never reaches open leaks nothing.
  g_object_set_data_full(G_OBJECT(msg), kGrantTag, new identity::KeyGrant(*grant),
                         [](gpointer p) { delete static_cast<identity::KeyGrant*>(p); });
  return std::nullopt;
}

void StreamHub::open(Endpoint e, SoupServerMessage* msg, SoupWebsocketConnection* ws) {
  auto* grant = static_cast<identity::KeyGrant*>(g_object_get_data(G_OBJECT(msg), kGrantTag));
  if (!grant) {
    soup_websocket_connection_close(ws, SOUP_WEBSOCKET_CLOSE_POLICY_VIOLATION, "no key");
    return;
  }
  // The grant is copied because the tagged one dies with the message, while the Conn lasts as long
  // as the connection.
  auto conn = std::make_unique<Conn>(Conn{this, nextId_++, e, ws, *grant, {}});
  // libsoup lends the connection for this call; this reference keeps it alive until forget
  // releases it.
  g_object_ref(ws);
  Conn* c = conn.get();
  // The handlers get the Conn's raw address. It stays valid because the map owns the Conn through
  // a unique_ptr, so moving the pointer into the map does not move the object.
  c->onMessage = g_signal_connect(ws, "message", G_CALLBACK(&StreamHub::onMessage), c);
  c->onClosed = g_signal_connect(ws, "closed", G_CALLBACK(&StreamHub::onClosed), c);
  conns_.emplace(c->id, std::move(conn));
  ++opened_;
}

void StreamHub::onMessage(SoupWebsocketConnection*, gint type, GBytes* message, gpointer data) {
  if (type != SOUP_WEBSOCKET_DATA_TEXT) return;
  auto* c = static_cast<Conn*>(data);
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(message, &size));
  // The bytes are copied with their explicit size because a GBytes is not NUL-terminated.
  c->hub->receive(*c, std::string(bytes ? bytes : "", size));
}

void StreamHub::onClosed(SoupWebsocketConnection*, gpointer data) {
  auto* c = static_cast<Conn*>(data);
  c->hub->forget(c);
}

// The handlers are disconnected first because they carry `c`, and the reference is released while
// `c->ws` can still be read. The erase frees the Conn, so no caller may touch `c` afterwards.
void StreamHub::forget(Conn* c) {
  g_signal_handler_disconnect(c->ws, c->onMessage);
  g_signal_handler_disconnect(c->ws, c->onClosed);
  g_object_unref(c->ws);
  conns_.erase(c->id);
}

bool StreamHub::stalled(Endpoint e) const { return stallPong_.count(e) > 0; }

void StreamHub::receive(Conn& c, const std::string& text) {
  // Any text that starts with "ping" counts as one. Pings are counted even while pongs are
  // withheld, so the gap between `pings` and `pongs` shows how many went unanswered.
  if (text.rfind("ping", 0) == 0) {
    ++c.pings;
    if (!stalled(c.endpoint)) {
      send(c, "pong");
      ++c.pongs;
    }
    return;
  }
  if (text.rfind("pong", 0) == 0) return;
  ++c.commands;
  const auto cmd = parseCommand(text);
  // A malformed command and a forbidden one are treated alike: counted as refused, with no reply
  // to the client.
  if (!cmd || !allowed(c, cmd->channel, cmd->type, cmd->key)) {
    ++c.refused;
    return;
  }
  // A market key may list codes; each code is its own subscription, so an "unsub" of some of them, in any
  // order, ends exactly those.
  const auto keys = c.endpoint == Endpoint::Market ? core::split(cmd->key, ',') : std::vector<std::string>{cmd->key};
  // "sub|market|price|AAA,BBB" stores "market|price|AAA" and "market|price|BBB". Since `subs`
  // holds unique entries, subscribing twice changes nothing, and neither does dropping an absent
  // one.
  for (const auto& key : keys) {
    if (key.empty()) continue;
    const std::string sub = cmd->channel + '|' + cmd->type + '|' + key;
    if (cmd->subscribe) {
      c.subs.insert(sub);
    } else {
      c.subs.erase(sub);
    }
  }
}

bool StreamHub::allowed(const Conn& c, const std::string& channel, const std::string& type,
                        const std::string& key) const {
  if (c.endpoint == Endpoint::Market) {
    // The key is not checked for market data, so a subscription to an unknown code is accepted and
    // simply never matches.
    return channel == "market" && (type == "price" || type == "order_book" || type == "trade" || type == "status");
  }
  // A trade connection follows its own account only.
  const std::string& acct = c.grant.accountNumber;
  return channel == "portfolio" && (type == "order" || type == "balance" || type == "stock") &&
         (key == acct + "_OUCH" || key == acct + "_FIX");
}

// Frames for a connection that is closing or closed are dropped silently and not counted. The
// publish functions lean on this, as they do not check the state themselves.
void StreamHub::send(Conn& c, const std::string& text) {
  if (soup_websocket_connection_get_state(c.ws) != SOUP_WEBSOCKET_STATE_OPEN) return;
  if (garbler_ && garbler_->active()) {
    const std::string out = garbler_->frame(c.endpoint == Endpoint::Trade ? "trade" : "market", text);
    soup_websocket_connection_send_text(c.ws, out.c_str());
  } else {
    soup_websocket_connection_send_text(c.ws, text.c_str());
  }
  ++c.sent;
}

void StreamHub::publish(const std::string& type, const std::string& code, const std::string& text) {
  const std::string exact = "market|" + type + '|' + code;
  const std::string allTrades = "market|trade|ALL";
  for (auto& [id, c] : conns_) {
    if (c->endpoint != Endpoint::Market) continue;
    // A client subscribed both to a code and to "ALL" trades still gets each trade once, because
    // the two tests are joined into one decision per connection.
    const bool wanted = c->subs.count(exact) > 0 || (type == "trade" && c->subs.count(allTrades) > 0);
    if (wanted) send(*c, text);
  }
}

void StreamHub::publishStatus(const std::string& text) {
  const std::string prefix = "market|status|";
  for (auto& [id, c] : conns_) {
    if (c->endpoint != Endpoint::Market) continue;
    // `subs` is sorted, so the first entry not below the prefix is a status subscription if there
    // is one. Its key is ignored, and several status subscriptions still bring one frame.
    const auto it = c->subs.lower_bound(prefix);
    if (it != c->subs.end() && it->rfind(prefix, 0) == 0) send(*c, text);
  }
}

void StreamHub::publishPortfolio(const std::string& accountNumber, const std::string& type, const std::string& text) {
  for (auto& [id, c] : conns_) {
    if (c->endpoint != Endpoint::Trade || c->grant.accountNumber != accountNumber) continue;
    // The "_OUCH" and "_FIX" keys lead to the same frame, and holding both does not double it.
    if (c->subs.count("portfolio|" + type + '|' + accountNumber + "_OUCH") ||
        c->subs.count("portfolio|" + type + '|' + accountNumber + "_FIX"))
      send(*c, text);
  }
}

// Ignores subscriptions. The state is tested here as well as in send so that the result counts
// just the connections that were open.
std::size_t StreamHub::broadcast(std::optional<Endpoint> endpoint, const std::string& text) {
  std::size_t n = 0;
  for (auto& [id, c] : conns_) {
    if (endpoint && c->endpoint != *endpoint) continue;
    if (soup_websocket_connection_get_state(c->ws) != SOUP_WEBSOCKET_STATE_OPEN) continue;
    send(*c, text);
    ++n;
  }
  return n;
}

// Victims are collected first because forget erases from `conns_`, which would invalidate a loop
// over the map.
std::size_t StreamHub::drop(std::optional<Endpoint> endpoint, bool abort, gushort code) {
  std::vector<Conn*> victims;
  for (auto& [id, c] : conns_)
    if (!endpoint || c->endpoint == *endpoint) victims.push_back(c.get());
  for (Conn* c : victims) {
    if (abort) {
      // A lost line: the socket goes away without a closing handshake.
      g_io_stream_close(soup_websocket_connection_get_io_stream(c->ws), nullptr, nullptr);
      // With the line cut there is no closing handshake to wait for, so the Conn is removed at
      // once.
      forget(c);
    } else {
      // Here the Conn stays in the map until the "closed" signal brings it to forget, so describe
      // may still list it right after the drop.
      soup_websocket_connection_close(c->ws, code, "dropped");
    }
  }
  return victims.size();
}

void StreamHub::stopFlood() {
  if (flood_ && flood_->source) {
    // Destroying the source detaches it from its context; the unref then gives up the hub's own
    // reference from g_timeout_source_new. Both are skipped when the run already ended by itself.
    g_source_destroy(flood_->source);
    g_source_unref(flood_->source);
  }
  flood_.reset();
}

gboolean StreamHub::onFloodTick(gpointer data) {
  auto* self = static_cast<StreamHub*>(data);
  Flood& f = *self->flood_;
  const double elapsed = static_cast<double>(g_get_monotonic_time() - f.started) / 1e6;
  // The target is a total since the start, not a share per tick, so a late tick catches up. At
  // rate 1000 after 0.25 s the target is 250, and with 240 sent this tick sends 10. The limit caps
  // it.
  const auto target = std::min<std::uint64_t>(f.limit, static_cast<std::uint64_t>(std::floor(f.rate * elapsed)));
  for (; f.sent < target; ++f.sent) self->broadcast(Endpoint::Market, self->floodFrame_(f.sent));
  if (f.sent >= f.limit || elapsed >= f.seconds) {
    // The main context holds its own reference while it dispatches, so the hub's can go here.
    // Clearing the pointer keeps stopFlood from releasing it again, and G_SOURCE_REMOVE destroys
    // the source.
    g_source_unref(f.source);
    f.source = nullptr;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

Json StreamHub::describe() const {
  Json conns = Json::array();
  for (const auto& [id, c] : conns_) {
    conns.push_back({{"id", c->id},
                     {"endpoint", endpointName(c->endpoint)},
                     {"username", c->grant.username},
                     {"subscriptions", c->subs},
                     {"pings", c->pings},
                     {"pongs", c->pongs},
                     {"refusedCommands", c->refused},
                     {"framesSent", c->sent}});
  }
  Json stall = Json::array();
  for (Endpoint e : stallPong_) stall.push_back(endpointName(e));
  Json flood = nullptr;
  // Stays null until a flood starts and again after stopFlood; a run that ended by itself is still
  // shown, with "running" false.
  if (flood_)
    flood = {{"rate", flood_->rate}, {"sent", flood_->sent}, {"limit", flood_->limit}, {"running", flood_->source != nullptr}};
  return {{"connections", conns},     {"opened", opened_},  {"refusedHandshakes", refusedHandshakes_},
          {"refuseKeys", refuseKeys_}, {"stallPong", stall}, {"flood", flood}};
}

void StreamHub::reset() {
  // Connections are closed politely, so they leave the map later, as their "closed" signals
  // arrive. `nextId_` is not reset, so ids are not reused.
  drop(std::nullopt, false, SOUP_WEBSOCKET_CLOSE_GOING_AWAY);
  stopFlood();
  refuseKeys_ = 0;
  refuseStatus_ = 403;
  stallPong_.clear();
  opened_ = 0;
  refusedHandshakes_ = 0;
}

// The handlers capture this hub, which must therefore outlive any dispatch through `control`.
void StreamHub::registerControl(server::Router& control) {
  control.get("/stream/state", Guard::None, [this](Request&) { return ok(describe()); });
  control.post("/stream/drop", Guard::None, [this](Request& req) {
    std::optional<Endpoint> e;
    if (!endpointOf(req, e)) return fail(400, "endpoint must be market, trade or all");
    const std::string mode = req.text("mode").value_or("abort");
    if (mode != "abort" && mode != "close") return fail(400, "mode must be abort or close");
    const unsigned code = req.json.is_object() ? req.json.value("code", 1001u) : 1001u;
    // 1005 and 1006 are reserved by the WebSocket protocol for local reporting and may not appear
    // in a close frame. The check also applies in abort mode, which does not use the code.
    if (code < 1000 || code > 4999 || code == 1005 || code == 1006) return fail(400, "code must be a sendable close code");
    return ok(Json{{"dropped", drop(e, mode == "abort", static_cast<gushort>(code))}}, "Dropped");
  });
  control.post("/stream/refuse-keys", Guard::None, [this](Request& req) {
    if (!req.json.is_object()) return fail(400, "a JSON object is required");
    const unsigned status = req.json.value("status", 403u);
    if (status != 401 && status != 403 && status != 503) return fail(400, "status must be 401, 403 or 503");
    refuseStatus_ = status;
    // "count" takes precedence over "on". A count of 0 switches refusals off, and without a count
    // "on" sets -1, which admit never counts down.
    if (req.json.contains("count")) {
      const int count = req.json.value("count", 0);
      if (count < 0) return fail(400, "count must be 0 or more");
      refuseKeys_ = count;
    } else {
      refuseKeys_ = req.json.value("on", false) ? -1 : 0;
    }
    return ok(describe(), refuseKeys_ == 0 ? "Keys accepted" : "Keys refused");
  });
  control.post("/stream/stall-pong", Guard::None, [this](Request& req) {
    std::optional<Endpoint> e;
    if (!endpointOf(req, e)) return fail(400, "endpoint must be market, trade or all");
    const bool on = req.json.is_object() && req.json.value("on", false);
    for (Endpoint x : {Endpoint::Market, Endpoint::Trade}) {
      // An unset endpoint covers both, so one call can stall or restore them together.
      if (e && x != *e) continue;
      if (on) {
        stallPong_.insert(x);
      } else {
        stallPong_.erase(x);
      }
    }
    return ok(describe(), on ? "Pong stalled" : "Pong answered");
  });
  control.post("/stream/inject", Guard::None, [this](Request& req) {
    std::optional<Endpoint> e;
    if (!endpointOf(req, e)) return fail(400, "endpoint must be market, trade or all");
    const auto text = req.text("text");
    if (!text || text->empty()) return fail(400, "text is required");
    return ok(Json{{"delivered", broadcast(e, *text)}}, "Injected");
  });
  control.post("/stream/reload", Guard::None, [this](Request&) {
    return ok(Json{{"delivered", broadcast(Endpoint::Market, std::string(kReloadFrame))}}, "Reload sent");
  });
  control.post("/stream/flood", Guard::None, [this](Request& req) {
    if (!req.json.is_object()) return fail(400, "a JSON object is required");
    const double rate = req.json.value("rate", 0.0);
    // A missing rate reads as 0, so an object without "rate" also stops the flood.
    if (rate <= 0) {
      stopFlood();
      return ok(describe(), "Flood stopped");
    }
    const double count = req.json.value("count", 100000.0);
    const double seconds = req.json.value("seconds", 10.0);
    if (rate > 1e6 || count < 1 || count > 1e7 || seconds <= 0 || seconds > 300)
      return fail(400, "rate up to 1000000 per second, count 1 to 10000000, seconds up to 300");
    if (!floodFrame_) return fail(500, "no frames to flood with");
    // At most one flood runs at a time. The old timer must be gone before `flood_` is replaced,
    // since its tick reads the run through that pointer.
    stopFlood();
    flood_ = std::make_unique<Flood>();
    flood_->rate = rate;
    flood_->limit = static_cast<std::uint64_t>(count);
    flood_->seconds = seconds;
    flood_->started = g_get_monotonic_time();
    flood_->source = g_timeout_source_new(kFloodTickMs);
    g_source_set_callback(flood_->source, &StreamHub::onFloodTick, this, nullptr);
    // The timer joins the calling thread's default context, or the global one if it has none, so
    // ticks run where that context is iterated. Attaching takes a second reference; the first
    // stays with `flood_`.
    g_source_attach(flood_->source, g_main_context_get_thread_default());
    return ok(describe(), "Flood started");
  });
}

}  // namespace sim::stream
