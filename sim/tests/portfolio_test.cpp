// The portfolio area: orders matched against the simulated book, and their frames on /trade.
#include <gtest/gtest.h>

#include <functional>

#include "sim_harness.hpp"
#include "core/text.hpp"

namespace {

using simtest::Json;
using simtest::SimHarness;
using simtest::WsClient;

using sim::core::split;

// Google Test builds a new fixture for each test, so each one starts with its own simulator and
// account state and can count orders from zero. Prices are per share and order quantities are in
// lots of 100 shares, while holdings are counted in shares.
class Portfolio : public ::testing::Test {
protected:
  // Members are initialised in declaration order, and the order matters here: the session token
  // needs a running simulator, and the trading token is obtained with the session token.
  SimHarness sim;
  std::string access = sim.accessToken("budi", "Budi@2025");
  std::string trading = sim.tradingToken(access, "123456");
  const std::string account = "1000231";

  // Status 3 lets orders in, while status 0 answers them with "Market is closed". A failed ASSERT
  // here keeps the test body from running.
  void SetUp() override { ASSERT_EQ(sim.control("/market/status", {{"current", 3}}).status, 200u); }

  // Uses the trading token, which the portfolio paths demand. Catalog calls elsewhere in the
  // fixture pass the session token instead.
  simtest::Answer get(const std::string& path) { return sim.call("GET", "/api" + path, std::nullopt, trading); }
  simtest::Answer send(const std::string& method, const std::string& path, const Json& body) {
    return sim.call(method, "/api" + path, body, trading, {{"X-APP-FORM", "ro"}});
  }
  // Places a day limit order with defaults that `extra` can override, so the same helper also
  // sells (isBuy false) or sends a wrong expiry.
  simtest::Answer buy(const std::string& code, std::int64_t price, std::int64_t qty, Json extra = Json::object()) {
    Json body = {{"qty", qty}, {"gtc", false}, {"isBuy", true}, {"price", price}, {"useLimit", true}, {"code", code},
                 {"split", 0}, {"splitMin", 0}, {"splitMax", 0}, {"expire", "day"}, {"orderType", "limit"}, {"isTn", false}};
    // Keys in `extra` replace the defaults of the same name, including qty, and the rest of the
    // body stays as built.
    body.update(extra);
    return send("POST", "/portfolio/order", body);
  }
  // Opens the trade socket and subscribes to the three portfolio topics of the account. Call it
  // before the action whose frames are to be read, or after the setup orders whose frames should
  // stay out of the way.
  std::unique_ptr<WsClient> tradeStream() {
    auto r = WsClient::connect(sim.wsUrl("/trade?key=" + sim.socketKey("trade", trading)));
    EXPECT_TRUE(r.client) << r.status;
    for (const char* t : {"order", "balance", "stock"})
      r.client->send(std::string("sub|portfolio|") + t + "|" + account + "_FIX");
    // Waits for the sync before handing the client out, so that an order placed right afterwards
    // does not race with the subscriptions.
    EXPECT_TRUE(r.client->sync());
    return std::move(r.client);
  }
  Json book(const std::string& code) { return sim.call("GET", "/api/catalog/company/" + code + "/order-book", std::nullopt, access).data(); }
  // A listed, tradable stock the user does not hold.
  std::string freshCode() {
    // Holdings are read once and compared with each candidate, since a test that checks a new
    // position needs a stock with no shares in it beforehand.
    const auto held = get("/portfolio/stock").data();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      const auto found = sim.call("GET", std::string("/api/catalog/company/search?q=") + letter, std::nullopt, access).data();
      for (const auto& c : found) {
        const std::string code = c["code"];
        bool mine = false;
        for (const auto& p : held) mine = mine || p["code"] == code;
        const Json b = book(code);
        // At least three levels on both sides are required because callers index into them. With
        // three bids, size - 1 is level 2 and size - 2 is level 1, both below the best bid at
        // level 0, so a buy there rests.
        if (!mine && !c["suspend"].get<bool>() && b["offers"].size() > 2 && b["bids"].size() > 2) return code;
      }
    }
    // An empty string means that no letter gave a suitable stock. Callers assert on it before they
    // use the code.
    return "";
  }
  // Every frame until one that `last` accepts; the frames' types in order.
  std::vector<std::string> frames(WsClient& ws, std::size_t count) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) {
      auto f = ws.next();
      // Stops early when no further frame comes, so the result can be shorter than `count`.
      // Callers check its size before they index it.
      if (!f) break;
      out.push_back(*f);
    }
    return out;
  }
};

// A frame is its type, a '$' and a payload. Without a '$' the whole frame is returned, as find
// gives npos.
std::string typeOf(const std::string& frame) { return frame.substr(0, frame.find('$')); }
// For "order$O|OPEN|7" this gives {"O", "OPEN", "7"}. The tests address fields by position, so a
// field added in the middle shifts every index after it.
std::vector<std::string> fieldsOf(const std::string& frame) { return split(frame.substr(frame.find('$') + 1), '|'); }

TEST_F(Portfolio, SeededAccountAndTheTradingTokenGuard) {
  const auto bal = get("/portfolio/balance");
  ASSERT_EQ(bal.status, 200u);
  EXPECT_EQ(bal.data()["cash"], 100000000);
  EXPECT_EQ(bal.data().size(), 10u);
  const auto stocks = get("/portfolio/stock").data();
  ASSERT_EQ(stocks.size(), 3u);
  for (const auto& p : stocks) {
    // Seeded holdings are whole lots, so dividing shares by 100 elsewhere loses nothing.
    EXPECT_EQ(p["total"].get<std::int64_t>() % 100, 0);
    EXPECT_TRUE(p["company"].is_object());
    const auto h = get("/portfolio/stock/" + p["code"].get<std::string>() + "/haircut");
    EXPECT_EQ(h.status, 200u);
    EXPECT_TRUE(h.data().is_number());
  }
  EXPECT_EQ(get("/portfolio/stock/NOPE/haircut").status, 404u);
  const auto detail = get("/portfolio/balance/detail").data();
  for (const char* f : {"rdnBalance", "cashT1", "cashT2"}) EXPECT_TRUE(detail[f].is_number()) << f;
  // No order exists at the start. Tests that read index 0 or count the list rely on this.
  EXPECT_EQ(get("/portfolio/order").data(), Json::array());
  // The session token is not enough for the trading account.
  EXPECT_EQ(sim.call("GET", "/api/portfolio/balance", std::nullopt, access).status, 401u);
  EXPECT_EQ(sim.call("GET", "/api/portfolio/order", std::nullopt, access).status, 401u);
}

TEST_F(Portfolio, BuyFillsInPartThenInFullWithFramesInOrder) {
  const std::string code = freshCode();
  ASSERT_FALSE(code.empty());
  const Json best = book(code)["offers"][0];
  // The quantity at the best offer decides the size of the order: it must be larger than this
  // level for the fill to be partial.
  const std::int64_t price = best["price"], lots = best["lot"];
  auto ws = tradeStream();
  // Read before the order, as the cash check at the end is made against this amount.
  const double cashBefore = get("/portfolio/balance").data()["cash"];

  // With 40 lots at the best offer this orders 45: 40 match at once, and 5 stay open because the
  // limit price does not reach the next offer level.
  const auto placed = buy(code, price, lots + 5);
  ASSERT_EQ(placed.status, 200u) << placed.body;
  const std::int64_t id = placed.data()["ids"][0];

  // Accepted, then the best offer level is taken at once: five lots rest.
  auto got = frames(*ws, 5);
  // Five frames are due: order accepted, balance, order matched, balance, stock. The stock frame
  // comes only with the match, since acceptance alone moves no shares.
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(typeOf(got[0]), "order");
  auto f = fieldsOf(got[0]);
  // An order frame has 16 fields. One that replaces another order carries a seventeenth with the
  // old id, as the amend test shows.
  ASSERT_EQ(f.size(), 16u);  // no replaced order
  EXPECT_EQ(f[0], "O");
  EXPECT_EQ(f[1], "OPEN");
  EXPECT_EQ(f[2], std::to_string(id));
  EXPECT_EQ(f[11], code);
  EXPECT_EQ(f[12], "BUY");
  EXPECT_EQ(f[13], "RG");
  EXPECT_EQ(typeOf(got[1]), "balance");
  EXPECT_EQ(fieldsOf(got[1]).size(), 10u);
  f = fieldsOf(got[2]);
  EXPECT_EQ(typeOf(got[2]), "order");
  // The event letter and the status are separate fields: this is a match (M), yet the order is
  // still OPEN because five lots remain.
  EXPECT_EQ(f[0], "M");
  EXPECT_EQ(f[1], "OPEN");
  EXPECT_EQ(f[10], std::to_string(lots));  // this match's lots
  EXPECT_EQ(typeOf(got[3]), "balance");
  EXPECT_EQ(typeOf(got[4]), "stock");
  // The stock entry counts shares, not lots: 40 lots appear as 4000, twice, followed by the price.
  // The numbers are exact because the stock was not held before, so this fill is the whole
  // position.
  EXPECT_NE(got[4].find(code + ":" + std::to_string(lots * 100) + ":" + std::to_string(lots * 100) + ":" + std::to_string(price)),
            std::string::npos) << got[4];
  EXPECT_EQ(get("/portfolio/order").data()[0]["done"], lots);

  // Fills the five resting lots by hand, so the test does not depend on market movement. No new
  // acceptance takes place, hence three frames instead of five.
  ASSERT_EQ(sim.control("/portfolio/match", {{"code", code}, {"lots", 5}}).data()["filled"], 5);
  got = frames(*ws, 3);
  ASSERT_EQ(got.size(), 3u);
  f = fieldsOf(got[0]);
  EXPECT_EQ(f[0], "M");
  EXPECT_EQ(f[1], "MATCHED");
  // This field is a running total: after the second match of 5 lots it holds lots + 5, not 5.
  EXPECT_EQ(f[10], std::to_string(lots + 5));
  EXPECT_EQ(typeOf(got[1]), "balance");
  EXPECT_EQ(typeOf(got[2]), "stock");

  const auto order = get("/portfolio/order").data()[0];
  EXPECT_EQ(order["status"], "MATCHED");
  EXPECT_EQ(order["done"], lots + 5);
  // Lots times price times 100 shares. With 45 lots at 1,000 the value is 4,500,000.
  const double value = static_cast<double>((lots + 5) * price * 100);
  const Json bal = get("/portfolio/balance").data();
  // A buy costs 0.15% on top of its value: for 4,500,000 the cash falls by 4,506,750. The
  // comparison is made with a tolerance because the fee can leave fractions.
  EXPECT_NEAR(bal["cash"].get<double>(), cashBefore - value * 1.0015, 0.01);
  // The bought value is kept without the fee, unlike the cash above and the done total below.
  EXPECT_NEAR(bal["doneBuy"].get<double>(), value, 0.01);
  // Nothing is reserved any more once the last lot is filled.
  EXPECT_EQ(bal["open"], 0);
  const auto done = get("/portfolio/order/done?id=" + std::to_string(id)).data();
  EXPECT_EQ(done["qty"], lots + 5);
  // One item for each match, the immediate one and the one made by hand, even though both belong
  // to one order at one price.
  EXPECT_EQ(done["items"].size(), 2u);
  EXPECT_NEAR(done["total"].get<double>(), value * 1.0015, 0.01);

  const auto file = sim.call("POST", "/api/portfolio/order/done/export", std::nullopt, trading);
  EXPECT_EQ(file.status, 200u);
  // The file name contains the account number, and what follows it is left unchecked.
  EXPECT_NE(file.header("content-disposition").find("attachment; filename=\"order-done-1000231-"), std::string::npos);
  EXPECT_EQ(std::count(file.body.begin(), file.body.end(), '\n'), 3);
}

TEST_F(Portfolio, Rejections) {
  const std::string code = freshCode();
  ASSERT_FALSE(code.empty());
  const Json price = sim.call("GET", "/api/catalog/company/" + code + "/price", std::nullopt, access).data();
  const std::int64_t cur = price["current"], ara = price["ara"], arb = price["arb"];
  const auto held = get("/portfolio/stock").data()[0];
  const std::string heldCode = held["code"];
  // Shares to lots, for a sell of one lot more than is available: 500 shares give 5 lots, and the
  // case asks for 6.
  const std::int64_t heldLots = held["available"].get<std::int64_t>() / 100;
  std::string suspended;
  const Json board = sim.call("GET", "/api/catalog/company/special/suspended", std::nullopt, access).data();
  // Any suspended stock will do, so the loop simply ends with the last one on the board.
  for (const auto& c : board) suspended = c["code"];
  ASSERT_FALSE(suspended.empty());

  // Each request is wrapped in a function so that it is sent in the loop, after the account limit
  // has been lowered, and not while the table is being built.
  struct Case { const char* name; std::function<simtest::Answer()> run; const char* message; };
  // The first row goes just over the limit of 1,000,000: at a price of 250 a lot costs 25,000, 40
  // lots fit, and 41 are ordered. The off-tick row uses cur + 1 only from a price of 200 up. Below
  // that it turns into a second zero-lot order with the matching message, so the row holds for
  // whichever stock was picked.
  const Case cases[] = {
      {"beyond the limit", [&] { return buy(code, cur, 1000000 / (cur * 100) + 1); }, "Insufficient trading limit"},
      {"zero lots", [&] { return buy(code, cur, 0); }, "Quantity must be at least 1 lot"},
      {"above ARA", [&] { return buy(code, ara + 100, 1); }, "Price is outside the auto-rejection limits"},
      {"below ARB", [&] { return buy(code, arb - 1, 1); }, "Price is outside the auto-rejection limits"},
      {"off tick", [&] { return buy(code, cur >= 200 ? cur + 1 : cur, 1, cur >= 200 ? Json::object() : Json{{"qty", 0}}); },
       cur >= 200 ? "Price does not follow the tick size" : "Quantity must be at least 1 lot"},
      {"more lots than held", [&] { return buy(heldCode, held["price"], heldLots + 1, {{"isBuy", false}}); }, "Insufficient stock balance"},
      {"suspended", [&] { return buy(suspended, 100, 1); }, "is suspended"},
      {"market expiry on a limit order", [&] { return buy(code, cur, 1, {{"expire", "fak"}}); }, "does not go with"},
  };
  // Must come before the loop: the first row is computed for exactly this limit and would be
  // affordable with the seeded cash.
  ASSERT_EQ(sim.control("/portfolio/account", {{"username", "budi"}, {"useMaxLimit", 1}, {"maxLimit", 1000000}}).status, 200u);
  for (const auto& c : cases) {
    const auto a = c.run();
    EXPECT_EQ(a.status, 400u) << c.name;
    // Only a part of the message is compared, because some rows name just the fixed piece of a
    // longer text.
    EXPECT_NE(a.message().find(c.message), std::string::npos) << c.name << ": " << a.message();
  }
  // Closing the market comes after the table, as the rows there expect their own messages. It is
  // opened again for the forced rejections below.
  ASSERT_EQ(sim.control("/market/status", {{"current", 0}}).status, 200u);
  EXPECT_EQ(buy(code, cur, 1).message(), "Market is closed");
  ASSERT_EQ(sim.control("/market/status", {{"current", 3}}).status, 200u);
  // None of the refusals left an order behind, so the order found at index 0 at the end is the one
  // the exchange rejected.
  EXPECT_EQ(get("/portfolio/order").data(), Json::array());

  // Forced: at entry, then by the exchange after acceptance.
  auto ws = tradeStream();
  // Without a mode the refusal is the answer to the order itself, and no frame goes out for it.
  // Otherwise the frame read below would carry this message.
  ASSERT_EQ(sim.control("/portfolio/reject", {{"message", "Rejected by the exchange"}}).status, 200u);
  EXPECT_EQ(buy(code, cur, 1).message(), "Rejected by the exchange");
  // In exchange mode the order is first accepted with 200, and the refusal arrives later as an R
  // frame with status BAD and the reason in field 7.
  ASSERT_EQ(sim.control("/portfolio/reject", {{"message", "Order BAD"}, {"mode", "exchange"}}).status, 200u);
  EXPECT_EQ(buy(code, cur, 1).status, 200u);
  const auto f = fieldsOf(*ws->next());
  EXPECT_EQ(f[0], "R");
  EXPECT_EQ(f[1], "BAD");
  EXPECT_EQ(f[7], "Order BAD");
  // An order the exchange turned down stays in the list with status BAD, unlike those refused at
  // entry.
  EXPECT_EQ(get("/portfolio/order").data()[0]["status"], "BAD");
}

// A lost answer: the order is taken all the same, and only its answer fails to arrive whole.
TEST_F(Portfolio, LostAnswersOfAnOrderTheBrokerTook) {
  const std::string code = freshCode();
  ASSERT_FALSE(code.empty());
  const std::int64_t cur = sim.call("GET", "/api/catalog/company/" + code + "/price", std::nullopt, access).data()["current"];
  struct Case { const char* mode; unsigned status; const char* body; };
  const Case cases[] = {{"empty", 200, ""}, {"text", 200, "OK"}};
  // Counts the orders that should exist by now. It is raised after each buy, whatever the client
  // saw as an answer, and compared with the real list.
  std::size_t taken = 0;
  for (const auto& c : cases) {
    ASSERT_EQ(sim.control("/lose", {{"path", "/portfolio/order"}, {"method", "post"}, {"mode", c.mode}}).status, 200u);
    const auto a = buy(code, cur, 1);
    EXPECT_EQ(a.status, c.status) << c.mode;
    EXPECT_EQ(a.body, c.body) << c.mode;
    // The list is the only way to learn that the order exists, since neither lost answer contains
    // its id.
    EXPECT_EQ(get("/portfolio/order").data().size(), ++taken) << c.mode << ": the order was placed";
  }
  ASSERT_EQ(sim.control("/lose", {{"path", "/portfolio/order"}, {"mode", "drop"}}).status, 200u);
  // Here the client gets no answer object at all and the call throws, but the list grows by one as
  // before.
  EXPECT_ANY_THROW(buy(code, cur, 1)) << "the connection is cut in the middle of the answer";
  EXPECT_EQ(get("/portfolio/order").data().size(), ++taken) << "drop: the order was placed";
  // The setting was used up by the dropped call, so this order gets its normal answer.
  EXPECT_EQ(buy(code, cur, 1).status, 200u) << "one call only";
  // An unknown mode is refused when it is set, not ignored.
  EXPECT_EQ(sim.control("/lose", {{"path", "/portfolio/order"}, {"mode", "late"}}).status, 400u);
}

TEST_F(Portfolio, AmendThenWithdraw) {
  const std::string code = freshCode();
  ASSERT_FALSE(code.empty());
  const Json b = book(code);
  // Bids are listed from the best downwards, so the last one is the lowest. A buy there finds no
  // seller and stays open, which an amendment needs.
  const std::int64_t low = b["bids"][b["bids"].size() - 1]["price"];  // rests below the best bid
  const auto placed = buy(code, low, 10);
  ASSERT_EQ(placed.status, 200u) << placed.body;
  const std::int64_t id = placed.data()["ids"][0];
  // Opened after the order was placed, so the first frame to arrive belongs to the amendment and
  // not to the acceptance.
  auto ws = tradeStream();

  // Same quantity and same price change nothing, and this is refused. It sends no frame either, as
  // the next one read is that of the real amendment.
  EXPECT_EQ(send("PUT", "/portfolio/order/" + std::to_string(id), {{"qty", 10}, {"price", low}, {"useLimit", true}}).status, 400u);
  const auto amended = send("PUT", "/portfolio/order/" + std::to_string(id), {{"qty", 12}, {"price", low}, {"useLimit", true}});
  ASSERT_EQ(amended.status, 200u) << amended.body;
  // An amendment does not edit the order: it creates a new one with its own id and leaves the old
  // one in the list as AMENDED.
  const std::int64_t newId = amended.data()["id"];
  auto f = fieldsOf(*ws->next());
  ASSERT_EQ(f.size(), 17u);
  EXPECT_EQ(f[0], "A");
  EXPECT_EQ(f[2], std::to_string(newId));
  EXPECT_EQ(f[5], "12");
  // The extra field links the frame to the replaced order, so a reader can drop the old row.
  EXPECT_EQ(f[16], std::to_string(id));
  const auto list = get("/portfolio/order").data();
  // The list runs from newest to oldest, so the replacement stands before the order it replaced.
  EXPECT_EQ(list[0]["id"], newId);
  EXPECT_EQ(list[0]["amendedId"], id);
  EXPECT_EQ(list[1]["status"], "AMENDED");
  // A replaced order exists but can't be amended again, which gives 400. An id that was never
  // given out gives 404.
  EXPECT_EQ(send("PUT", "/portfolio/order/" + std::to_string(id), {{"qty", 5}, {"price", low}}).status, 400u);
  EXPECT_EQ(send("PUT", "/portfolio/order/999999", {{"qty", 5}, {"price", low}}).status, 404u);

  // The search below takes the first frame that starts with "order$", and the amendment's frame
  // would fit as well.
  ws->clearSeen();
  const auto wd = send("PUT", "/portfolio/order/batch/cancel-ids", Json::array({id, newId}));
  ASSERT_EQ(wd.status, 200u);
  // Of the two ids only the new one is open. The other is skipped without failing the batch.
  EXPECT_EQ(wd.data()["withdrawn"], 1);
  auto next = ws->next([](const std::string& s) { return s.rfind("order$", 0) == 0; });
  ASSERT_TRUE(next);
  f = fieldsOf(*next);
  EXPECT_EQ(f[0], "W");
  EXPECT_EQ(f[1], "WITHDRAWN");
  // The withdrawal gives back the whole reserved amount.
  EXPECT_EQ(get("/portfolio/balance").data()["open"], 0);
  // With no open order among the ids the batch fails as a whole, in contrast to the mixed one
  // above.
  EXPECT_EQ(send("PUT", "/portfolio/order/batch/cancel-ids", Json::array({newId})).status, 400u);
}

TEST_F(Portfolio, AForcedWithdrawalRefusalLeavesTheOrderOpenAndSaysWhyInAFrameWithoutStatus) {
  const std::string code = freshCode();
  ASSERT_FALSE(code.empty());
  const Json b = book(code);
  const std::int64_t low = b["bids"][b["bids"].size() - 1]["price"];
  const auto placed = buy(code, low, 3);
  ASSERT_EQ(placed.status, 200u) << placed.body;
  const std::int64_t id = placed.data()["ids"][0];
  // Kept to show later that the refusal releases nothing of the reserved amount.
  const auto open = get("/portfolio/balance").data()["open"];
  auto ws = tradeStream();
  // The message is required, since it is what the refused user gets to read.
  EXPECT_EQ(sim.control("/portfolio/refuse-withdraw", Json::object()).status, 400u);
  ASSERT_EQ(sim.control("/portfolio/refuse-withdraw", {{"message", "Order already matched"}}).status, 200u);

  // The request itself succeeds. Whether the order was withdrawn is known only from the frame that
  // follows.
  ASSERT_EQ(send("PUT", "/portfolio/order/batch/cancel-ids", Json::array({id})).status, 200u);
  auto next = ws->next([](const std::string& s) { return s.rfind("order$", 0) == 0; });
  ASSERT_TRUE(next);
  auto f = fieldsOf(*next);
  EXPECT_EQ(f[0], "W");
  // The status is empty because the order did not change. The field is still present, so the id
  // and the message keep their positions 2 and 7.
  EXPECT_EQ(f[1], "");
  EXPECT_EQ(f[2], std::to_string(id));
  EXPECT_EQ(f[7], "Order already matched");
  EXPECT_EQ(get("/portfolio/order").data()[0]["status"], "OPEN");
  EXPECT_EQ(get("/portfolio/balance").data()["open"], open);

  // Only once: the next withdrawal goes through.
  ws->clearSeen();
  ASSERT_EQ(send("PUT", "/portfolio/order/batch/cancel-ids", Json::array({id})).status, 200u);
  next = ws->next([](const std::string& s) { return s.rfind("order$", 0) == 0; });
  ASSERT_TRUE(next);
  f = fieldsOf(*next);
  EXPECT_EQ(f[1], "WITHDRAWN");
  EXPECT_EQ(get("/portfolio/order").data()[0]["status"], "WITHDRAWN");
}

TEST_F(Portfolio, BatchAmendAndCancelByPrice) {
  const std::string code = freshCode();
  ASSERT_FALSE(code.empty());
  const Json bids = book(code)["bids"];
  // p1 is the lowest bid and p2 the one above it. Both are below the best bid, so orders rest at
  // either price, even after the move.
  const std::int64_t p1 = bids[bids.size() - 1]["price"], p2 = bids[bids.size() - 2]["price"];
  // Two orders at p1 and one at p2: moving p1 to p2 must touch exactly two, and cancelling at p2
  // must then find three.
  for (std::int64_t p : {p1, p1, p2}) ASSERT_EQ(buy(code, p, 2).status, 200u);

  const auto moved = send("PUT", "/portfolio/order/batch", {{"toPrice", p2}, {"fromPrice", p1}, {"code", code}, {"isBuy", true}});
  ASSERT_EQ(moved.status, 200u) << moved.body;
  EXPECT_EQ(moved.data()["amended"], 2);
  // The same request again fails because no open order is left at p1.
  EXPECT_EQ(send("PUT", "/portfolio/order/batch", {{"toPrice", p2}, {"fromPrice", p1}, {"code", code}, {"isBuy", true}}).status, 400u);

  struct Case { Json body; unsigned status; int withdrawn; };
  // The rows run in order on shared state. Three buys are open at p2, so a SELL filter and the
  // emptied price p1 match nothing. The third row withdraws all three, which leaves none for the
  // last one.
  const Case cases[] = {
      {{{"code", code}, {"price", p2}, {"type", "SELL"}}, 400, 0},
      {{{"code", code}, {"price", p1}, {"type", "BUY"}}, 400, 0},
      {{{"code", "ALL"}, {"price", p2}, {"type", "BUY"}}, 200, 3},
      {{{"code", "ALL"}, {"price", -1}, {"type", "ALL"}}, 400, 0},
  };
  for (const auto& c : cases) {
    const auto a = send("PUT", "/portfolio/order/batch/cancel", c.body);
    EXPECT_EQ(a.status, c.status) << c.body;
    if (c.status == 200) {
      EXPECT_EQ(a.data()["withdrawn"], c.withdrawn);
    }
  }
  int withdrawn = 0, amended = 0;
  const Json orders = get("/portfolio/order").data();
  for (const auto& o : orders) {
    withdrawn += o["status"] == "WITHDRAWN";
    amended += o["status"] == "AMENDED";
  }
  // The list has five entries by now: the three orders placed and two replacements. The two
  // replaced ones stay AMENDED, and the other three are withdrawn.
  EXPECT_EQ(withdrawn, 3);
  EXPECT_EQ(amended, 2);
}

// The level of `price` in the "B" (or "O") line of an order-book frame: {lot, freq}, or {-1, -1}; the
// line's totals in `totals`.
std::pair<std::int64_t, std::int64_t> levelIn(const std::string& frame, char side, std::int64_t price,
                                              std::pair<std::int64_t, std::int64_t>* totals = nullptr) {
  // Lines are separated by ';', their fields by '|', levels by '_' and the parts of a level by
  // ':'. In "B|300|12|1000:200:8_995:100:4" the price 995 gives {100, 4}, with totals {300, 12}.
  for (const auto& line : split(frame.substr(frame.find('?') + 1), ';')) {
    const auto f = split(line, '|');
    if (f.size() != 4 || f[0] != std::string(1, side)) continue;
    // Filled as soon as the side's line is found, so the totals are set even when the price has no
    // level and {-1, -1} comes back.
    if (totals) *totals = {std::stoll(f[1]), std::stoll(f[2])};
    for (const auto& l : split(f[3], '_')) {
      const auto p = split(l, ':');
      if (p.size() == 3 && std::stoll(p[0]) == price) return {std::stoll(p[1]), std::stoll(p[2])};
    }
  }
  return {-1, -1};
}

TEST_F(Portfolio, RestingOrdersStandInTheBookLevelsUntilFilledOrWithdrawn) {
  const std::string code = freshCode();
  ASSERT_FALSE(code.empty());
  auto r = WsClient::connect(sim.wsUrl("/market?key=" + sim.socketKey("market", access)));
  ASSERT_TRUE(r.client);
  auto& ws = *r.client;
  ws.send("sub|market|order_book|" + code);
  // The subscription has to be in place before the first step, since each step waits for the book
  // frame it causes.
  ASSERT_TRUE(ws.sync());
  const Json before = book(code);
  // Level 1 is below the best bid, so the buys rest. These figures are the crowd's own, and each
  // step is measured against them.
  const std::int64_t price = before["bids"][1]["price"], lot = before["bids"][1]["lot"], freq = before["bids"][1]["freq"];
  const std::int64_t totalLot = before["totalBidLot"], totalFreq = before["totalBidFreq"];
  auto nextBook = [&] { return ws.next([&](const std::string& f) { return f.rfind("order_book$" + code + "?", 0) == 0; }); };
  // Ids of the open orders, newest first like the list itself, so back() is the order that has
  // waited longest.
  auto openIds = [&] {
    std::vector<std::int64_t> ids;
    const Json orders = get("/portfolio/order").data();
    for (const auto& o : orders)
      if (o["status"] == "OPEN") ids.push_back(o["id"]);
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // lambda that returns one.
    EXPECT_FALSE(ids.empty());
    return ids;
  };

  // The steps build on each other, and the numbers are sums against the starting book, not changes
  // per step: 5 lots, then 5 + 2 = 7, then 2 after the first leaves, then 0. A level of 100 lots
  // in 4 orders goes to 105/5, 107/6, 102/5 and back to 100/4.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::int64_t lotAdded, ordersAdded;
  } steps[] = {
      {"a buy below the best offer rests", [&] { ASSERT_EQ(buy(code, price, 5).status, 200u); }, 5, 1},
      {"a second one queues at the same level", [&] { ASSERT_EQ(buy(code, price, 2).status, 200u); }, 7, 2},
      {"withdrawn, the first leaves",
       [&] { ASSERT_EQ(send("PUT", "/portfolio/order/batch/cancel-ids", Json::array({openIds().back()})).status, 200u); }, 2, 1},
      {"filled, the second leaves",
       [&] { ASSERT_EQ(sim.control("/portfolio/match", {{"username", "budi"}, {"code", code}}).data()["filled"], 2); }, 0, 0},
  };
  for (const auto& s : steps) {
    // Drops the frames of the step before, so that the one found next was caused by this step.
    ws.clearSeen();
    s.act();
    const auto frame = nextBook();
    ASSERT_TRUE(frame) << s.what;
    std::pair<std::int64_t, std::int64_t> totals;
    const auto level = levelIn(*frame, 'B', price, &totals);
    EXPECT_EQ(level, std::make_pair(lot + s.lotAdded, freq + s.ordersAdded)) << s.what << ": " << *frame;
    EXPECT_EQ(totals, std::make_pair(totalLot + s.lotAdded, totalFreq + s.ordersAdded)) << s.what;
    // The same figures are read through HTTP, so the frame and the stored book can't drift apart
    // unnoticed.
    const Json now = book(code);
    EXPECT_EQ(now["bids"][1], (Json{{"price", price}, {"lot", lot + s.lotAdded}, {"freq", freq + s.ordersAdded}})) << s.what;
    EXPECT_EQ(now["totalBidLot"], totalLot + s.lotAdded) << s.what;
  }
}

TEST_F(Portfolio, SellOfHeldSharesAndTheWalkFillsRestingOrders) {
  const auto held = get("/portfolio/stock").data()[0];
  const std::string code = held["code"];
  // In shares: a sale of one lot must lower it by 100.
  const std::int64_t before = held["available"];
  const Json bids = book(code)["bids"];
  const std::int64_t best = bids[0]["price"];
  // A sell at the best bid takes part of it at once; the rest of the order reserves shares.
  ASSERT_EQ(buy(code, best, 1, {{"isBuy", false}}).status, 200u);
  const auto after = get("/portfolio/stock").data()[0];
  // The lot was sold at once, so total and available fall together and nothing stays reserved.
  EXPECT_EQ(after["total"], before - 100);
  EXPECT_EQ(after["available"], before - 100);
  const auto summary = get("/portfolio/order/done?type=SELL").data();
  ASSERT_EQ(summary["items"].size(), 1u);
  EXPECT_TRUE(summary["vantrel"].is_number());

  // A buy resting at the lower limit, under the walk's trades, fills only when matched by hand.
  const std::string otherCode = freshCode();
  const Json other = sim.call("GET", "/api/catalog/company/" + otherCode + "/price", std::nullopt, access).data();
  const std::int64_t low = other["arb"];
  ASSERT_EQ(buy(otherCode, low, 1).status, 200u);
  ASSERT_EQ(sim.control("/market/step", {{"count", 200}}).status, 200u);
  // With the tests' seed the walk stays above the lower limit.
  const auto list = get("/portfolio/order").data();
  EXPECT_EQ(list[0]["status"], "OPEN");
  // No code and no number of lots are given: the one resting lot of this user is filled.
  EXPECT_EQ(sim.control("/portfolio/match", {{"username", "budi"}}).data()["filled"], 1);
  EXPECT_EQ(get("/portfolio/order").data()[0]["status"], "MATCHED");
}

}  // namespace

namespace {

TEST_F(Portfolio, ExerciseOffersOfRightsAndWarrants) {
  // The answer is 404 because no offer has been set yet. Without a code the request itself is
  // incomplete and gives 400.
  EXPECT_EQ(get("/portfolio/exercise?code=ABCD-R").status, 404u);
  EXPECT_EQ(get("/portfolio/exercise").status, 400u);
  // Each body has a single fault: a code without the suffix, a price of zero, an expiry in
  // day-first format, and a start one day after the expiry.
  for (const Json& body : {Json{{"code", "ABCD"}, {"redeemPrice", 100}, {"startDate", "2026-12-01"}, {"expireDate", "2026-12-20"}},
                           Json{{"code", "ABCD-R"}, {"redeemPrice", 0}, {"startDate", "2026-12-01"}, {"expireDate", "2026-12-20"}},
                           Json{{"code", "ABCD-R"}, {"redeemPrice", 100}, {"startDate", "2026-12-01"}, {"expireDate", "20-12-2026"}},
                           Json{{"code", "ABCD-R"}, {"redeemPrice", 100}, {"startDate", "2026-12-21"}, {"expireDate", "2026-12-20"}}})
    EXPECT_EQ(sim.control("/portfolio/exercise", body).status, 400u) << body.dump();

  // The code is given in lower case and found below in upper case, so it is normalised when the
  // offer is stored.
  const auto set = sim.control("/portfolio/exercise",
                               {{"code", "abcd-r"}, {"redeemPrice", 150}, {"startDate", "2026-12-01"}, {"expireDate", "2026-12-20"}});
  ASSERT_EQ(set.status, 200u);
  const auto got = get("/portfolio/exercise?code=ABCD-R");
  ASSERT_EQ(got.status, 200u);
  EXPECT_EQ(got.data()["code"], "ABCD-R");
  EXPECT_EQ(got.data()["redeemPrice"], 150);
  EXPECT_EQ(got.data()["expireDate"], "2026-12-20");
  EXPECT_TRUE(got.data()["id"].is_number_integer());
  EXPECT_TRUE(got.data()["company"].is_object());
  EXPECT_FALSE(got.data().contains("order"));
  // The trading token, not the session's.
  EXPECT_EQ(sim.call("GET", "/api/portfolio/exercise?code=ABCD-R", std::nullopt, access).status, 401u);
}

}  // namespace

// The exchange queue of one side and price: the crowd's orders and the user's own, in time order, with ids
// beyond 2^53 sent as text, paged after a cursor id; and one order's place in it.
TEST_F(Portfolio, ACrowdLevelSetByTheControlSurfaceLaysOutItsQueue) {
  const std::string code = freshCode();
  ASSERT_FALSE(code.empty());
  const std::int64_t price = book(code)["bids"][1]["price"];
  // `at` of 0 stands for the tested price. The refusal cases pass other sides and prices through
  // the same helper.
  auto level = [&](std::int64_t lot, std::int64_t freq, const std::string& side = "bid", std::int64_t at = 0) {
    return sim.control("/market/level", {{"code", code}, {"side", side}, {"price", at ? at : price}, {"lot", lot}, {"freq", freq}});
  };
  ASSERT_EQ(level(120, 60).status, 200u);
  EXPECT_EQ(book(code)["bids"][1]["lot"], 120);
  EXPECT_EQ(book(code)["bids"][1]["freq"], 60);
  // Placed after the level was set, so the order stands behind the crowd's 60.
  ASSERT_EQ(buy(code, price, 1).status, 200u);
  const auto page = sim.call("GET", "/api/catalog/order-queue/" + code + "?type=buy&price=" + std::to_string(price) + "&cursor=0",
                             std::nullopt, access);
  ASSERT_EQ(page.status, 200u);
  ASSERT_EQ(page.data().size(), 50u);
  // The lots are spread over the orders: 120 in 60 makes 2 each. The page holds 50 of the 61
  // entries.
  EXPECT_EQ(page.data()[0]["open"], 2);
  const std::string jatsId = get("/portfolio/order").data()[0]["jatsId"];
  const auto pos = sim.call("GET", "/api/catalog/order-queue/" + code + "/" + jatsId + "?type=buy&price=" + std::to_string(price),
                            std::nullopt, access);
  // Positions count from 1. The user's order is the last of 61, with the crowd's 120 lots before
  // it.
  EXPECT_EQ(pos.data(), (Json{{"idx", 61}, {"totalIdx", 61}, {"lotAhead", 120}}));

  // Eleven orders can't share ten lots, as each needs at least one. Lots without any order are
  // refused too.
  EXPECT_EQ(level(10, 11).status, 400u);
  EXPECT_EQ(level(10, 0).status, 400u);
  EXPECT_EQ(level(10, 5, "both").status, 400u);
  EXPECT_EQ(level(10, 5, "bid", 1).status, 400u);
  EXPECT_EQ(sim.control("/market/level", {{"code", "NOPE"}, {"side", "bid"}, {"price", price}, {"lot", 10}, {"freq", 5}}).status, 404u);
}

TEST_F(Portfolio, OrderQueuePagesAfterTheCursorAndPlacesOwnOrders) {
  const std::string code = freshCode();
  ASSERT_FALSE(code.empty());
  const Json before = book(code);
  // The busiest bid level below the best, so the queue takes more than one page.
  std::size_t at = 1;
  // Starts above level 0 so that the buys rest below the best bid. On equal counts the level
  // nearer to the best one is kept.
  for (std::size_t i = 1; i < before["bids"].size(); ++i)
    if (before["bids"][i]["freq"] > before["bids"][at]["freq"]) at = i;
  const std::int64_t price = before["bids"][at]["price"];
  ASSERT_EQ(buy(code, price, 5).status, 200u);
  ASSERT_EQ(buy(code, price, 2).status, 200u);
  // Enough orders behind them for a second page.
  constexpr int kMore = 40;
  for (int i = 0; i < kMore; ++i) ASSERT_EQ(buy(code, price, 1).status, 200u);
  const Json orders = get("/portfolio/order").data();
  // Newest first, so indexes 0 to 39 are the forty small orders, 40 is the order of 2 lots and 41
  // the one of 5 lots placed before it.
  const std::string second = orders[kMore]["jatsId"], first = orders[kMore + 1]["jatsId"];
  auto queue = [&](const std::string& query) {
    return sim.call("GET", "/api/catalog/order-queue/" + code + query, std::nullopt, access);
  };
  const std::string base = "?type=buy&price=" + std::to_string(price);

  // Every page: the entries after the cursor, at most 50, ids rising as text.
  std::vector<Json> rows;
  std::string cursor = "0";
  int pages = 0;
  // The bound ends the test if the cursor should fail to advance.
  for (int page = 0; page < 100; ++page, ++pages) {
    const auto a = queue(base + "&cursor=" + cursor);
    ASSERT_EQ(a.status, 200u) << a.body;
    const Json& list = a.data();
    ASSERT_LE(list.size(), 50u);
    for (const auto& e : list) rows.push_back(e);
    // A short page is the last. The break skips the increment, so `pages` counts full pages only,
    // and the check below asks for at least one.
    if (list.size() < 50) break;
    cursor = list.back()["seq"];
  }
  const Json level = book(code)["bids"][at];
  // The queue and the book level must agree: one row for each order counted at this price.
  ASSERT_EQ(rows.size(), level["freq"].get<std::size_t>());
  EXPECT_GT(pages, 0);
  std::int64_t lots = 0;
  std::uint64_t last = 0;
  std::vector<std::string> own;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Json& e = rows[i];
    ASSERT_TRUE(e["seq"].is_string());
    const std::uint64_t seq = std::stoull(e["seq"].get<std::string>());
    // Numbers of this size lose digits when JSON is read into doubles, which is why the ids travel
    // as text and are parsed here as 64-bit integers.
    EXPECT_GT(seq, 1ULL << 53);
    EXPECT_GT(seq, last) << i;
    last = seq;
    // The index runs on across pages and does not start again with each one.
    EXPECT_EQ(e["idx"], i + 1);
    // Compared before this row's own lots are added. Rows with 3, 2 and 4 open lots have 0, 3 and
    // 5 ahead of them.
    EXPECT_EQ(e["lotAhead"], lots);
    EXPECT_EQ(e["price"], price);
    EXPECT_EQ(e["isBuy"], true);
    lots += e["open"].get<std::int64_t>();
    if (e["seq"] == first || e["seq"] == second) own.push_back(e["seq"]);

  }
  EXPECT_EQ(lots, level["lot"].get<std::int64_t>());
  EXPECT_GT(rows.size(), 50u);
  // The two orders stand in the order they came, behind the crowd that was there before them.
  ASSERT_EQ(own, (std::vector<std::string>{first, second}));
  const auto mine = std::find_if(rows.begin(), rows.end(), [&](const Json& e) { return e["seq"] == first; });
  EXPECT_EQ((*mine)["open"], 5);
  EXPECT_EQ((*mine)["total"], 5);
  // The first own order has exactly the crowd's earlier lots ahead of it, as read before anything
  // was placed.
  EXPECT_EQ((*mine)["lotAhead"], before["bids"][at]["lot"]);

  // A cursor of one order's id minus one starts the page at that order.
  const std::string minusOne = std::to_string(std::stoull(second) - 1);
  const auto fromOwn = queue(base + "&cursor=" + minusOne);
  ASSERT_EQ(fromOwn.status, 200u);
  ASSERT_FALSE(fromOwn.data().empty());
  EXPECT_EQ(fromOwn.data()[0]["seq"], second);

  const auto pos = queue("/" + second + base);
  ASSERT_EQ(pos.status, 200u) << pos.body;
  // The second order stands one place behind the first and has its 5 lots more ahead: index 31
  // with 200 lots ahead would become 32 with 205.
  EXPECT_EQ(pos.data(), (Json{{"idx", (*mine)["idx"].get<int>() + 1},
                              {"totalIdx", static_cast<int>(rows.size())},
                              {"lotAhead", (*mine)["lotAhead"].get<std::int64_t>() + 5}}));

  // Malformed input gives 400, including a number with trailing letters and a cursor too large for
  // 64 bits. The last row is a well-formed id with no order behind it, and so gives 404.
  struct Bad {
    std::string query;
    unsigned status;
  } bad[] = {
      {"?type=hold&price=" + std::to_string(price), 400},
      {"?type=buy&price=abc", 400},
      {"?type=buy", 400},
      {base + "&cursor=12x", 400},
      {base + "&cursor=99999999999999999999999", 400},
      {"/12ab" + base, 400},
      {"/" + std::to_string(std::stoull(second) + 1) + base, 404},
  };
  for (const auto& b : bad) EXPECT_EQ(queue(b.query).status, b.status) << b.query;
  EXPECT_EQ(sim.call("GET", "/api/catalog/order-queue/NOPE" + base, std::nullopt, access).status, 404u);
  EXPECT_EQ(sim.call("GET", "/api/catalog/order-queue/" + code + base, std::nullopt, "").status, 401u);
}
