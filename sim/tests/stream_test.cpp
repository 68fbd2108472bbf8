// The /market and /trade streams through a real WebSocket client on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <thread>

#include "sim_harness.hpp"
#include "core/text.hpp"

namespace {

using simtest::Json;
using simtest::SimHarness;
using simtest::WsClient;

// rfind limited to position 0 can match only at the start, so the rest of the string is not
// scanned.
bool starts(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

using sim::core::split;

// Checks an "order_book" frame line by line: "S" 8 fields, "T" 7, queue lines 4 with price:lot:freq levels.
::testing::AssertionResult wellFormedBook(const std::string& frame, const std::string& code) {
  const std::string head = "order_book$" + code + "?";
  if (!starts(frame, head)) return ::testing::AssertionFailure() << "head: " << frame;
  // Integers and decimals may carry a minus sign, the three parts of a level may not. regex_match
  // has to cover the whole field, so an empty field fails.
  const std::regex integer("-?[0-9]+"), decimal("-?[0-9]+(\\.[0-9]+)?"), level("[0-9]+:[0-9]+:[0-9]+");
  // Lines are parted by ";" and fields by "|", and the first field of each line names its kind. A
  // kind other than the four handled below fails the frame.
  for (const auto& line : split(frame.substr(head.size()), ';')) {
    const auto f = split(line, '|');
    if (f[0] == "S") {
      // The count includes the tag itself: "S" and seven figures. In the same way a "T" line has
      // six figures after its tag.
      if (f.size() != 8) return ::testing::AssertionFailure() << "summary: " << line;
      for (std::size_t i = 1; i < f.size(); ++i)
        if (!std::regex_match(f[i], decimal)) return ::testing::AssertionFailure() << "summary field: " << line;
    } else if (f[0] == "T") {
      if (f.size() != 7) return ::testing::AssertionFailure() << "theo: " << line;
      for (std::size_t i = 1; i < f.size(); ++i)
        if (!std::regex_match(f[i], integer)) return ::testing::AssertionFailure() << "theo field: " << line;
    } else if (f[0] == "B" || f[0] == "O") {
      if (f.size() != 4 || !std::regex_match(f[1], decimal) || !std::regex_match(f[2], decimal))
        return ::testing::AssertionFailure() << "queue: " << line;
      // Levels are joined by "_", so "500:12:3_495:8:1" is two levels, the first with price 500,
      // 12 lots and a frequency of 3.
      for (const auto& l : split(f[3], '_'))
        if (!std::regex_match(l, level)) return ::testing::AssertionFailure() << "level: " << line;
    } else {
      return ::testing::AssertionFailure() << "line: " << line;
    }
  }
  return ::testing::AssertionSuccess();
}

// GoogleTest builds a new fixture for each test, so every test has a sim of its own and leaves no
// subscriptions, faults or rates behind for the next.
class Streams : public ::testing::Test {
protected:
  SimHarness sim;
  // Members are initialised in the order they are declared, so sim has to stand above this line.
  std::string access = sim.accessToken("budi", "Budi@2025");

  // Asks for a new key each time, because a key opens only one connection. A failed handshake is
  // recorded but still returns null, so callers must ASSERT on the result before using it.
  std::unique_ptr<WsClient> market(const std::string& origin = "") {
    auto r = WsClient::connect(sim.wsUrl("/market?key=" + sim.socketKey("market", access)), origin);
    EXPECT_TRUE(r.client) << r.status << " " << r.error;
    return std::move(r.client);
  }
  // Signs in on its own, since the user may differ from the fixture's. The steps depend on each
  // other: the access token and the PIN give the trading token, which in turn gives the key.
  std::unique_ptr<WsClient> trade(const std::string& user, const std::string& password, const std::string& pin) {
    const auto a = sim.accessToken(user, password);
    const auto t = sim.tradingToken(a, pin);
    auto r = WsClient::connect(sim.wsUrl("/trade?key=" + sim.socketKey("trade", t)));
    EXPECT_TRUE(r.client) << r.status << " " << r.error;
    return std::move(r.client);
  }
  // These helpers return void because ASSERT macros need that. A failure is recorded and ends the
  // helper, but the calling test goes on.
  void status(int current) { ASSERT_EQ(sim.control("/market/status", {{"current", current}}).status, 200u); }
  // The harness turns the market's timer off, so the market is moved on by explicit calls like
  // this one.
  void step(int count) { ASSERT_EQ(sim.control("/market/step", {{"count", count}}).status, 200u); }
  Json streamState() { return sim.call("GET", "/__sim/stream/state").data(); }
};

TEST_F(Streams, AuctionVolumesAreLotsWithinTheBook) {
  auto ws = market();
  ASSERT_TRUE(ws);
  const std::string code = "BKNU";
  ws->send("sub|market|order_book|" + code);
  // The pong proves that the server has read the subscription before the market moves; otherwise
  // the first frames could be missed.
  ASSERT_TRUE(ws->sync());
  status(2);
  step(40);
  const auto access2 = access;
  int auctions = 0;
  const Json listed = sim.call("GET", "/api/catalog/company/special/index?index=IHSG&s=200", std::nullopt, access2).data();
  for (const auto& c : listed) {
    const Json b = sim.call("GET", "/api/catalog/company/" + c["code"].get<std::string>() + "/order-book", std::nullopt, access2).data();
    const Json& t = b["theo"];
    // Stocks without an auction price are left out, since the checks below read the first bid and
    // the first offer.
    if (t["price"] == 0) continue;
    ++auctions;
    const std::string what = c["code"];
    EXPECT_GE(t["volume"].get<std::int64_t>(), 1) << what;
    // No more can match than the smaller side holds: with 120 lots bid and 80 offered, the volume
    // is at most 80.
    EXPECT_LE(t["volume"].get<std::int64_t>(), std::min(b["totalBidLot"].get<std::int64_t>(), b["totalOfferLot"].get<std::int64_t>())) << what;
    EXPECT_LE(t["bbVolume"].get<std::int64_t>(), b["bids"][0]["lot"].get<std::int64_t>()) << what;
    EXPECT_LE(t["boVolume"].get<std::int64_t>(), b["offers"][0]["lot"].get<std::int64_t>()) << what;
  }
  // Without this the test would also pass if every stock had been skipped above.
  EXPECT_GT(auctions, 10);
  // The frame carries the same figures.
  const auto frame = ws->next([](const std::string& f) { return f.find(";T|") != std::string::npos || f.find("?T|") != std::string::npos; });
  ASSERT_TRUE(frame);
  const Json b = sim.call("GET", "/api/catalog/company/" + code + "/order-book", std::nullopt, access2).data();
  // The order-book call shows the latest state, so it is compared with the last T line in seen()
  // and not with the first one, which next() returned.
  std::string last;
  for (const auto& f : ws->seen())
    if (f.find("T|") != std::string::npos) last = f;
  const auto line = last.substr(last.find("T|"));
  // When T is the frame's last line there is no ";" to find, and substr with npos then keeps
  // everything to the end.
  const auto fields = split(line.substr(0, line.find(';')), '|');
  ASSERT_EQ(fields.size(), 7u) << last;
  // The tag is field 0, which puts volume, bbVolume and boVolume at 2, 4 and 6.
  EXPECT_EQ(std::stoll(fields[2]), b["theo"]["volume"].get<std::int64_t>()) << last;
  EXPECT_EQ(std::stoll(fields[4]), b["theo"]["bbVolume"].get<std::int64_t>()) << last;
  EXPECT_EQ(std::stoll(fields[6]), b["theo"]["boVolume"].get<std::int64_t>()) << last;
}

TEST_F(Streams, SubscribedFramesFollowTheGrammar) {
  auto ws = market();
  ASSERT_TRUE(ws);
  status(3);
  for (const char* sub : {"sub|market|price|BKNU", "sub|market|order_book|BKNU", "sub|market|trade|ALL",
                          "sub|market|status|TRADE", "sub|market|price|IHSG"})
    ws->send(sub);
  ASSERT_TRUE(ws->sync());
  step(60);
  // Comes after the steps, so its frame follows theirs, and the change from 3 to 4 is what gives
  // "4|3" below: the new status, then the one before.
  status(4);

  // Each next() below searches only behind the previous match. The 60 steps are expected to repeat
  // the price, book and trade frames often enough for that, but the status must be looked for
  // last, as it is sent last.
  const auto price = ws->next([](const std::string& f) { return starts(f, "price$BKNU|"); });
  ASSERT_TRUE(price);
  EXPECT_TRUE(std::regex_match(*price, std::regex("price\\$BKNU(\\|[0-9]+){5}"))) << *price;
  const auto index = ws->next([](const std::string& f) { return starts(f, "price$IHSG|"); });
  ASSERT_TRUE(index);
  EXPECT_TRUE(std::regex_match(*index, std::regex("price\\$IHSG(\\|[0-9]+){5}"))) << *index;
  const auto book = ws->next([](const std::string& f) { return starts(f, "order_book$"); });
  ASSERT_TRUE(book);
  EXPECT_TRUE(wellFormedBook(*book, "BKNU"));
  const auto tr = ws->next([](const std::string& f) { return starts(f, "trade$"); });
  ASSERT_TRUE(tr);
  // Eight fields follow "trade$", as in "trade$7|BKNU|B|09:00:05|12|500|+|1.25". Other tests here
  // rely on this layout and read the code at index 1 and the lots at index 4.
  EXPECT_TRUE(std::regex_match(*tr, std::regex("trade\\$[0-9]+\\|[A-Z]{4}\\|[BS]\\|[0-9]{2}:[0-9]{2}:[0-9]{2}"
                                               "\\|[0-9]+\\|[0-9]+\\|[+-]\\|[0-9]+\\.[0-9]{2}")))
      << *tr;
  const auto st = ws->next([](const std::string& f) { return starts(f, "status$"); });
  ASSERT_TRUE(st);
  EXPECT_EQ(*st, "status$TRADE|4|3");

  // Only what was asked for: no other code's prices or books.
  for (const auto& f : ws->seen()) {
    // BKNU and IHSG were both asked for by price, while only BKNU's book was, so the two kinds of
    // frame have different limits.
    if (starts(f, "price$")) {
      EXPECT_TRUE(starts(f, "price$BKNU|") || starts(f, "price$IHSG|")) << f;
    }
    if (starts(f, "order_book$")) {
      EXPECT_TRUE(starts(f, "order_book$BKNU?")) << f;
    }
  }
}

TEST_F(Streams, TradeSubscriptionsByListAndUnsubscribe) {
  auto ws = market();
  ASSERT_TRUE(ws);
  status(3);
  ws->send("sub|market|trade|BKNU,ARSA");
  ws->send("sub|market|price|ARSA");
  ASSERT_TRUE(ws->sync());
  step(60);
  // The pong follows the frames of the steps, so seen() is complete once this returns.
  ASSERT_TRUE(ws->sync());
  bool sawTrade = false;
  for (const auto& f : ws->seen()) {
    if (!starts(f, "trade$")) continue;
    sawTrade = true;
    // "trade$" is six characters long, so the split starts at the first field and index 1 is the
    // code.
    const auto code = split(f.substr(6), '|')[1];
    EXPECT_TRUE(code == "BKNU" || code == "ARSA") << f;
  }
  // Guards against the loop passing merely because no trade frame came.
  EXPECT_TRUE(sawTrade);

  ws->send("unsub|market|trade|BKNU,ARSA");
  ws->send("unsub|market|price|ARSA");
  ASSERT_TRUE(ws->sync());
  // Clearing must wait for the sync: frames sent before the server read the unsub commands have
  // arrived by then and are dropped here.
  ws->clearSeen();
  step(60);
  ASSERT_TRUE(ws->sync());
  // The one frame allowed is the answer to the sync above.
  for (const auto& f : ws->seen()) EXPECT_EQ(f, "pong");
}

TEST_F(Streams, AListIsHeldCodeByCodeSoItsCodesEndOneAtATimeInAnyOrder) {
  auto ws = market();
  ASSERT_TRUE(ws);
  status(3);
  ws->send("sub|market|trade|BKNU,ARSA,SGRA");
  ws->send("sub|market|price|BKNU,ARSA");
  ASSERT_TRUE(ws->sync());
  // Reads the subscriptions from the server's own state, merged over all connections. The check
  // for a connection keeps a lost one from passing as "no subscriptions", which matters for the
  // empty set expected at the end.
  auto subs = [this] {
    std::set<std::string> out;
    const Json state = streamState();
    EXPECT_FALSE(state["connections"].empty()) << state.dump();
    for (const auto& c : state["connections"])
      for (const auto& s : c["subscriptions"]) out.insert(s.get<std::string>());
    return out;
  };
  // The two lists of three and two codes must show as five separate entries.
  EXPECT_EQ(subs(), (std::set<std::string>{"market|trade|BKNU", "market|trade|ARSA", "market|trade|SGRA",
                                           "market|price|BKNU", "market|price|ARSA"}));
  // One code of the list, then the rest in another order.
  ws->send("unsub|market|trade|ARSA");
  ws->send("unsub|market|price|ARSA,BKNU");
  ASSERT_TRUE(ws->sync());
  EXPECT_EQ(subs(), (std::set<std::string>{"market|trade|BKNU", "market|trade|SGRA"}));
  ws->clearSeen();
  // Steps on with two trade subscriptions left, to show that the frames sent agree with the state
  // just read.
  step(80);
  ASSERT_TRUE(ws->sync());
  for (const auto& f : ws->seen()) {
    EXPECT_FALSE(starts(f, "price$")) << f;
    if (starts(f, "trade$")) {
      EXPECT_NE(split(f.substr(6), '|')[1], "ARSA") << f;
    }
  }
  ws->send("unsub|market|trade|SGRA,BKNU");
  ASSERT_TRUE(ws->sync());
  EXPECT_TRUE(subs().empty());
}

TEST_F(Streams, TradeFramesForOneCodeAndForAllAgreeWithTheQuotes) {
  auto one = market();
  auto all = market();
  ASSERT_TRUE(one && all);
  status(3);
  auto volume = [this](const std::string& code) {
    return sim.call("GET", "/api/catalog/company/" + code + "/order-book", std::nullopt, access).data()["summary"]["vol"].get<std::int64_t>();
  };
  // Nothing trades between this reading and the step below, so the difference taken afterwards is
  // made by the steps alone. With 1000 lots before and frames of 30 and 20, the quote must say
  // 1050.
  const std::int64_t before = volume("BKNU");
  one->send("sub|market|trade|BKNU");
  all->send("sub|market|trade|ALL");
  // Both clients must be subscribed before the first step, or one would miss trades that the other
  // counts.
  ASSERT_TRUE(one->sync() && all->sync());
  step(60);
  ASSERT_TRUE(one->sync() && all->sync());
  auto trades = [](const WsClient& ws) {
    std::vector<std::vector<std::string>> out;
    for (const auto& f : ws.seen())
      if (starts(f, "trade$")) out.push_back(split(f.substr(6), '|'));
    return out;
  };
  std::int64_t lots = 0;
  for (const auto& t : trades(*one)) {
    EXPECT_EQ(t[1], "BKNU");
    lots += std::stoll(t[4]);
  }
  EXPECT_GT(lots, 0);
  EXPECT_EQ(volume("BKNU") - before, lots) << "the frames carry every lot the quote counts";
  std::set<std::string> codes;
  std::int64_t allBknu = 0;
  for (const auto& t : trades(*all)) {
    codes.insert(t[1]);
    if (t[1] == "BKNU") allBknu += std::stoll(t[4]);
  }
  // Shows that ALL really reaches beyond the one stock whose totals are compared.
  EXPECT_GT(codes.size(), 10u);
  EXPECT_EQ(allBknu, lots);

  for (auto* ws : {one.get(), all.get()}) {
    // Each client ends its subscription with the same word it used to start it, a code or ALL.
    ws->send(ws == one.get() ? "unsub|market|trade|BKNU" : "unsub|market|trade|ALL");
    ASSERT_TRUE(ws->sync());
    ws->clearSeen();
  }
  step(60);
  for (auto* ws : {one.get(), all.get()}) {
    ASSERT_TRUE(ws->sync());
    // Exactly one pong, from the sync just above, since seen() was cleared after the earlier one.
    EXPECT_EQ(ws->seen(), std::vector<std::string>{"pong"});
  }
}

TEST_F(Streams, StreamRateDrivesTradesAndBooksUntilSetBack) {
  auto ws = market();
  ASSERT_TRUE(ws);
  ws->send("sub|market|trade|ALL");
  ws->send("sub|market|order_book|BKNU");
  ASSERT_TRUE(ws->sync());
  status(3);
  const auto set = sim.control("/stream-rate", {{"tradesPerSecond", 400}, {"booksPerSecond", 400}});
  ASSERT_EQ(set.status, 200u) << set.body;
  int trades = 0;
  // At 400 trades a second this takes about a quarter of a second. If the frames stop, next()
  // gives up at its cap and the ASSERT ends the loop.
  while (trades < 100) {
    const auto f = ws->next([](const std::string& f) { return starts(f, "trade$"); });
    ASSERT_TRUE(f);
    ++trades;
  }
  const Json state = sim.call("GET", "/__sim/stream-rate").data();
  EXPECT_EQ(state["running"], true);
  // At least 100, not exactly, because the server may have sent more than this client has read.
  EXPECT_GE(state["trades"].get<int>(), 100);
  // With both rates at zero the stream reports that it is no longer running.
  EXPECT_EQ(sim.control("/stream-rate", {{"tradesPerSecond", 0}, {"booksPerSecond", 0}}).data()["running"], false);
  EXPECT_EQ(sim.control("/stream-rate", {{"tradesPerSecond", -1}}).status, 400u);
  EXPECT_EQ(sim.control("/stream-rate", {{"booksPerSecond", "many"}}).status, 400u);
}

TEST_F(Streams, StreamRateAimedAtOneStockMovesOnlyItsBook) {
  auto ws = market();
  ASSERT_TRUE(ws);
  ws->send("sub|market|order_book|BKNU");
  ws->send("sub|market|order_book|SGRA");
  ASSERT_TRUE(ws->sync());
  status(3);
  ws->clearSeen();
  // The code is sent in lower case on purpose; the answer must give it back in capitals.
  const auto set = sim.control("/stream-rate", {{"booksPerSecond", 500}, {"code", "bknu"}});
  ASSERT_EQ(set.status, 200u) << set.body;
  EXPECT_EQ(set.data()["code"], "BKNU");
  for (int books = 0; books < 50; ++books) ASSERT_TRUE(ws->next([](const std::string& f) { return starts(f, "order_book$BKNU"); }));
  EXPECT_EQ(sim.control("/stream-rate", {{"booksPerSecond", 0}}).data()["running"], false);
  // Collects the frames still on their way after the stop, so the check below covers the whole
  // run.
  ASSERT_TRUE(ws->sync());
  for (const auto& f : ws->seen()) EXPECT_FALSE(starts(f, "order_book$SGRA")) << f;
  EXPECT_EQ(sim.control("/stream-rate", {{"booksPerSecond", 10}, {"code", "NOPE"}}).status, 400u);
  EXPECT_EQ(sim.control("/stream-rate", {{"booksPerSecond", 10}, {"code", 5}}).status, 400u);
}

TEST_F(Streams, PingIsAnsweredPongAndNothingElse) {
  auto ws = market();
  ASSERT_TRUE(ws);
  ws->send("ping");
  // Called without a match it takes whatever frame comes first, so an extra frame ahead of the
  // pong would show up in the next check.
  ASSERT_TRUE(ws->next());
  EXPECT_EQ(ws->seen().back(), "pong");
  ws->send("pong");  // a client's pong is no command
  ws->send("garbage");
  ws->send("sub|market|price");  // too short
  ws->send("sub|other|price|BKNU");
  ASSERT_TRUE(ws->sync());
  EXPECT_EQ(ws->seen(), (std::vector<std::string>{"pong", "pong"}));
  const auto conns = streamState()["connections"];
  ASSERT_EQ(conns.size(), 1u);
  EXPECT_EQ(conns[0]["pings"], 2);
  // The garbage, the short command and the unknown "other" are counted as refused, but the
  // client's own "pong" is not. The two pings are the explicit one and the one inside sync().
  EXPECT_EQ(conns[0]["refusedCommands"], 3);
  EXPECT_TRUE(conns[0]["subscriptions"].empty());
}

TEST_F(Streams, HandshakesWithoutAGoodKeyAreRefused) {
  // Spent by the handshake in the block below, so that its second use further down can be refused.
  const auto used = sim.socketKey("market", access);
  {
    auto first = WsClient::connect(sim.wsUrl("/market?key=" + used));
    ASSERT_TRUE(first.client);
  }
  const auto tradeAccess = sim.accessToken("agus", "Agus@2025");
  const auto tradeKey = sim.socketKey("trade", sim.tradingToken(tradeAccess, "345678"));
  // The keys in the last three rows are fresh, so each of those refusals comes from the wrong
  // stream or the foreign origin alone. The origin is answered with 403, a bad key with 401.
  struct Case {
    const char* name;
    std::string path;
    std::string origin;
    unsigned status;
  } cases[] = {
      {"no key", "/market", "", 401},
      {"empty key", "/market?key=", "", 401},
      {"unknown key", "/market?key=00ff00ff", "", 401},
      {"used key", "/market?key=" + used, "", 401},
      {"trade key on the market", "/market?key=" + tradeKey, "", 401},
      {"market key on the trade stream", "/trade?key=" + sim.socketKey("market", access), "", 401},
      {"foreign page", "/market?key=" + sim.socketKey("market", access), "https://evil.example", 403},
  };
  for (const auto& c : cases) {
    auto r = WsClient::connect(sim.wsUrl(c.path), c.origin);
    EXPECT_FALSE(r.client) << c.name;
    EXPECT_EQ(r.status, c.status) << c.name;
  }
  // The desktop host's page and loopback pages may connect.
  for (const char* origin : {"app://localhost", "http://127.0.0.1:5173", "http://localhost:4000"}) {
    // Every origin needs a new key, or the second handshake would fail for a reason unrelated to
    // the origin.
    auto r = WsClient::connect(sim.wsUrl("/market?key=" + sim.socketKey("market", access)), origin);
    EXPECT_TRUE(r.client) << origin << " " << r.status;
  }
}

TEST_F(Streams, TradeConnectionFollowsOnlyItsOwnAccount) {
  auto ws = trade("agus", "Agus@2025", "345678");
  ASSERT_TRUE(ws);
  // The trade helper opens the only connection of this test, so index 0 is that one.
  std::string acct = streamState()["connections"][0]["username"];
  ASSERT_EQ(acct, "agus");
  // The account number is the one the key was issued for; another account's key suffix is refused.
  ws->send("sub|portfolio|order|NOT-MINE_OUCH");
  // A market topic is not accepted on the trade stream either, which makes the second of the two
  // refused commands.
  ws->send("sub|market|price|BKNU");
  ASSERT_TRUE(ws->sync());
  auto conn = streamState()["connections"][0];
  EXPECT_EQ(conn["refusedCommands"], 2);
  EXPECT_TRUE(conn["subscriptions"].empty());
}

TEST_F(Streams, FaultScenarios) {
  struct Case {
    const char* name;
    const char* call;
    Json body;
  } drops[] = {{"abort", "/stream/drop", {{"mode", "abort"}}}, {"close", "/stream/drop", {{"mode", "close"}, {"code", 4000}}}};
  for (const auto& c : drops) {
    auto ws = market();
    ASSERT_TRUE(ws);
    // A pong shows that the server is serving this connection before it is told to drop it.
    ASSERT_TRUE(ws->sync());
    const auto a = sim.control(c.call, c.body);
    ASSERT_EQ(a.status, 200u) << c.name << a.body;
    // At least one, since the connection of the previous round may still be listed while its close
    // is finishing.
    EXPECT_GE(a.data()["dropped"].get<int>(), 1) << c.name;
    EXPECT_TRUE(ws->waitClosed()) << c.name;
  }
  // The client may see its close before sim has finished its side of the closing handshake.
  for (int i = 0; i < 200 && !streamState()["connections"].empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(streamState()["connections"].size(), 0u);

  // Refused keys: the next handshake fails even with a good key, then keys work again.
  ASSERT_EQ(sim.control("/stream/refuse-keys", {{"count", 1}}).status, 200u);
  // Fetching the key still works, as socketKey would throw otherwise; it is the handshake that is
  // refused. No status was given in the control call, and the answer is 403.
  auto refused = WsClient::connect(sim.wsUrl("/market?key=" + sim.socketKey("market", access)));
  EXPECT_FALSE(refused.client);
  EXPECT_EQ(refused.status, 403u);
  // The count of 1 was used up by the refused handshake, so this one gets through.
  auto ws = market();
  ASSERT_TRUE(ws);

  // A stalled pong: pings are read but not answered until the stall ends.
  ASSERT_EQ(sim.control("/stream/stall-pong", {{"on", true}}).status, 200u);
  ws->send("ping");
  ASSERT_EQ(sim.control("/stream/inject", {{"text", "marker"}}).status, 200u);
  ASSERT_TRUE(ws->next());
  // The marker has to be the only frame; a pong beside it would mean that the stall had not held.
  EXPECT_EQ(ws->seen(), std::vector<std::string>{"marker"});
  ASSERT_EQ(sim.control("/stream/stall-pong", {{"on", false}}).status, 200u);
  EXPECT_TRUE(ws->sync());

  // Injected frames and the reload broadcast reach market connections; the reload skips the trade stream.
  auto tr = trade("budi", "Budi@2025", "123456");
  ASSERT_TRUE(tr);
  ws->clearSeen();
  const auto inj = sim.control("/stream/inject", {{"text", "price$BKNU|1|2|3|4|5"}, {"endpoint", "market"}});
  // Two connections are open now, one on each stream, so a count of 1 shows that the endpoint
  // filter worked.
  EXPECT_EQ(inj.data()["delivered"], 1);
  const auto rel = sim.control("/stream/reload", Json::object());
  EXPECT_EQ(rel.data()["delivered"], 1);
  ASSERT_TRUE(ws->sync());
  EXPECT_EQ(ws->seen(), (std::vector<std::string>{"price$BKNU|1|2|3|4|5", "BC$reload", "pong"}));
  ASSERT_TRUE(tr->sync());
  // The trade client gets neither the injected frame nor the reload, only the answer to its own
  // sync.
  EXPECT_EQ(tr->seen(), std::vector<std::string>{"pong"});
}

TEST_F(Streams, ControlCallsCheckTheirArguments) {
  // Each row holds one value that must be refused. Close code 1006, for one, is reserved by the
  // WebSocket standard and may not be sent in a close frame.
  struct Case {
    const char* path;
    Json body;
  } cases[] = {
      {"/stream/drop", {{"endpoint", "elsewhere"}}},
      {"/stream/drop", {{"mode", "gentle"}}},
      {"/stream/drop", {{"mode", "close"}, {"code", 1006}}},
      {"/stream/inject", {{"text", ""}}},
      {"/stream/refuse-keys", {{"status", 500}}},
      {"/stream/flood", {{"rate", 5e6}}},
      {"/market/status", {{"current", 8}}},
      {"/market/step", {{"count", 0}}},
      {"/market/run", {{"intervalMs", 5}}},
  };
  for (const auto& c : cases) EXPECT_EQ(sim.control(c.path, c.body).status, 400u) << c.path << " " << c.body.dump();
}

TEST_F(Streams, FloodSendsTheAskedNumberOfWellFormedFrames) {
  auto ws = market();
  ASSERT_TRUE(ws);
  // At 50000 frames a second, 300 frames need about 6 ms, so the count ends the flood long before
  // the 30 seconds do.
  ASSERT_EQ(sim.control("/stream/flood", {{"rate", 50000}, {"count", 300}, {"seconds", 30}}).status, 200u);
  // The flood is over once its state says so; a pong then follows every frame it sent.
  while (streamState()["flood"]["running"] == true) {
  }
  ASSERT_TRUE(ws->sync());
  // The 300 flood frames and the pong of the sync. This client subscribed to nothing, so no other
  // frames are expected.
  ASSERT_EQ(ws->seen().size(), 301u);
  for (const auto& f : ws->seen()) {
    if (f == "pong") continue;
    if (starts(f, "order_book$")) {
      // "order_book$" is 11 characters long, so the code is what stands between it and the "?". It
      // is taken from the frame itself because the test does not fix which stocks the flood uses.
      EXPECT_TRUE(wellFormedBook(f, split(f.substr(11), '?')[0]));
    } else {
      EXPECT_TRUE(starts(f, "price$") || starts(f, "trade$")) << f;
    }
  }
}

}  // namespace
