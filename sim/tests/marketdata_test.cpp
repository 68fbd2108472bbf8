// The market summary, foreign and domestic activity and world quotes through HTTP.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "sim_harness.hpp"

namespace {

using simtest::Json;
using simtest::SimHarness;

// GoogleTest builds a new fixture for each test, so each one gets its own simulator and login and
// cannot disturb the others.
class MarketData : public ::testing::Test {
protected:
  SimHarness sim;
  // Must stay below sim: members are initialised in order of declaration, and the login needs the
  // running simulator.
  std::string access = sim.accessToken("budi", "Budi@2025");
  simtest::Answer get(const std::string& path) { return sim.call("GET", "/api" + path, std::nullopt, access); }
};

// Reads whole and fractional JSON numbers alike as double, so amounts and counts can share the
// same comparisons.
double num(const Json& j, const char* k) { return j[k].get<double>(); }

// Each path is called twice, without and with the token, so the 401 is shown to come from the
// missing token and not from a wrong path.
TEST_F(MarketData, EveryPathWantsTheAccessToken) {
  for (const char* path : {"/trade-book/trade-book/market", "/analytics/broker/foreign-domestic/IHSG",
                           "/catalog/global/index", "/catalog/global/commodity", "/catalog/global/currency",
                           "/trade-book/trade-book/top-stocks?tab=net"}) {
    EXPECT_EQ(sim.call("GET", std::string("/api") + path).status, 401u) << path;
    EXPECT_EQ(get(path).status, 200u) << path;
  }
}

// Checks the summary against itself, then against two independent sources: the movers list for the
// regular board and the index members for the counts of gainers and losers.
TEST_F(MarketData, SummaryAddsTheBoardsAndAgreesWithTheQuotes) {
  const auto s = get("/trade-book/trade-book/market").data();
  for (const char* k : {"Value", "Lot", "Freq"}) {
    const double all = num(s, ("total" + std::string(k)).c_str());
    const double parts = num(s, ("rg" + std::string(k)).c_str()) + num(s, ("ng" + std::string(k)).c_str()) +
                         num(s, ("tn" + std::string(k)).c_str());
    // Key names are built from prefix and suffix, such as rgValue. The tolerance leaves room for
    // rounding in the three parts.
    EXPECT_NEAR(all, parts, 2) << k;
    EXPECT_GT(num(s, ("rg" + std::string(k)).c_str()), num(s, ("ng" + std::string(k)).c_str())) << k;
  }
  // The regular board is what the market matched: the movers by value list every traded stock's value.
  const auto movers = get("/trade-book/mover/top-value?count=50").data();
  double val = 0, lot = 0, freq = 0;
  for (const auto& m : movers) {
    val += num(m, "val");
    lot += num(m, "vol");
    freq += num(m, "freq");
  }
  EXPECT_GT(val, 0);
  // Money is compared with a tolerance because it is added up over many stocks; lots and trades
  // are whole numbers and must agree exactly.
  EXPECT_NEAR(num(s, "rgValue"), val, 50);
  EXPECT_EQ(num(s, "rgLot"), lot);
  EXPECT_EQ(num(s, "rgFreq"), freq);

  const auto all = get("/catalog/company/special/index?index=IHSG&s=200").data();
  int up = 0, down = 0;
  for (const auto& c : all) {
    const auto& p = c["price"];
    // A stock whose current price equals prev adds to neither counter.
    if (num(p, "current") > num(p, "prev")) ++up;
    if (num(p, "current") < num(p, "prev")) ++down;
  }
  EXPECT_EQ(num(s, "gainCount"), up);
  EXPECT_EQ(num(s, "lossCount"), down);
  EXPECT_GE(num(s, "unchangedCount"), 1);  // the suspended stock at least
}

// Start and end on the same date select the simulated day alone, the day that the summary
// describes too.
TEST_F(MarketData, ForeignAndDomesticShareEachBoardOfTheDay) {
  const auto s = get("/trade-book/trade-book/market").data();
  const auto a = get("/analytics/broker/foreign-domestic/IHSG?start=2026-12-16&end=2026-12-16").data();
  const auto& fr = a["foreignRg"];
  const auto& dr = a["domesticRg"];
  // Every trade has a buyer and a seller on the board.
  EXPECT_NEAR(num(fr, "buyVal") + num(dr, "buyVal"), num(s, "rgValue"), 50);
  EXPECT_NEAR(num(fr, "sellVal") + num(dr, "sellVal"), num(s, "rgValue"), 50);
  EXPECT_EQ(num(fr, "buyVol") + num(dr, "buyVol"), num(s, "rgLot"));
  // The slack is wider than for one board because three boards are added up here.
  EXPECT_NEAR(num(a, "foreignBuyVal") + num(a, "domesticBuyVal"), num(s, "totalValue"), 100);
  EXPECT_NEAR(num(a, "foreignBuyVal"),
              num(fr, "buyVal") + num(a["foreignNg"], "buyVal") + num(a["foreignTn"], "buyVal"), 3);
  EXPECT_GT(num(fr, "buyVal"), 0);
  EXPECT_LT(num(fr, "buyVal"), num(dr, "buyVal") * 2);

  // A stock alone, and a past week: figures from the history, the same on every call.
  const auto one = get("/analytics/broker/foreign-domestic/bknu?start=2026-12-07&end=2026-12-11");
  ASSERT_EQ(one.status, 200u);
  EXPECT_GT(num(one.data()["foreignRg"], "buyVal"), 0);
  EXPECT_EQ(one.data(), get("/analytics/broker/foreign-domestic/BKNU?start=2026-12-07&end=2026-12-11").data());
}

TEST_F(MarketData, RangesWithoutTradingAreEmptyAndBadInputIsRefused) {
  // A weekend, and days still to come.
  for (const char* range : {"start=2026-12-12&end=2026-12-13", "start=2026-12-17&end=2026-12-18"}) {
    // A valid range without trading is answered with zeros in the usual structure, not with an
    // error.
    const auto a = get(std::string("/analytics/broker/foreign-domestic/IHSG?") + range).data();
    EXPECT_EQ(num(a, "foreignBuyVal"), 0) << range;
    EXPECT_EQ(num(a, "domesticSellVal"), 0) << range;
    EXPECT_EQ(num(a["foreignRg"], "buyFreq"), 0) << range;
  }
  // Refused in turn are a month that does not exist, an end before the start, a range of almost
  // seven years, and a code that is unknown, which gives 404 rather than 400.
  EXPECT_EQ(get("/analytics/broker/foreign-domestic/IHSG?start=2026-13-01&end=2026-12-16").status, 400u);
  EXPECT_EQ(get("/analytics/broker/foreign-domestic/IHSG?start=2026-12-16&end=2026-12-01").status, 400u);
  EXPECT_EQ(get("/analytics/broker/foreign-domestic/IHSG?start=2020-01-01&end=2026-12-16").status, 400u);
  EXPECT_EQ(get("/analytics/broker/foreign-domestic/NOPE").status, 404u);
}

TEST_F(MarketData, WorldQuotesPerKind) {
  for (const char* kind : {"index", "commodity", "currency"}) {
    const auto list = get(std::string("/catalog/global/") + kind).data();
    ASSERT_TRUE(list.is_array()) << kind;
    EXPECT_GE(list.size(), 5u) << kind;
    for (const auto& q : list) {
      for (const char* k : {"code", "name", "logo"}) EXPECT_TRUE(q[k].is_string()) << kind << k;
      EXPECT_GT(num(q, "price"), 0);
      // The percentage is relative to the previous price, which is recovered from price and
      // change: at 105 with a change of 5 it is 100, giving 5 percent. The tolerance covers
      // rounded figures.
      const double prev = num(q, "price") - num(q, "change");
      EXPECT_NEAR(num(q, "changeP"), num(q, "change") / prev * 100, 0.02) << q["code"];
    }
  }
  EXPECT_EQ(get("/catalog/global/bonds").status, 404u);
}

// The day's top stocks follow the quotes and the foreign activity of the same day.
TEST_F(MarketData, TopStocksOfTheDayAddUpToTheSummaryAndTheForeignFlows) {
  const auto s = get("/trade-book/trade-book/market").data();
  const auto a = get("/analytics/broker/foreign-domestic/IHSG?start=2026-12-16&end=2026-12-16").data();
  // Keyed by stock code, so that each top-stocks row can be matched to its mover whatever the
  // order of the two lists.
  std::map<std::string, Json> movers;
  const auto moverList = get("/trade-book/mover/top-value?count=50").data();
  for (const auto& m : moverList) movers[m["detail"]["code"].get<std::string>()] = m;
  // Uses s=500, the largest page size accepted, so that the sums cover the full list and not just
  // a first page.
  auto top = [&](const std::string& query) {
    const auto answer = get("/trade-book/trade-book/top-stocks?s=500&" + query);
    EXPECT_EQ(answer.status, 200u) << query;
    return answer.data();
  };
  // A row may lack one of the two sides; the missing side counts as zero.
  auto sum = [](const Json& rows, const char* side, const char* key) {
    double total = 0;
    for (const auto& r : rows)
      if (r.contains(side)) total += r[side][key].get<double>();
    return total;
  };

  // Total: every traded stock once, on the buy side, as the quote (regular board) or the chosen boards.
  struct Board {
    const char* market;
    const char* prefix;
  };
  for (const auto& [market, prefix] : {Board{"RG", "rg"}, Board{"NG", "ng"}, Board{"TN", "tn"}, Board{"", "total"}}) {
    const auto rows = top(std::string("tab=total&market=") + market);
    ASSERT_FALSE(rows.empty()) << market;
    EXPECT_NEAR(sum(rows, "buy", "val"), num(s, (std::string(prefix) + "Value").c_str()), 50) << market;
    EXPECT_EQ(sum(rows, "buy", "lot"), num(s, (std::string(prefix) + "Lot").c_str())) << market;
    EXPECT_EQ(sum(rows, "sell", "val"), 0) << market;
    // Rows come with the largest value first, and equal values are allowed.
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GE(num(rows[i - 1]["buy"], "val"), num(rows[i]["buy"], "val"));
  }
  const auto regular = top("tab=total&market=RG");
  for (const auto& r : regular) {
    const auto& b = r["buy"];
    // at() throws for a code missing from the movers, so a stock listed here but not there fails
    // the test.
    const auto& m = movers.at(b["code"].get<std::string>());
    EXPECT_EQ(num(b, "lot"), num(m, "vol")) << b["code"];
    EXPECT_EQ(num(b, "freq"), num(m, "freq")) << b["code"];
    EXPECT_EQ(num(b, "curr"), num(m, "curr")) << b["code"];
    EXPECT_EQ(num(b, "change"), num(m, "change")) << b["code"];
    // The average is per share and a lot is 100 shares: a value of 990000 over 10 lots gives 990.
    EXPECT_NEAR(num(b, "avg"), num(m, "val") / num(m, "vol") / 100, 0.01) << b["code"];
  }

  // Gross: foreign buying and selling of the board; net: each stock on the side foreign investors netted.
  const auto& fr = a["foreignRg"];
  const auto gross = top("tab=gross&market=RG");
  EXPECT_NEAR(sum(gross, "buy", "val"), num(fr, "buyVal"), 50);
  EXPECT_NEAR(sum(gross, "sell", "val"), num(fr, "sellVal"), 50);
  EXPECT_EQ(sum(gross, "buy", "lot"), num(fr, "buyVol"));
  // Net rows keep the difference of the board. Bought 100 and sold 40 puts 60 on the buy side,
  // bought 10 and sold 30 puts 20 on the sell side, and 60 - 20 equals 110 - 70.
  const auto net = top("tab=net&market=RG");
  EXPECT_NEAR(sum(net, "buy", "val") - sum(net, "sell", "val"), num(fr, "buyVal") - num(fr, "sellVal"), 50);
  std::map<std::string, int> sides;
  for (const auto& r : net)
    for (const char* side : {"buy", "sell"})
      if (r.contains(side)) {
        // The side carries the direction, so the amount is positive on both sides and a stock that
        // nets to zero is not listed.
        EXPECT_GT(num(r[side], "val"), 0);
        ++sides[r[side]["code"].get<std::string>()];
      }
  for (const auto& [code, n] : sides) EXPECT_EQ(n, 1) << code;
}

// Pages count from 0: p=1 with s=5 covers rows 5 to 9, which must equal the second half of the
// first ten. That also needs the same order on each call.
TEST_F(MarketData, TopStocksOfTheDayPageAndRefuseBadQueries) {
  const auto ten = get("/trade-book/trade-book/top-stocks?tab=gross&p=0&s=10").data();
  const auto second = get("/trade-book/trade-book/top-stocks?tab=gross&p=1&s=5").data();
  ASSERT_EQ(ten.size(), 10u);
  ASSERT_EQ(second.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(second[i], ten[i + 5]);
  // Page 9 of 50 starts at row 450, beyond the list. The other is the largest unsigned 64-bit
  // number, where page times size would overflow; it too must give an empty list and not wrap
  // around to real rows.
  for (const char* past : {"p=9", "p=18446744073709551615"})
    EXPECT_EQ(get(std::string("/trade-book/trade-book/top-stocks?tab=gross&s=50&") + past).data(), Json::array()) << past;
  // The size must lie between 1 and 500 and the page must be a whole number from 0 up; an unknown
  // tab or market is refused as well.
  for (const char* bad : {"", "tab=all", "tab=net&market=XX", "tab=net&s=0", "tab=net&s=501", "tab=net&p=-1", "tab=net&p=x"})
    EXPECT_EQ(get(std::string("/trade-book/trade-book/top-stocks?") + bad).status, 400u) << bad;
}

}  // namespace
