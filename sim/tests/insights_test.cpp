// The trend meter's reading as plain logic, then the trend and midday paths over HTTP.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "insights/trend.hpp"
#include "sim_harness.hpp"

namespace {

using namespace std::chrono;
using sim::market::DailyCandle;
using simtest::Json;
using simtest::SimHarness;

// Closes oldest first, one a day.
std::vector<DailyCandle> series(const std::vector<double>& closes) {
  std::vector<DailyCandle> out;
  sys_days day = sys_days{year{2026} / June / 1};
  for (const double c : closes) {
    DailyCandle k;
    k.day = day;
    // The four prices are equal, so a reading can depend on the closes alone. Prices are whole
    // numbers, hence the rounding.
    k.open = k.high = k.low = k.close = static_cast<std::int64_t>(std::lround(c));
    k.volume = 10;
    out.push_back(k);
    // Moves on by calendar days, weekends included.
    day += days{1};
  }
  return out;
}

// `n` closes moving by `step` a day from `from`, then the given tail.
std::vector<double> path(int n, double from, double step, std::vector<double> tail = {}) {
  std::vector<double> out;
  // The last generated value is from + step * (n - 1), as i starts at 0: path(3, 1000, 10, {2960})
  // gives 1000, 1010, 1020, 2960.
  for (int i = 0; i < n; ++i) out.push_back(from + step * i);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

TEST(TrendReading, TheEightReadingsFollowTheRegimeAndTheShortMove) {
  struct Case {
    const char* name;
    std::vector<double> closes;
    const char* trend;
    bool bullish;
  };
  // 200 days up by 10 from 1000 ends at 2990; 200 down by 5 from 3000 ends at 2005.
  const std::vector<Case> cases = {
      {"a long rise", path(200, 1000, 10), sim::insights::kStrongBullish, true},
      {"a rise, then one day back under the 5-day average", path(200, 1000, 10, {2960}), sim::insights::kTechnicalCorrection, true},
      {"a rise, then four days easing", path(200, 1000, 10, {2950, 2945, 2940, 2935}), sim::insights::kMinorBearishReversal, true},
      {"a fall, then a jump above the 20-day average", path(200, 3000, -5, {2200}), sim::insights::kBullishReversal, true},
      {"a long fall", path(200, 3000, -5), sim::insights::kStrongBearish, false},
      {"a fall, then one day over the 5-day average", path(200, 3000, -5, {2020}), sim::insights::kTechnicalRebound, false},
      {"a fall, then four days edging up", path(200, 3000, -5, {2030, 2032, 2034, 2036}), sim::insights::kMinorBullishReversal, false},
      {"a rise, then a drop under the 20-day average", path(200, 1000, 10, {2700}), sim::insights::kBearishReversal, false},
  };
  // In these cases the side of the 20-day average decides bullish or not. After the rise, a close
  // of 2960 stands below the 5-day average of 2972 but above the 20-day one of 2903, so it is a
  // correction and still bullish; a close of 2700 is under a 20-day average of 2890 and turns
  // bearish. After the fall, 2020 lies above the 5-day 2014 but below the 20-day 2048.5, a rebound
  // that stays bearish, while 2200 clears 2057.5.
  for (const auto& c : cases) {
    const auto r = sim::insights::readTrend(series(c.closes));
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->trend, c.trend) << c.name;
    EXPECT_EQ(r->isBullish, c.bullish) << c.name;
    EXPECT_EQ(r->trendPrice, c.closes.back()) << c.name;
    EXPECT_GE(r->trendPercent, 0) << c.name;
    EXPECT_LE(r->trendPercent, 100) << c.name;
    // Ties the gauge to the flag: over 50 exactly when bullish, so the two cannot tell different
    // stories.
    EXPECT_EQ(r->trendPercent > 50, c.bullish) << c.name;
  }
}

TEST(TrendReading, AveragesGaugeEndsAndShortHistories) {
  // A step of 0 makes every close 1000, so each average equals the price and the needle rests in
  // the middle.
  const auto flat = sim::insights::readTrend(series(path(120, 1000, 0)));
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->ma5, 1000);
  EXPECT_EQ(flat->ma100, 1000);
  EXPECT_EQ(flat->trendPercent, 50) << "at its 20-day average";
  // Beyond 10 % over or under the average the needle stays at the end.
  EXPECT_EQ(sim::insights::readTrend(series(path(120, 1000, 0, {1250})))->trendPercent, 100);
  // The last close is part of its own average: 19 closes of 1000 and one of 750 average 987.5,
  // which puts 750 about 24 % under it. With 1250 the average is 1012.5 and the price about 23 %
  // over.
  EXPECT_EQ(sim::insights::readTrend(series(path(120, 1000, 0, {750})))->trendPercent, 0);
  // The five tail values alone fill the 5-day average: 5150 / 5 = 1030.
  const auto last5 = sim::insights::readTrend(series(path(120, 1000, 0, {1010, 1020, 1030, 1040, 1050})));
  EXPECT_EQ(last5->ma5, 1030);
  // 110 closes would be enough for a 100-day average, yet no reading is given; 120 are enough, as
  // shown above.
  EXPECT_FALSE(sim::insights::readTrend(series(path(110, 1000, 1)))) << "too short to read";
}

// Each test gets a fresh harness. sim is declared before access because the login runs while the
// members are being initialized.
class InsightsApi : public ::testing::Test {
protected:
  SimHarness sim;
  std::string access = sim.accessToken("budi", "Budi@2025");
  simtest::Answer get(const std::string& path) { return sim.call("GET", "/api" + path, std::nullopt, access); }
};

TEST_F(InsightsApi, PathsWantTheAccessTokenAndRefuseBadQueries) {
  for (const char* path : {"/analytics/trend-meter/", "/analytics/trend-meter/ANTM", "/analytics/foreign/midday-activity"})
    EXPECT_EQ(sim.call("GET", std::string("/api") + path).status, 401u) << path;
  // An unknown trend, a page that is no number, a page size of zero and one of 501. The token is
  // sent with each, so the refusal comes from the query.
  for (const char* path : {"/analytics/trend-meter/?trend=sideways", "/analytics/trend-meter/?p=x",
                           "/analytics/trend-meter/?s=0", "/analytics/foreign/midday-activity?s=501"})
    EXPECT_EQ(get(path).status, 400u) << path;
}

TEST_F(InsightsApi, DetailOfARatedStockAnd404WithoutARating) {
  // The code is given in small letters, and the path must find the stock all the same.
  const auto a = get("/analytics/trend-meter/antm");
  ASSERT_EQ(a.status, 200u) << a.body;
  const auto& d = a.data();
  for (const char* field : {"trendPercent", "trendPrice", "ma5", "ma10", "ma20", "ma100"})
    EXPECT_TRUE(d[field].is_number()) << field;
  EXPECT_TRUE(d["isBullish"].is_boolean());
  // The clock runs on from its start.
  EXPECT_EQ(d["updatedAt"].get<std::string>().substr(0, 14), "2026-12-16T19:");
  // ASSERT stops the test on a wrong size, before the lines below index into the lists.
  ASSERT_EQ(d["pivot"]["supports"].size(), 3u);
  ASSERT_EQ(d["pivot"]["resistances"].size(), 3u);
  EXPECT_LT(d["pivot"]["supports"][0].get<double>(), d["pivot"]["pivot"].get<double>());
  EXPECT_GT(d["pivot"]["resistances"][0].get<double>(), d["pivot"]["pivot"].get<double>());
  // The 0.01 makes a price equal to the average count as bullish: with ma20 at 1000, a price of
  // 1000 expects true and 999 expects false.
  EXPECT_EQ(d["isBullish"], d["trendPrice"].get<double>() > d["ma20"].get<double>() - 0.01);
  // Suspended, an index, unknown.
  for (const char* code : {"WNDU", "COMPOSITE", "NOPE"}) {
    // A known code without a rating and an unknown one get the same answer, so a caller cannot
    // tell them apart by it.
    const auto none = get(std::string("/analytics/trend-meter/") + code);
    EXPECT_EQ(none.status, 404u) << code;
    EXPECT_EQ(none.message(), "Trend meter not found") << code;
  }
}

TEST_F(InsightsApi, ListPagesFiltersAndSearches) {
  // One large page serves as the reference for the filters and the smaller pages below.
  const auto all = get("/analytics/trend-meter/?p=0&s=500");
  ASSERT_EQ(all.status, 200u) << all.body;
  const auto& rows = all.data();
  ASSERT_GT(rows.size(), 20u);
  std::set<std::string> codes;
  std::size_t bullish = 0;
  for (const auto& r : rows) {
    codes.insert(r["code"].get<std::string>());
    bullish += r["isBullish"].get<bool>() ? 1 : 0;
    EXPECT_EQ(r["trendPrice"], r["price"]) << "today's price is the last close";
  }
  EXPECT_FALSE(codes.count("WNDU")) << "a suspended stock has no rating";
  // Both kinds have to occur, or the filter checks that follow would prove nothing.
  EXPECT_GT(bullish, 0u);
  EXPECT_LT(bullish, rows.size());
  EXPECT_EQ(get("/analytics/trend-meter/?trend=bullish&s=500").data().size(), bullish);
  EXPECT_EQ(get("/analytics/trend-meter/?trend=bearish&s=500").data().size(), rows.size() - bullish);
  for (const auto& r : get("/analytics/trend-meter/?trend=bearish&s=500").data()) EXPECT_FALSE(r["isBullish"].get<bool>());

  const auto first = get("/analytics/trend-meter/?p=0&s=10").data();
  // Pages count from 0, so page 1 of size 10 starts at row 10 of the full list.
  const auto second = get("/analytics/trend-meter/?p=1&s=10").data();
  ASSERT_EQ(first.size(), 10u);
  EXPECT_EQ(first[0]["code"], rows[0]["code"]);
  EXPECT_EQ(second[0]["code"], rows[10]["code"]);

  const auto byCode = get("/analytics/trend-meter/?q=antm").data();
  ASSERT_EQ(byCode.size(), 1u);
  EXPECT_EQ(byCode[0]["name"], "PT Antara Tambang Mulia Tbk");
  EXPECT_EQ(get("/analytics/trend-meter/?q=bank").data().size(), 4u) << "by name too";
  std::size_t withIdea = 0;
  // tradingIdea is optional: some rows must have it and some must lack it, so a client has to cope
  // with both.
  for (const auto& r : rows) withIdea += r.contains("tradingIdea") ? 1 : 0;
  EXPECT_GT(withIdea, 0u);
  EXPECT_LT(withIdea, rows.size());
}

TEST_F(InsightsApi, MiddayActivityPairsTheRankingsAndAddsUp) {
  const auto a = get("/analytics/foreign/midday-activity?p=0&s=50");
  ASSERT_EQ(a.status, 200u) << a.body;
  const auto& rows = a.data()["stocks"];
  const auto& summary = a.data()["summary"];
  ASSERT_GT(rows.size(), 5u);
  EXPECT_EQ(summary["lastUpdate"], "2026-12-16T12:00:00+07:00") << "the first session is over";
  double buyNet = 0, sellNet = 0;
  // Larger than any real amount, so the first row passes. Each ranking keeps its own last value
  // because a row holds one place of both, and either side may be absent.
  double lastBuy = 1e300, lastSell = 1e300;
  for (const auto& r : rows) {
    if (r.contains("buy")) {
      const double v = r["buy"]["nval"].get<double>();
      EXPECT_GT(v, 0);
      EXPECT_LE(v, lastBuy) << "largest net buying first";
      // The net volume is bought minus sold, so 70 bought and 30 sold give 40.
      EXPECT_EQ(r["buy"]["nvol"], r["buy"]["bvol"].get<std::int64_t>() - r["buy"]["svol"].get<std::int64_t>());
      lastBuy = v;
      buyNet += v;
    }
    if (r.contains("sell")) {
      const double v = r["sell"]["nval"].get<double>();
      // Net selling is given without a minus sign, which is why sellNet is subtracted when the
      // sums are compared below.
      EXPECT_GT(v, 0) << "the net selling as an amount";
      EXPECT_LE(v, lastSell);
      lastSell = v;
      sellNet += v;
    }
  }
  const double net = summary["foreignBuyVal"].get<double>() - summary["foreignSellVal"].get<double>();
  // Holds only if the page of 50 contains the whole ranking. The slack is two per row, as a row
  // may add a figure on each side: 10 rows allow a difference of 20.
  EXPECT_NEAR(buyNet - sellNet, net, static_cast<double>(rows.size()) * 2);

  // Page 1 of size 3 begins at row 3; a page far beyond the end gives an empty list.
  const auto page = get("/analytics/foreign/midday-activity?p=1&s=3").data()["stocks"];
  ASSERT_EQ(page.size(), 3u);
  EXPECT_EQ(page[0], rows[3]);
  EXPECT_TRUE(get("/analytics/foreign/midday-activity?p=40&s=50").data()["stocks"].empty());
}

TEST_F(InsightsApi, BondSiteTakesItsTokenOnceAndOnlyFramedByOurPages) {
  // The token for the bond site is issued to a logged-in account and then exchanged there for a
  // session, without the access token.
  const auto bond = sim.call("POST", "/api/identity/bond/token", std::nullopt, access);
  ASSERT_EQ(bond.status, 200u) << bond.body;
  const auto url = bond.data()["url"].get<std::string>();
  ASSERT_EQ(url, sim.baseUrl() + "/bond-site");
  const auto page = sim.call("GET", "/bond-site?exchange=x&theme=dark&desktop=true");
  EXPECT_EQ(page.status, 200u);
  // Browsers let only the origins listed in frame-ancestors embed the page: its own and the one of
  // the app.
  EXPECT_NE(page.header("content-security-policy").find("frame-ancestors 'self' app://localhost"), std::string::npos);
  EXPECT_EQ(sim.call("GET", "/bond-site/bond.js").status, 200u);

  // Kept in a variable so that the second post repeats the very same token, which the first has
  // already used up.
  const Json body{{"token", bond.data()["token"]}};
  const auto first = sim.call("POST", "/bond-site/session", body);
  ASSERT_EQ(first.status, 200u) << first.body;
  EXPECT_EQ(first.data()["name"], "Budi Santoso");
  EXPECT_EQ(sim.call("POST", "/bond-site/session", body).status, 403u) << "one-time token";
  // A missing token is refused with the same status as a used one.
  EXPECT_EQ(sim.call("POST", "/bond-site/session", Json::object()).status, 403u);
}

}  // namespace
