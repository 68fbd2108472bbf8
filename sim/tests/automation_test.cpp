// Automated orders: kept by sim, triggered by its own prices, placed through the ledger's matching.
#include <gtest/gtest.h>

#include "market/ticks.hpp"
#include "sim_harness.hpp"

namespace {

using simtest::Json;
using simtest::SimHarness;

// Checks waiting orders end to end: a test registers one through the user API, moves the stock's
// price through the control API, then reads the order's status back from the active or history
// list. Googletest builds a new fixture for each test, so prices, holdings and orders start afresh
// each time. The helpers build valid request bodies, which tests then alter one field at a time.
// Once an order has fired, its orderId leads to the portfolio order placed for it, where side,
// price and fill are checked. Prices move in ticks from the current quote, so the tests hold
// whatever price the stock starts at.
class Automation : public ::testing::Test {
protected:
  // The order of these three members matters: they are initialised as declared, and each token is
  // obtained with the one before it, starting from the running harness.
  SimHarness sim;
  std::string access = sim.accessToken("budi", "Budi@2025");
  std::string trading = sim.tradingToken(access, "123456");

  // Price moves depend on this status: with current at 0 the price control answers 400, as
  // MarketPriceControl shows. ASSERT stops the test here rather than letting each later move fail.
  void SetUp() override { ASSERT_EQ(sim.control("/market/status", {{"current", 3}}).status, 200u); }

  // Reads the trading member at call time, so a test that replaces the token after moving the
  // clock needs no other change.
  simtest::Answer api(const std::string& method, const std::string& path, const std::optional<Json>& body = std::nullopt) {
    return sim.call(method, "/api" + path, body, trading);
  }
  // Uses EXPECT because an ASSERT needs a void function; after a failed status check the caller
  // still gets whatever data the answer held.
  Json list(const std::string& kind, const std::string& status) {
    const auto a = api("GET", "/automation/" + kind + "?status=" + status);
    EXPECT_EQ(a.status, 200u) << a.body;
    return a.data();
  }
  Json quote(const std::string& code) {
    return sim.call("GET", "/api/catalog/company/" + code + "/price", std::nullopt, access).data();
  }
  // A quote object without a current price gives 0 here and a recorded failure, so the log shows
  // the quote itself and not only the odd prices that follow from it.
  std::int64_t current(const std::string& code) {
    const Json q = quote(code);
    EXPECT_TRUE(q.is_object() && q["current"].is_number()) << code << ": " << q.dump();
    return q.value("current", std::int64_t{0});
  }
  // Trades the stock at `ticks` steps from its price now; the new price.
  std::int64_t move(const std::string& code, int ticks) {
    // Steps count from the price at the moment of the call, so moves add up: move(code, 3) and
    // then move(code, -1) leave the stock two ticks above where it began.
    const std::int64_t price = sim::market::stepTicks(current(code), ticks);
    const auto a = sim.control("/market/price", {{"code", code}, {"price", price}});
    EXPECT_EQ(a.status, 200u) << a.body;
    return price;
  }
  // A held stock with at least `lots` available lots.
  std::string held(std::int64_t lots = 1) {
    // Positions are counted in shares and orders in lots of 100, so held(2) looks for at least 200
    // available shares. An empty string means that no holding is large enough.
    const Json positions = api("GET", "/portfolio/stock").data();
    for (const auto& p : positions)
      if (p["available"].get<std::int64_t>() >= lots * 100) return p["code"];
    return "";
  }
  // Gives a date on the simulator's own clock, which a test may have advanced, so the host's date
  // would not do. Adding seven hours before gmtime_r yields the calendar day at UTC+7: 20:00 UTC
  // on the 16th becomes 03:00 on the 17th. Negative days give past dates.
  std::string inDays(int days) {
    const Json now = sim.call("GET", "/api/catalog/misc/server-time", std::nullopt, access).data();
    EXPECT_TRUE(now.is_object()) << now.dump();
    const double millis = now.value("millis", 0.0);
    const auto t = static_cast<std::time_t>(millis / 1000 + 7 * 3600 + days * 86400);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
  }
  // A valid body as it stands: thirty days lies inside the permitted month, and the custom price
  // of 0 is accepted because the mode is LAST_PRICE. The lot count is named executeQty here but
  // executeVolume in the other two builders.
  Json stopLoss(const std::string& code, std::int64_t trigger, std::int64_t lots) {
    return {{"id", ""},      {"code", code},       {"triggerPrice", trigger},           {"executeQty", lots},
            {"executePriceMode", "LAST_PRICE"},    {"customExecutePrice", 0},           {"expireDate", inDays(30)}};
  }
  // The stop price is sent as 0 because the server works it out itself; the trailing test reads
  // the computed value from the answer.
  Json trailing(const std::string& code, std::int64_t trigger, double percent, std::int64_t lots) {
    return {{"id", ""},          {"code", code},        {"triggerPrice", trigger},
            {"executeVolume", lots}, {"stopPercentage", percent}, {"calculatedStopPrice", 0},
            {"executePriceMode", "LAST_PRICE"},          {"expireDate", inDays(30)}};
  }
  // The end price counts for RANGE, where it must lie above the start; the other conditions are
  // sent with 0. The custom price likewise matters when the mode is CUSTOM.
  Json conditional(const std::string& code, const std::string& side, const std::string& condition, std::int64_t start,
                   std::int64_t lots, const std::string& mode = "LAST_PRICE", std::int64_t custom = 0, std::int64_t end = 0) {
    return {{"id", ""},
            {"code", code},
            {"transactionType", side},
            {"triggerCondition", condition},
            {"triggerPriceStart", start},
            {"triggerPriceEnd", end},
            {"executeVolume", lots},
            {"executePriceMode", mode},
            {"customExecutePrice", custom},
            {"expireDate", inDays(30)}};
  }
  // Finds the portfolio order that an automated order placed. The result is JSON null when there
  // is none, so callers check is_object before reading fields where a missing order is a likely
  // failure.
  Json placed(std::int64_t orderId) {
    const Json orders = api("GET", "/portfolio/order").data();
    for (const auto& o : orders)
      if (o["id"] == orderId) return o;
    return nullptr;
  }
};

TEST_F(Automation, EveryCallWantsTheTradingToken) {
  const std::string paths[][2] = {{"GET", "/automation/stoploss?status=active"},
                                  {"POST", "/automation/trailingStop"},
                                  {"PUT", "/automation/conditionalOrder/501"},
                                  {"POST", "/automation/takeProfit/501/cancel"},
                                  {"POST", "/automation/stoploss/cancelAll"}};
  for (const auto& [method, path] : paths) {
    // An empty bearer and a plain access token must both fail. The body is an empty object, so
    // getting 401 and not 400 also shows that the token is judged before the body.
    for (const std::string& bearer : {std::string(), access}) {
      const auto a = sim.call(method, "/api" + path, Json::object(), bearer);
      EXPECT_EQ(a.status, 401u) << method << ' ' << path;
    }
  }
  // With the right token the request itself is judged: an unknown kind is 404, and a list without
  // a status is 400.
  EXPECT_EQ(api("GET", "/automation/nothing?status=active").status, 404u);
  EXPECT_EQ(api("GET", "/automation/stoploss").status, 400u);
}

TEST_F(Automation, RefusalsKeepNothing) {
  const std::string code = held(2);
  ASSERT_FALSE(code.empty());
  const std::int64_t price = current(code);
  struct Case {
    const char* kind;
    Json body;
    const char* message;
  };
  // Each variant starts from a valid body and spoils one field, so the expected message can come
  // from that field alone. For noCustom, switching the mode is enough, since the builder leaves
  // the custom price at 0.
  Json badMode = stopLoss(code, price, 1);
  badMode["executePriceMode"] = "BEST_OFFER";
  Json noCustom = stopLoss(code, price, 1);
  noCustom["executePriceMode"] = "CUSTOM";
  Json pastDate = stopLoss(code, price, 1);
  pastDate["expireDate"] = inDays(-1);
  Json farDate = stopLoss(code, price, 1);
  farDate["expireDate"] = inDays(60);
  // The amounts pick out which check answers: 100,000 lots break the 50,000 cap, while 40,000 pass
  // it and fail on the holding. A buy of 49,000 lots passes the cap too and fails on the trading
  // limit. The bounds are exclusive: 0 and 100 percent are both refused, as is a range whose end
  // equals its start.
  const Case cases[] = {
      {"stoploss", stopLoss(code, price, 100000), "Lot must be 1 to 50,000"},
      {"stoploss", stopLoss(code, price, 40000), "Insufficient stock balance"},
      {"stoploss", stopLoss(code, 0, 1), "Trigger price must be above 0"},
      {"stoploss", stopLoss("NOPE", price, 1), "Company not found"},
      {"stoploss", badMode, "Execute price mode is not valid"},
      {"stoploss", noCustom, "Custom price must be above 0"},
      {"stoploss", pastDate, "Expire date must be from today up to a month ahead"},
      {"stoploss", farDate, "Expire date must be from today up to a month ahead"},
      {"trailingStop", trailing(code, price, 0, 1), "Stop percentage must be above 0 and below 100"},
      {"trailingStop", trailing(code, price, 100, 1), "Stop percentage must be above 0 and below 100"},
      {"conditionalOrder", conditional(code, "HOLD", "EQUAL", price, 1), "transactionType must be BUY or SELL"},
      {"conditionalOrder", conditional(code, "BUY", "ABOVE", price, 1), "Trigger condition is not valid"},
      {"conditionalOrder", conditional(code, "BUY", "RANGE", price, 1, "LAST_PRICE", 0, price),
       "Trigger price end must be above the start"},
      {"conditionalOrder", conditional(code, "BUY", "EQUAL", price, 49000), "Insufficient trading limit"},
  };
  for (const auto& c : cases) {
    const auto a = api("POST", std::string("/automation/") + c.kind, c.body);
    EXPECT_EQ(a.status, 400u) << c.message;
    EXPECT_EQ(a.message(), c.message);
  }
  // Read after all the refusals, so a body that was answered with 400 but stored anyway would show
  // up here.
  for (const char* kind : {"stoploss", "trailingStop", "conditionalOrder"}) EXPECT_TRUE(list(kind, "active").empty());
}

TEST_F(Automation, StopLossSellsWhenThePriceFallsToItsTrigger) {
  const std::string code = held(2);
  // Two ticks down leaves room for one move that must not fire before the one that must.
  const std::int64_t trigger = sim::market::stepTicks(current(code), -2);
  const auto created = api("POST", "/automation/stoploss", stopLoss(code, trigger, 2));
  ASSERT_EQ(created.status, 200u) << created.body;
  const std::string id = created.data()["id"];
  const Json active = list("stoploss", "active");
  // The size is asserted before indexing, since reading element 0 of an empty list would break the
  // test instead of failing it.
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0]["status"], "ACTIVE");
  EXPECT_EQ(active[0]["executeQty"], 2);
  EXPECT_EQ(active[0]["triggerPrice"], trigger);

  move(code, -1);  // above the trigger still
  EXPECT_EQ(list("stoploss", "active")[0]["status"], "ACTIVE");
  move(code, -1);  // at the trigger: a sell at the last price meets the bid there
  EXPECT_TRUE(list("stoploss", "active").empty());
  const Json history = list("stoploss", "history");
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["id"], id);
  EXPECT_EQ(history[0]["status"], "EXECUTED");
  // The automated order and the order it placed are separate records joined by orderId. The price
  // equals the trigger because the last move landed exactly on it and the mode is LAST_PRICE.
  const Json order = placed(history[0]["orderId"]);
  ASSERT_TRUE(order.is_object());
  EXPECT_EQ(order["type"], "SELL");
  EXPECT_EQ(order["status"], "MATCHED");
  EXPECT_EQ(order["qty"], 2);
  EXPECT_EQ(order["price"], trigger);
}

TEST_F(Automation, ConditionalBuyIsTriggeredThenExecutedWhenItsOrderFills) {
  const std::string code = held();
  const std::int64_t now = current(code);
  // The trigger lies above the market and the buying price below it, so triggering and filling
  // become two separate events that can be checked one after the other.
  const std::int64_t trigger = sim::market::stepTicks(now, 2);
  const std::int64_t custom = sim::market::stepTicks(now, -3);  // below the market: the order rests
  ASSERT_EQ(api("POST", "/automation/conditionalOrder",
                conditional(code, "BUY", "GREATER_THAN_EQUAL", trigger, 3, "CUSTOM", custom)).status, 200u);
  move(code, 1);
  EXPECT_EQ(list("conditionalOrder", "active")[0]["status"], "ACTIVE");
  move(code, 1);
  // A triggered order stays in the active list while the order it placed is open; it moves to
  // history when that order fills.
  const Json triggered = list("conditionalOrder", "active");
  ASSERT_EQ(triggered.size(), 1u);
  EXPECT_EQ(triggered[0]["status"], "TRIGGERED");
  const Json order = placed(triggered[0]["orderId"]);
  ASSERT_TRUE(order.is_object());
  EXPECT_EQ(order["status"], "OPEN");
  EXPECT_EQ(order["type"], "BUY");
  EXPECT_EQ(order["price"], custom);

  // Fills the resting buy without moving the price, which shows that the automated order follows
  // its order's fill and not the market price.
  ASSERT_EQ(sim.control("/portfolio/match", {{"code", code}, {"username", "budi"}}).status, 200u);
  EXPECT_TRUE(list("conditionalOrder", "active").empty());
  EXPECT_EQ(list("conditionalOrder", "history")[0]["status"], "EXECUTED");
}

// The sells ask five ticks above p, which is four above the price the stock is moved to, so a
// fired order stays TRIGGERED in the active list and does not fill.
TEST_F(Automation, ConditionsTable) {
  const std::string code = held();
  const std::int64_t p = current(code);
  const std::int64_t up = sim::market::stepTicks(p, 1), down = sim::market::stepTicks(p, -1);
  struct Case {
    const char* condition;
    std::int64_t start, end;
    bool fires;  // when the stock trades at `up`
  };
  // The rows with p, and LESS_THAN with up, also show that conditions are judged on a later trade
  // and not on creation: EQUAL p already holds when the order is made, yet it must still be ACTIVE
  // after the move. A range includes its end, so down to up fires at up, while down to p does not.
  const Case cases[] = {
      {"EQUAL", up, 0, true},           {"EQUAL", p, 0, false},
      {"LESS_THAN", up, 0, false},      {"LESS_THAN_EQUAL", up, 0, true},
      {"GREATER_THAN", up, 0, false},   {"GREATER_THAN", p, 0, true},
      {"GREATER_THAN_EQUAL", up, 0, true},
      {"RANGE", down, up, true},        {"RANGE", down, p, false},
  };
  std::vector<std::string> ids;
  for (const auto& c : cases) {
    // Custom price far below the market, so nothing fills and each triggered order rests.
    const auto a = api("POST", "/automation/conditionalOrder",
                       conditional(code, "SELL", c.condition, c.start, 1, "CUSTOM", sim::market::stepTicks(p, 5), c.end));
    ASSERT_EQ(a.status, 200u) << a.body;
    ids.push_back(a.data()["id"]);
  }
  // One price change judges all the orders at once, so each row sees the same price.
  sim.control("/market/price", {{"code", code}, {"price", up}});
  const Json active = list("conditionalOrder", "active");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Orders are matched by id, so the order of the list does not matter. If one has left the
    // active list the status stays empty and the row fails, whichever outcome it expected.
    std::string status;
    for (const auto& o : active)
      if (o["id"] == ids[i]) status = o["status"];
    EXPECT_EQ(status, cases[i].fires ? "TRIGGERED" : "ACTIVE") << cases[i].condition << ' ' << cases[i].start;
  }
}

TEST_F(Automation, TrailingStopFollowsTheHighAndIsAmendedThenWithdrawn) {
  const std::string code = held();
  const std::int64_t start = current(code);
  const auto created = api("POST", "/automation/trailingStop", trailing(code, start, 10, 1));
  ASSERT_EQ(created.status, 200u) << created.body;
  const std::string id = created.data()["id"];
  // The first stop is taken from the starting price: with a start of 1000 and 10 percent it is
  // 900.
  EXPECT_DOUBLE_EQ(created.data()["calculatedStopPrice"].get<double>(), static_cast<double>(start) * 0.9);

  // The fall of one tick after the rise must leave both the high and the stop where they were; a
  // stop that followed the price down would never be reached.
  const std::int64_t high = move(code, 3);
  move(code, -1);
  Json o = list("trailingStop", "active")[0];
  EXPECT_EQ(o["status"], "ACTIVE");
  EXPECT_EQ(o["highestPrice"], high);
  EXPECT_NEAR(o["calculatedStopPrice"].get<double>(), static_cast<double>(high) * 0.9, 0.01);

  // An amendment keeps the high already seen. With a high of 1000, going from 10 to 5 percent
  // lifts the stop from 900 to 950, and it is not worked out again from the trigger price in the
  // body.
  Json amended = trailing(code, start, 5, 1);
  amended["id"] = id;
  const auto a = api("PUT", "/automation/trailingStop/" + id, amended);
  ASSERT_EQ(a.status, 200u) << a.body;
  o = list("trailingStop", "active")[0];
  EXPECT_EQ(o["stopPercentage"], 5);
  EXPECT_NEAR(o["calculatedStopPrice"].get<double>(), static_cast<double>(high) * 0.95, 0.01);
  // The id in the body must agree with the path, or the answer is 400. When both say 999 the order
  // is merely unknown, which is 404.
  Json otherId = amended;
  otherId["id"] = "999";
  EXPECT_EQ(api("PUT", "/automation/trailingStop/" + id, otherId).status, 400u);
  EXPECT_EQ(api("PUT", "/automation/trailingStop/999", otherId).status, 404u);
  EXPECT_EQ(api("PUT", "/automation/stoploss/" + id, stopLoss(code, start, 1)).status, 404u) << "another kind's id";

  ASSERT_EQ(api("POST", "/automation/trailingStop/" + id + "/cancel").status, 200u);
  EXPECT_TRUE(list("trailingStop", "active").empty());
  EXPECT_EQ(list("trailingStop", "history")[0]["status"], "WITHDRAWN");
  // Withdrawing is final: the id is still known, so a second cancel or an amendment gets 400 and
  // not 404.
  EXPECT_EQ(api("POST", "/automation/trailingStop/" + id + "/cancel").status, 400u);
  EXPECT_EQ(api("PUT", "/automation/trailingStop/" + id, amended).status, 400u);
}

TEST_F(Automation, TrailingStopSellsOnTheFallFromItsHigh) {
  const std::string code = held();
  const std::int64_t start = current(code);
  ASSERT_EQ(api("POST", "/automation/trailingStop", trailing(code, start, 1, 1)).status, 200u);
  const std::int64_t high = move(code, 2);
  // Step down until the price is at or below 1 % under the high.
  for (int i = 0; i < 20 && !list("trailingStop", "active").empty(); ++i) move(code, -1);
  const Json history = list("trailingStop", "history");
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["status"], "EXECUTED");
  const std::int64_t sold = placed(history[0]["orderId"])["price"];
  // Together these two lines pin the sale to the first price at or below the stop. With a high of
  // 2000 the level is 1980: the sale is at 1980 or less, and one tick higher is still above it.
  EXPECT_LE(static_cast<double>(sold), static_cast<double>(high) * 0.99);
  EXPECT_GT(static_cast<double>(sim::market::stepTicks(sold, 1)), static_cast<double>(high) * 0.99);
}

TEST_F(Automation, WithdrawAllAndTheTriggeredOrdersOwnOrder) {
  const std::string code = held(2);
  const std::int64_t p = current(code);
  ASSERT_EQ(api("POST", "/automation/stoploss", stopLoss(code, sim::market::stepTicks(p, -5), 1)).status, 200u);
  // Built with the trigger at p and then changed: it fires one tick down but asks five ticks above
  // p, so its order rests. The first stop loss, five ticks down, stays untouched.
  Json resting = stopLoss(code, p, 1);
  resting["executePriceMode"] = "CUSTOM";
  resting["customExecutePrice"] = sim::market::stepTicks(p, 5);
  resting["triggerPrice"] = sim::market::stepTicks(p, -1);
  ASSERT_EQ(api("POST", "/automation/stoploss", resting).status, 200u);
  move(code, -1);
  const Json active = list("stoploss", "active");
  ASSERT_EQ(active.size(), 2u);
  // The stop loss made second comes first in the list.
  EXPECT_EQ(active[0]["status"], "TRIGGERED");
  const std::int64_t orderId = active[0]["orderId"];
  EXPECT_EQ(placed(orderId)["status"], "OPEN");

  const auto all = api("POST", "/automation/stoploss/cancelAll");
  ASSERT_EQ(all.status, 200u);
  // Both states count as withdrawable, the waiting order and the triggered one. With neither left,
  // a repeat is refused with 400 instead of reporting zero.
  EXPECT_EQ(all.data()["withdrawn"], 2);
  EXPECT_EQ(placed(orderId)["status"], "WITHDRAWN") << "the triggered order's own order goes with it";
  EXPECT_EQ(list("stoploss", "history").size(), 2u);
  EXPECT_EQ(api("POST", "/automation/stoploss/cancelAll").status, 400u);
}

TEST_F(Automation, ExpiresAfterItsLastDay) {
  const std::string code = held(2);
  const std::int64_t p = current(code);
  Json today = stopLoss(code, sim::market::stepTicks(p, -5), 1);
  today["expireDate"] = inDays(0);
  ASSERT_EQ(api("POST", "/automation/stoploss", today).status, 200u);
  // Two whole days carry the clock past the end of the expiry day, whatever the time was when the
  // test began.
  ASSERT_EQ(sim.control("/clock", {{"advance", 2 * 86400}}).status, 200u);
  access = sim.accessToken("budi", "Budi@2025");  // the tokens expired meanwhile
  trading = sim.tradingToken(access, "123456");
  const Json history = list("stoploss", "history");
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["status"], "EXPIRED");
}

TEST_F(Automation, RefusedPlacementCancels) {
  const std::string code = held(2);
  const std::int64_t p = current(code);
  // Accepted while at least 200 shares are held. The position is then cut to 100, so the two lots
  // can no longer be sold when the trigger is reached, and the refusal ends the order with its
  // reason in message.
  ASSERT_EQ(api("POST", "/automation/stoploss", stopLoss(code, sim::market::stepTicks(p, -1), 2)).status, 200u);
  // The shares are sold elsewhere before the trigger.
  ASSERT_EQ(sim.control("/portfolio/account", {{"username", "budi"}, {"positions", {{code, 100}}}}).status, 200u);
  move(code, -1);
  const Json history = list("stoploss", "history");
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["status"], "CANCELLED");
  EXPECT_FALSE(history[0]["message"].get<std::string>().empty());
}

TEST_F(Automation, MarketPriceControl) {
  const std::string code = held();
  const Json q = quote(code);
  // A price above the quote's ara is refused even though the market is open to price changes; an
  // unknown code is told apart by 404.
  EXPECT_EQ(sim.control("/market/price", {{"code", code}, {"price", q["ara"].get<std::int64_t>() + 1000}}).status, 400u);
  EXPECT_EQ(sim.control("/market/price", {{"code", "NOPE"}, {"price", 100}}).status, 404u);
  const std::int64_t to = sim::market::stepTicks(q["current"].get<std::int64_t>(), 1);
  const auto a = sim.control("/market/price", {{"code", code}, {"price", to}});
  ASSERT_EQ(a.status, 200u);
  EXPECT_EQ(a.data()["current"], to);
  EXPECT_EQ(current(code), to);
  // With the status at 0 even a price the stock has just had is refused, so the 400 comes from the
  // market status and not from the price.
  ASSERT_EQ(sim.control("/market/status", {{"current", 0}}).status, 200u);
  EXPECT_EQ(sim.control("/market/price", {{"code", code}, {"price", q["current"]}}).status, 400u);
}

}  // namespace
