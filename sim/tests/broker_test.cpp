// Who traded what over a range of days, the pivot levels and the trading ideas: the generated history as
// plain logic, then the paths over HTTP.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "broker/broker_history.hpp"
#include "broker/pivots.hpp"
#include "market/ticks.hpp"
#include "sim_harness.hpp"

namespace {

using namespace std::chrono;
using sim::broker::Board;
using sim::broker::BrokerHistory;
using sim::market::DailyCandle;
using simtest::Json;
using simtest::SimHarness;

// Tests the generated broker figures at two levels: direct calls with hand-made candles, then
// requests to a running simulator. The direct tests fix the rules that the API tests build on,
// such as buys equalling sells and the same seed giving the same day. The API tests compare
// answers with one another, for instance a filtered sum against an unfiltered one or a page
// against the full list, because the amounts themselves are generated. This date is the day the
// candles are built around, and the API tests use the same date as the simulator's today.
constexpr sys_days kWednesday = sys_days{year{2026} / December / 16};

// Takes the prices as open, high, low, close; since these share one type, a swapped pair would
// compile unnoticed.
DailyCandle candle(sys_days day, std::int64_t open, std::int64_t high, std::int64_t low, std::int64_t close, std::int64_t volume) {
  DailyCandle c;
  c.day = day;
  c.open = open;
  c.high = high;
  c.low = low;
  c.close = close;
  c.volume = volume;
  return c;
}

TEST(BrokerHistory, EachBoardBuysWhatItSellsAndTheDayAddsUpToTheCandle) {
  const BrokerHistory history(42);
  // The volumes of 7 and 1 matter as much as the large one: splitting so few lots among brokers
  // and boards leaves remainders, and the sum must still be exact.
  for (const auto& c : {candle(kWednesday, 1500, 1560, 1480, 1525, 23456), candle(kWednesday - days{1}, 51, 53, 50, 52, 7),
                        candle(kWednesday - days{2}, 9000, 9100, 8900, 9050, 1)}) {
    const auto day = history.day("BKNU", c, false);
    std::map<Board, std::pair<std::int64_t, std::int64_t>> boards;
    std::int64_t total = 0;
    for (const auto& p : day) {
      // Buys and sells are gathered for each board separately, because a surplus on one board
      // could otherwise be hidden by a shortage on another.
      boards[p.board].first += p.flow.buyLot;
      boards[p.board].second += p.flow.sellLot;
      total += p.flow.buyLot;
      EXPECT_LT(p.broker, sim::broker::brokers().size());
      if (p.flow.buyLot > 0) {
        // Values are in money and volumes in lots of 100 shares, so this is the average price of a
        // share. It has to lie within the day's low and high, since nobody can have traded outside
        // them.
        const double avg = p.flow.buyVal / static_cast<double>(p.flow.buyLot * 100);
        EXPECT_GE(avg, static_cast<double>(c.low));
        EXPECT_LE(avg, static_cast<double>(c.high));
        EXPECT_GT(p.flow.buyFreq, 0);
      }
    }
    // Buys alone are totalled: a traded lot has one buyer and one seller, so adding both sides
    // would give twice the candle's volume. The check below extends the result to the sells.
    EXPECT_EQ(total, c.volume);
    for (const auto& [board, lots] : boards) EXPECT_EQ(lots.first, lots.second) << static_cast<int>(board);
  }
  EXPECT_TRUE(history.day("IHSG", candle(kWednesday, 1, 2, 1, 2, 100), true).empty()) << "indices have no members";
  EXPECT_TRUE(history.day("BKNU", candle(kWednesday, 100, 100, 100, 100, 0), false).empty()) << "no volume, no trading";
}

TEST(BrokerHistory, RepeatsForTheSameSeedAndDayAndDiffersOtherwise) {
  const auto c = candle(kWednesday, 1500, 1560, 1480, 1525, 23456);
  // Reduces a day to tuples that can be compared with ==, using broker, board, origin and lots.
  // The order of the entries counts too, so a mere reordering would also be seen as a difference.
  auto key = [](const std::vector<sim::broker::Participation>& day) {
    std::vector<std::tuple<std::size_t, int, bool, std::int64_t, std::int64_t>> out;
    for (const auto& p : day) out.emplace_back(p.broker, static_cast<int>(p.board), p.foreign, p.flow.buyLot, p.flow.sellLot);
    return out;
  };
  // Two separate objects are compared, so the equality must come from the seed and the inputs and
  // not from something one object remembers.
  EXPECT_EQ(key(BrokerHistory(7).day("BKNU", c, false)), key(BrokerHistory(7).day("BKNU", c, false)));
  EXPECT_NE(key(BrokerHistory(7).day("BKNU", c, false)), key(BrokerHistory(8).day("BKNU", c, false)));
  auto other = c;
  // A week earlier keeps the weekday, the prices and the volume, leaving the date as the only
  // thing that can change the result.
  other.day = kWednesday - days{7};
  EXPECT_NE(key(BrokerHistory(7).day("BKNU", c, false)), key(BrokerHistory(7).day("BKNU", other, false)));
}

TEST(BrokerHistory, DatesAreReadOnlyAsYearMonthDay) {
  EXPECT_EQ(sim::broker::parseDate("2026-12-16"), kWednesday);
  // A leap day is accepted in 2024 and refused in 2025 below, so the day is checked against the
  // real calendar and not just against a limit for the month.
  EXPECT_EQ(sim::broker::parseDate("2024-02-29"), sys_days{year{2024} / February / 29});
  // Covers missing zero padding, other separators, impossible months and days, reversed order,
  // trailing text and letters. Each has to give an empty result and not a nearby date.
  for (const char* bad : {"", "2026-1-16", "2026/12/16", "2026-13-01", "2026-02-30", "2025-02-29", "16-12-2026", "2026-12-16T00", "abcd-ef-gh"})
    EXPECT_FALSE(sim::broker::parseDate(bad)) << bad;
}

TEST(Pivots, FloorPivotsOnThePriceGrid) {
  // P = 1050: S 1000 / 950 / 900, R 1100 / 1150 / 1200.
  const auto a = sim::broker::pivotLevels(candle(kWednesday, 1010, 1100, 1000, 1050, 10), false, 50);
  // P is (1100 + 1000 + 1050) / 3. The first levels are 2P - 1100 = 1000 and 2P - 1000 = 1100, the
  // second lie the day's range of 100 either side of P, and the third are 1000 - 2 * 50 = 900 and
  // 1100 + 2 * 50 = 1200.
  EXPECT_EQ(a.supports, (std::vector<double>{1000, 950, 900}));
  EXPECT_EQ(a.resistances, (std::vector<double>{1100, 1150, 1200}));
  // Off-grid levels round outwards: supports down, resistances up.
  const auto b = sim::broker::pivotLevels(candle(kWednesday, 7000, 7130, 6980, 7070, 10), false, 50);
  // Here P is 7060, which puts the first levels at 6990 and 7140 before rounding. Rounding
  // outwards can only widen the gap, so the close of 7070 stays between them.
  for (auto v : b.supports) EXPECT_TRUE(sim::market::onTick(static_cast<std::int64_t>(v))) << v;
  for (auto v : b.resistances) EXPECT_TRUE(sim::market::onTick(static_cast<std::int64_t>(v))) << v;
  EXPECT_LT(b.supports[0], 7070);
  EXPECT_GT(b.resistances[0], 7070);
  // Near the board's lowest price the third support falls away.
  const auto c = sim::broker::pivotLevels(candle(kWednesday, 55, 60, 54, 57, 10), false, 50);
  // P is 57 and the supports come to 54, 51 and 48. The last is under the minimum of 50 passed in,
  // so it is dropped and not raised to 50; the resistances have no such limit.
  EXPECT_EQ(c.supports.size(), 2u);
  EXPECT_EQ(c.resistances.size(), 3u);
  // An index: unscaled, two decimals.
  const auto d = sim::broker::pivotLevels(candle(kWednesday, 0, 72000000, 71000000, 71500000, 10), true, 1);
  // Index candles hold points times 10,000: 2 * 71,500,000 - 72,000,000 = 71,000,000, which is
  // given as 7100.0.
  ASSERT_EQ(d.supports.size(), 3u);
  EXPECT_DOUBLE_EQ(d.supports[0], 7100.0);
  EXPECT_DOUBLE_EQ(d.resistances[0], 7200.0);
}

TEST(TradingIdeas, FollowedThroughTheCandlesToTheirState) {
  // A stock that rises 1 % a day reaches every target; one that falls every stop loss; a flat one neither.
  std::map<std::string, double> drift{{"UPPP", 0.01}, {"DOWN", -0.01}, {"FLAT", 0.0}};
  // Builds 250 past trading days of candles whose four prices are equal, then one for today. The
  // running price stays an unrounded double and only the candle is put on the tick grid; otherwise
  // rounding down each day would distort the drift of 1 %.
  auto series = [&](const std::string& code) {
    std::vector<DailyCandle> out;
    double price = 2000;
    for (auto d : sim::market::pastTradingDays(kWednesday, 250)) {
      const auto p = sim::market::tickFloor(static_cast<std::int64_t>(price));
      out.push_back(candle(d, p, p, p, p, 100));
      price *= 1 + drift[code];
    }
    // Today repeats the last close, so the idea started today has seen no movement and must still
    // be ongoing, even for a rising or falling stock.
    const auto last = out.back().close;
    out.push_back(candle(kWednesday, last, last, last, last, 100));
    return out;
  };
  // sys_days counts from midnight UTC and Jakarta is seven hours ahead, so noon there is 05:00
  // UTC.
  const auto now = sys_days{kWednesday} + hours{12} - hours{7};  // noon in Jakarta
  for (const auto& [code, expect] : std::vector<std::pair<std::string, std::string>>{{"UPPP", "TARGET"}, {"DOWN", "STOPLOSS"}, {"FLAT", "ONGOING"}}) {
    // With a single code on offer every idea is about that stock, so its drift alone decides how
    // the ideas end.
    const auto ideas = sim::broker::tradingIdeas({7, now, {code}, series});
    ASSERT_EQ(ideas.size(), static_cast<std::size_t>(sim::broker::kIdeaDays) + 1) << "one a trading day, today's included";
    EXPECT_EQ(sim::broker::jakartaTimeText(ideas.front().startedAt), "2026-12-16T08:30:00+07:00");
    std::set<std::string> states;
    for (std::size_t i = 0; i < ideas.size(); ++i) {
      const auto& idea = ideas[i];
      if (i) {
        EXPECT_LT(idea.startedAt, ideas[i - 1].startedAt) << "newest first";
      }
      EXPECT_LT(idea.stopLoss, idea.entry);
      EXPECT_GT(idea.target, idea.entry);
      EXPECT_LT(idea.stopLossP, 0);
      EXPECT_GT(idea.targetP, 0);
      // The moment of expiry itself already counts as expired, hence >= and not >.
      EXPECT_EQ(idea.expired, now >= idea.expiredAt);
      // An idea runs for a whole number of days, from 10 to 30, so it expires at the same time of
      // day as it started.
      const auto length = duration_cast<hours>(idea.expiredAt - idea.startedAt).count();
      EXPECT_EQ(length % 24, 0);
      EXPECT_GE(length / 24, 10);
      EXPECT_LE(length / 24, 30);
      states.insert(idea.status);
    }
    // Today's idea has not moved yet; every older one of a moving stock got there.
    EXPECT_EQ(ideas.front().status, "ONGOING");
    // The last entry is the oldest idea and has had the most candles to reach its target or stop
    // loss, so it is the one whose outcome can be relied on.
    if (expect != "ONGOING") {
      EXPECT_EQ(ideas.back().status, expect) << code;
    }
    // A moving stock shows exactly two states, ONGOING for recent ideas and its own outcome. A
    // third would mean that a rising stock had hit a stop loss or a falling one a target.
    EXPECT_EQ(states.size(), expect == "ONGOING" ? 1u : 2u) << code;
  }
  // Before 08:30 there is no idea of today yet.
  const auto early = sim::broker::tradingIdeas({7, sys_days{kWednesday} + hours{8} - hours{7}, {"FLAT"}, series});
  // At 08:00 the count is one lower than at noon, because only the idea of today is missing.
  EXPECT_EQ(early.size(), static_cast<std::size_t>(sim::broker::kIdeaDays));
}

// Sends the queries to a simulator of its own for each test. The access token alone is enough for
// these paths; no trading token is needed.
class BrokerApi : public ::testing::Test {
protected:
  // Declared before the token because members are initialised in this order and the login needs
  // the running simulator.
  SimHarness sim;
  std::string access = sim.accessToken("budi", "Budi@2025");

  simtest::Answer get(const std::string& path) { return sim.call("GET", "/api" + path, std::nullopt, access); }
  // Adds up one numeric field over the rows of an answer; no rows give 0. Tests use it to compare
  // totals where single rows may differ.
  static double sum(const Json& rows, const char* field) {
    double s = 0;
    for (const auto& r : rows) s += r[field].get<double>();
    return s;
  }
};

TEST_F(BrokerApi, BrokerListWithTypes) {
  const auto a = get("/analytics/broker");
  ASSERT_EQ(a.status, 200u) << a.body;
  ASSERT_GE(a.data().size(), 20u);
  // Compares the whole object, so an extra or missing field fails as well as a wrong value.
  EXPECT_EQ(a.data()[0], (Json{{"code", "ZV"}, {"name", "Talvessor Veskarind"}, {"type", "D"}}));
  std::set<std::string> types;
  for (const auto& b : a.data()) types.insert(b["type"].get<std::string>());
  // Equality of the sets asks for both things: each of the three types occurs, and no broker has
  // another one.
  EXPECT_EQ(types, (std::set<std::string>{"B", "D", "F"}));
}

TEST_F(BrokerApi, EveryPathWantsTheAccessToken) {
  for (const char* path : {"/analytics/broker", "/analytics/broker/summary/BKNU?start=2026-12-16&end=2026-12-16",
                           "/analytics/broker/activity/ZV?start=2026-12-16&end=2026-12-16", "/analytics/broker/rank?start=2026-12-16&end=2026-12-16",
                           "/analytics/broker/top-stocks?start=2026-12-16&end=2026-12-16", "/analytics/pivot/BKNU?idea=true",
                           "/analytics/pivot/trading-idea?expired=false"})
    EXPECT_EQ(sim.call("GET", std::string("/api") + path).status, 401u) << path;
}

TEST_F(BrokerApi, BadQueriesAreRefusedWithTheReason) {
  // A malformed, missing or reversed parameter is 400; a well-formed request for something that
  // does not exist is 404. The index IHSG is 404 for a broker summary because indices have no
  // broker trading, though it does have pivot levels.
  for (const auto& [path, status] : std::vector<std::pair<std::string, unsigned>>{
           {"/analytics/broker/summary/BKNU", 400},
           {"/analytics/broker/summary/BKNU?start=2026-12-01&end=16-12-2026", 400},
           {"/analytics/broker/summary/BKNU?start=2026-12-16&end=2026-12-01", 400},
           {"/analytics/broker/summary/BKNU?start=2026-12-01&end=2026-12-16&market=XX", 400},
           {"/analytics/broker/summary/BKNU?start=2026-12-01&end=2026-12-16&investor=Z", 400},
           {"/analytics/broker/summary/BKNU?start=2026-12-01&end=2026-12-16&net=yes", 400},
           {"/analytics/broker/summary/NOPE?start=2026-12-01&end=2026-12-16", 404},
           {"/analytics/broker/summary/IHSG?start=2026-12-01&end=2026-12-16", 404},
           {"/analytics/broker/activity/ZV?start=2026-12-01&end=2026-12-16&p=-1", 400},
           {"/analytics/broker/activity/ZV?start=2026-12-01&end=2026-12-16&s=0", 400},
           {"/analytics/broker/rank?start=2026-12-01", 400},
           {"/analytics/pivot/NOPE?idea=true", 404},
           {"/analytics/pivot/BKNU?idea=maybe", 400},
           {"/analytics/pivot/trading-idea", 400},
       }) {
    const auto a = get(path);
    EXPECT_EQ(a.status, status) << path << " " << a.body;
    // The status alone is not enough: the answer must also carry a text that tells the caller why.
    EXPECT_FALSE(a.message().empty()) << path;
  }
}

TEST_F(BrokerApi, SummaryOfAStockOverARange) {
  // The code is in lower case on purpose. The same query in upper case at the end of this test
  // must give an equal answer, so case makes no difference.
  const auto gross = get("/analytics/broker/summary/bknu?start=2026-12-01&end=2026-12-16&net=false");
  ASSERT_EQ(gross.status, 200u) << gross.body;
  const Json& g = gross.data();
  ASSERT_GT(g["buys"].size(), 5u);
  ASSERT_GT(g["sells"].size(), 5u);
  // Rows are ordered by value and not by volume, and equal neighbours are allowed.
  for (const char* side : {"buys", "sells"}) {
    for (std::size_t i = 1; i < g[side].size(); ++i) EXPECT_GE(g[side][i - 1]["val"], g[side][i]["val"]) << side << " largest first";
    for (const auto& row : g[side]) {
      EXPECT_TRUE(row.contains("code") && row.contains("type") && row.contains("vol") && row.contains("avg")) << row;
      EXPECT_GT(row["avg"].get<double>(), 0);
    }
  }
  // Gross: every lot bought was sold.
  EXPECT_DOUBLE_EQ(sum(g["buys"], "vol"), sum(g["sells"], "vol"));
  EXPECT_GT(g["foreign"]["foreignBuyVal"].get<double>(), 0);
  // Present because there was trading; a range without any leaves the field out.
  ASSERT_TRUE(g.contains("actionRate"));
  EXPECT_GE(g["actionRate"].get<double>(), 0);
  EXPECT_LE(g["actionRate"].get<double>(), 1);

  // Net: a broker stands on one side only, with what it netted.
  const auto net = get("/analytics/broker/summary/BKNU?start=2026-12-01&end=2026-12-16&net=true");
  // Netting sets a broker's buys against its sells: one that bought 10 lots and sold 4 appears
  // among the buyers with 6 and not among the sellers. The net total of buys is therefore smaller
  // than the gross one.
  std::set<std::string> buyers;
  for (const auto& r : net.data()["buys"]) buyers.insert(r["code"].get<std::string>());
  for (const auto& r : net.data()["sells"]) EXPECT_FALSE(buyers.count(r["code"].get<std::string>())) << r;
  EXPECT_LT(sum(net.data()["buys"], "val"), sum(g["buys"], "val"));

  // The filters narrow what is counted; the foreign figures follow the board alone.
  const auto foreignRg = get("/analytics/broker/summary/BKNU?start=2026-12-01&end=2026-12-16&net=false&market=RG&investor=A");
  // The same board without the investor filter, so the three totals form a chain: foreign on RG is
  // less than all of RG, which is less than all boards.
  const auto allRg = get("/analytics/broker/summary/BKNU?start=2026-12-01&end=2026-12-16&net=false&market=RG");
  EXPECT_LT(sum(foreignRg.data()["buys"], "val"), sum(allRg.data()["buys"], "val"));
  EXPECT_LT(sum(allRg.data()["buys"], "val"), sum(g["buys"], "val"));
  // With investor=A the buys are those of foreign investors, so their sum must meet the separately
  // reported foreign figure. The tolerance of 1 allows for rounding in the rows.
  EXPECT_NEAR(sum(foreignRg.data()["buys"], "val"), foreignRg.data()["foreign"]["foreignBuyVal"].get<double>(), 1.0);
  // The foreign figures are equal with and without the investor filter, so they can be shown
  // beside either choice.
  EXPECT_EQ(allRg.data()["foreign"], foreignRg.data()["foreign"]);

  // The same question, the same answer.
  EXPECT_EQ(get("/analytics/broker/summary/BKNU?start=2026-12-01&end=2026-12-16&net=false").data(), g);
}

TEST_F(BrokerApi, TodayIsTheMarketsDayAndDaysWithoutTradingAreEmpty) {
  const auto quote = get("/catalog/company/BKNU/order-book");
  ASSERT_EQ(quote.status, 200u) << quote.body;
  const auto today = get("/analytics/broker/summary/BKNU?start=2026-12-16&end=2026-12-16&net=false");
  ASSERT_EQ(today.status, 200u);
  // The order book's volume for today and the brokers' buys must be the same number of lots, which
  // ties the generated split to the market's own running day.
  EXPECT_EQ(sum(today.data()["buys"], "vol"), quote.data()["summary"]["vol"].get<double>());
  // Rules out the case where both sides agree only because both are 0.
  EXPECT_GT(quote.data()["summary"]["vol"].get<double>(), 0);

  // Three ways to have no trading: a weekend, days still to come and a time before the history
  // begins. Each is a valid question, so the answer is 200 with empty lists and not an error.
  for (const char* range : {"start=2026-12-12&end=2026-12-13", "start=2027-01-04&end=2027-01-08", "start=2020-01-01&end=2020-01-31"}) {
    const auto a = get(std::string("/analytics/broker/summary/BKNU?net=true&") + range);
    ASSERT_EQ(a.status, 200u) << range;
    EXPECT_TRUE(a.data()["buys"].empty() && a.data()["sells"].empty()) << range;
    EXPECT_FALSE(a.data().contains("actionRate")) << range;
    EXPECT_EQ(a.data()["foreign"], (Json{{"foreignBuyVal", 0}, {"foreignSellVal", 0}})) << range;
    EXPECT_TRUE(get(std::string("/analytics/broker/rank?") + range).data().empty()) << range;
    EXPECT_TRUE(get(std::string("/analytics/broker/activity/ZV?") + range).data().empty()) << range;
  }
  // A range reaching back a year answers, down to its first days.
  EXPECT_FALSE(get("/analytics/broker/rank?start=2026-01-05&end=2026-01-09").data().empty());
  // These lie at and beyond a full year before today: a single day, a few days starting there, and
  // an earlier week. Each kind of report has to find trading in them.
  for (const char* range : {"start=2025-12-16&end=2025-12-16", "start=2025-12-16&end=2025-12-19", "start=2025-12-01&end=2025-12-05"}) {
    EXPECT_FALSE(get(std::string("/analytics/broker/rank?") + range).data().empty()) << range;
    EXPECT_FALSE(get(std::string("/analytics/broker/summary/BKNU?net=false&") + range).data()["buys"].empty()) << range;
    EXPECT_FALSE(get(std::string("/analytics/broker/activity/ZV?") + range).data().empty()) << range;
  }
}

TEST_F(BrokerApi, ActivityOfABrokerPairsStocksAndPages) {
  const std::string range = "start=2026-06-01&end=2026-12-16&net=false";
  // A page size of 500 is meant to bring all rows at once, as the reference for the small pages.
  const auto all = get("/analytics/broker/activity/ZV?s=500&" + range);
  ASSERT_EQ(all.status, 200u) << all.body;
  ASSERT_GT(all.data().size(), 10u);
  const auto first = get("/analytics/broker/activity/zv?p=0&s=7&" + range);
  const auto second = get("/analytics/broker/activity/ZV?p=1&s=7&" + range);
  ASSERT_EQ(first.data().size(), 7u);
  // Pages are counted from 0, so p=1 with s=7 starts at row 7. Comparing with the full list
  // catches rows that are repeated or skipped at the page border.
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(first.data()[i], all.data()[i]);
    EXPECT_EQ(second.data()[i], all.data()[7 + i]);
  }
  for (const auto& row : all.data()) {
    // A row sets a buy beside a sell, and the two sides need not be equally long, so a row may
    // carry just one of them. Readers must test for a side before using it.
    ASSERT_TRUE(row.contains("buy") || row.contains("sell")) << row;
    for (const char* side : {"buy", "sell"}) {
      if (row.contains(side)) {
        EXPECT_TRUE(row[side].contains("code") && row[side].contains("val") && row[side].contains("vol") && row[side].contains("avg"));
      }
    }
  }
  // Page 50 of 50 rows starts at row 2500, past the end, and gives an empty list instead of an
  // error.
  EXPECT_TRUE(get("/analytics/broker/activity/ZV?p=50&s=50&" + range).data().empty());
  EXPECT_TRUE(get("/analytics/broker/activity/QQ?" + range).data().empty()) << "a member not on the list traded nothing";
  const auto domestic = get("/analytics/broker/activity/ZV?s=500&investor=I&market=RG&" + range);
  ASSERT_EQ(domestic.status, 200u);
  // Compares the largest buy in each answer: leaving out foreign investors and other boards must
  // make it smaller.
  EXPECT_LT(domestic.data()[0]["buy"]["val"].get<double>(), all.data()[0]["buy"]["val"].get<double>());
}

TEST_F(BrokerApi, RankAndTopStocks) {
  const auto rank = get("/analytics/broker/rank?start=2026-12-01&end=2026-12-16");
  ASSERT_EQ(rank.status, 200u) << rank.body;
  ASSERT_GT(rank.data().size(), 10u);
  for (std::size_t i = 0; i < rank.data().size(); ++i) {
    const auto& r = rank.data()[i];
    // Total and net come from the same two figures: buys of 70 and sells of 30 give a tVal of 100
    // and an nVal of 40. The net is negative for a broker that sold more than it bought.
    EXPECT_DOUBLE_EQ(r["tVal"].get<double>(), r["bVal"].get<double>() + r["sVal"].get<double>());
    EXPECT_DOUBLE_EQ(r["nVal"].get<double>(), r["bVal"].get<double>() - r["sVal"].get<double>());
    EXPECT_TRUE(r.contains("type") && r.contains("tVol") && r.contains("tFreq"));
    if (i) {
      EXPECT_GE(rank.data()[i - 1]["tVal"], r["tVal"]);
    }
  }
  // One board is only part of the trading, so its total must be below that of all boards together.
  const auto nego = get("/analytics/broker/rank?start=2026-12-01&end=2026-12-16&market=NG");
  EXPECT_LT(sum(nego.data(), "tVal"), sum(rank.data(), "tVal"));

  const auto top = get("/analytics/broker/top-stocks?start=2026-12-01&end=2026-12-16&p=0&s=5");
  ASSERT_EQ(top.status, 200u) << top.body;
  ASSERT_EQ(top.data().size(), 5u);
  for (std::size_t i = 1; i < 5; ++i) EXPECT_GE(top.data()[i - 1]["val"], top.data()[i]["val"]);
  for (const auto& r : top.data()) EXPECT_TRUE(r.contains("code") && r.contains("lot") && r.contains("freq") && r.contains("avg"));
  // Both use a large page, since with a short one the sums would compare only the leading stocks
  // and not the effect of the filter.
  const auto foreign = get("/analytics/broker/top-stocks?start=2026-12-01&end=2026-12-16&investor=A&market=RG&s=500");
  const auto everything = get("/analytics/broker/top-stocks?start=2026-12-01&end=2026-12-16&s=500");
  EXPECT_LT(sum(foreign.data(), "val"), sum(everything.data(), "val"));
}

TEST_F(BrokerApi, PivotLevelsAndTheStocksIdea) {
  const auto ideas = get("/analytics/pivot/trading-idea?expired=false&p=0&s=500");
  ASSERT_EQ(ideas.status, 200u) << ideas.body;
  ASSERT_FALSE(ideas.data().empty());
  // The first entry is the newest idea still running, and its stock is used below so that the
  // pivot answer is certain to have an idea to show.
  const auto& idea = ideas.data()[0];
  const std::string code = idea["code"];
  for (const char* field : {"code", "company", "entry", "target", "targetP", "stopLoss", "stopLossP", "startedAt", "expiredAt", "status", "expired", "notes"})
    EXPECT_TRUE(idea.contains(field)) << field;
  EXPECT_EQ(idea["company"]["logo"], sim.baseUrl() + "/__sim/media/logo/" + code + ".svg");

  const auto with = get("/analytics/pivot/" + code + "?idea=true");
  ASSERT_EQ(with.status, 200u) << with.body;
  EXPECT_EQ(with.data()["idea"], idea) << "the stock's newest running idea";
  ASSERT_EQ(with.data()["resistances"].size(), 3u);
  // Only checked for being non-empty, because a low-priced stock can lose supports that fall below
  // the minimum price, while the three resistances remain.
  ASSERT_FALSE(with.data()["supports"].empty());
  EXPECT_LT(with.data()["supports"][0].get<double>(), with.data()["resistances"][0].get<double>());
  const auto without = get("/analytics/pivot/" + code + "?idea=false");
  EXPECT_FALSE(without.data().contains("idea"));
  // Asking for the idea only adds a field; the levels must not depend on it.
  EXPECT_EQ(without.data()["supports"], with.data()["supports"]);

  const auto ihsg = get("/analytics/pivot/IHSG?idea=true");
  ASSERT_EQ(ihsg.status, 200u) << ihsg.body;
  EXPECT_EQ(ihsg.data()["supports"].size(), 3u);
  // For an index the idea is left out even when asked for, and the request still succeeds.
  EXPECT_FALSE(ihsg.data().contains("idea"));
  EXPECT_GT(ihsg.data()["supports"][0].get<double>(), 1000.0) << "an index level in points";
}

TEST_F(BrokerApi, TradingIdeasActiveAndHistoryPaged) {
  const auto active = get("/analytics/pivot/trading-idea?expired=false&s=500");
  const auto history = get("/analytics/pivot/trading-idea?expired=true&s=500");
  ASSERT_EQ(active.status, 200u);
  ASSERT_EQ(history.status, 200u);
  // The two lists split the ideas without overlap or loss. The total is one idea for each trading
  // day across the whole market, not one for each stock.
  EXPECT_EQ(active.data().size() + history.data().size(), static_cast<std::size_t>(sim::broker::kIdeaDays) + 1);
  for (const auto& i : active.data()) EXPECT_FALSE(i["expired"].get<bool>());
  for (const auto& i : history.data()) EXPECT_TRUE(i["expired"].get<bool>());
  std::set<std::string> states;
  for (const auto& i : history.data()) states.insert(i["status"].get<std::string>());
  // Guards against a history in which all ideas end the same way, which would leave the status
  // with nothing to tell.
  EXPECT_GE(states.size(), 2u) << "the history holds reached and unreached ideas";
  const auto page = get("/analytics/pivot/trading-idea?expired=true&p=1&s=5");
  ASSERT_EQ(page.data().size(), 5u);
  // With five rows to a page, the first row of page 1 is row 5 of the full history.
  EXPECT_EQ(page.data()[0], history.data()[5]);
}

}  // namespace
