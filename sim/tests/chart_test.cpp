// Daily candles, the chart data API, the chart page stand-in and its control.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "chart/chart_api.hpp"
#include "market/daily_history.hpp"
#include "market/ticks.hpp"
#include "sim_harness.hpp"

namespace {

using namespace std::chrono;
using sim::market::DailyCandle;
using sim::market::DailyHistory;
using simtest::Json;
using simtest::SimHarness;

// A Wednesday, so the day before is also a trading day and three days later is a Saturday. The
// expected dates below are counted from it.
constexpr sys_days kWednesday = sys_days{year{2026} / December / 16};

// Checks one candle by itself. Low and high must enclose open and close, and some volume must have
// traded. Index candles stop there, because the index level isn't a price and owes nothing to tick
// sizes or a lowest price. The text in what names the code and day when a check fails.
void expectCandle(const DailyCandle& c, bool index, std::int64_t floorPrice, const std::string& what) {
  EXPECT_LE(c.low, std::min(c.open, c.close)) << what;
  EXPECT_GE(c.high, std::max(c.open, c.close)) << what;
  EXPECT_GT(c.volume, 0) << what;
  if (index) return;
  for (auto v : {c.open, c.high, c.low, c.close}) {
    EXPECT_TRUE(sim::market::onTick(v)) << what << " " << v;
    EXPECT_GE(v, floorPrice) << what;
  }
}

// Runs over cheap, ordinary and expensive stocks plus the index. ACCL has a floor of 1 instead of
// 50, so its previous close of 3 is a legal price there and would be too low for the others.
TEST(DailyHistory, MoreThanAYearOfWeekdaysEndingYesterdayAtThePreviousClose) {
  const DailyHistory history(42);
  for (const auto& [code, prev, index, floorPrice] : std::vector<std::tuple<std::string, std::int64_t, bool, std::int64_t>>{
           {"LOWP", 51, false, 50}, {"ACCL", 3, false, 1}, {"MIDP", 1985, false, 50}, {"HIGH", 24150, false, 50},
           {"IHSG", 71234567, true, 1}}) {
    // The day passed in is today, which the past leaves out: the last candle is Tuesday the 15th,
    // and its close must equal prev so that today's quote continues from it without a gap.
    const auto past = history.past(code, prev, index, floorPrice, kWednesday);
    ASSERT_EQ(past.size(), static_cast<std::size_t>(DailyHistory::kPastDays)) << code;
    EXPECT_EQ(past.back().day, kWednesday - days{1}) << code;
    EXPECT_EQ(past.back().close, prev) << code;
    // Any range within the last 365 calendar days is covered, with a few weeks to spare.
    EXPECT_LE(past.front().day, kWednesday - days{380}) << code;
    // Together with the check above, this keeps the oldest day 380 to 399 calendar days back. At
    // five weekdays in seven that is roughly 271 to 285 candles, so a change to kPastDays outside
    // that range fails here.
    EXPECT_GT(past.front().day, kWednesday - days{400}) << code;
    for (std::size_t i = 0; i < past.size(); ++i) {
      EXPECT_TRUE(sim::market::isWeekday(past[i].day)) << code << " " << sim::market::isoDate(past[i].day);
      // Strictly ascending days rule out duplicates as well as disorder. The first candle has no
      // predecessor to compare with.
      if (i) {
        EXPECT_LT(past[i - 1].day, past[i].day) << code;
      }
      expectCandle(past[i], index, floorPrice, code + " " + sim::market::isoDate(past[i].day));
    }
  }
}

// Guards the exact output of the generator. The figures hold for seed 42 together with these
// codes, previous closes, floors and this Wednesday. A change in how random numbers are drawn can
// shift them even when every candle remains plausible.
TEST(DailyHistory, TheOlderPastLeavesTheRecentDaysAsTheyWere) {
  // Candles the sandbox has always shown for seed 42 (their prices are what other tests and demos saw).
  struct Pinned {
    const char* code;
    std::int64_t prev;
    bool index;
    std::int64_t floorPrice;
    const char* date;
    std::int64_t open, high, low, close, volume;
  };
  const std::vector<Pinned> pinned = {
      {"MIDP", 1985, false, 50, "2026-01-01", 2920, 2960, 2840, 2850, 4926},
      {"MIDP", 1985, false, 50, "2026-05-20", 2360, 2400, 2340, 2390, 5706},
      {"MIDP", 1985, false, 50, "2026-10-07", 2330, 2410, 2300, 2380, 6943},
      {"MIDP", 1985, false, 50, "2026-12-14", 1975, 2020, 1950, 2000, 4538},
      {"IHSG", 71234567, true, 1, "2026-01-01", 63967471, 64185744, 63513902, 63553407, 3240268},
      {"IHSG", 71234567, true, 1, "2026-10-07", 69099806, 69333500, 68382390, 68617609, 2941284},
      {"IHSG", 71234567, true, 1, "2026-12-14", 72076622, 72442086, 71421163, 71441142, 4674935},
  };
  const DailyHistory history(42);
  for (const auto& p : pinned) {
    const auto past = history.past(p.code, p.prev, p.index, p.floorPrice, kWednesday);
    // Looks the day up by date and not by position, so lengthening the past doesn't disturb the
    // pinned values. A missing day ends the test before the iterator is read.
    const auto it = std::find_if(past.begin(), past.end(), [&](const DailyCandle& c) { return sim::market::isoDate(c.day) == p.date; });
    ASSERT_NE(it, past.end()) << p.code << " " << p.date;
    // Comparing the five figures as one vector makes a failure print the whole candle on both
    // sides.
    EXPECT_EQ(std::vector<std::int64_t>({it->open, it->high, it->low, it->close, it->volume}),
              std::vector<std::int64_t>({p.open, p.high, p.low, p.close, p.volume}))
        << p.code << " " << p.date;
  }
}

TEST(DailyHistory, ALongerPastKeepsEveryCandleOfTheShorterOne) {
  const DailyHistory history(42);
  for (const auto& [code, prev, index] : std::vector<std::tuple<std::string, std::int64_t, bool>>{
           {"MIDP", 1985, false}, {"IHSG", 71234567, true}}) {
    const auto shorter = history.past(code, prev, index, 50, kWednesday);
    // The last argument replaces the default length of the past, here with 1600 weekdays ending on
    // the same Tuesday.
    const auto longer = history.past(code, prev, index, 50, kWednesday, 1600);
    ASSERT_EQ(longer.size(), 1600u);
    // Both pasts end on the same day, so they are lined up at their newest end. If the shorter one
    // had 280 candles, skip would be 1320 and shorter[1] would meet longer[1321].
    const std::size_t skip = longer.size() - shorter.size();
    // The shorter past's oldest day opens without a day before it; every later one is the same.
    for (std::size_t i = 1; i < shorter.size(); ++i) {
      const auto& a = shorter[i];
      const auto& b = longer[skip + i];
      ASSERT_EQ(std::vector<std::int64_t>({a.open, a.high, a.low, a.close, a.volume}),
                std::vector<std::int64_t>({b.open, b.high, b.low, b.close, b.volume}))
          << code << " " << sim::market::isoDate(a.day);
    }
    // The added older candles have nothing to be compared with, so they get at least the general
    // checks on shape, tick and floor.
    for (const auto& c : longer) expectCandle(c, index, 50, code + " " + sim::market::isoDate(c.day));
  }
}

TEST(DailyHistory, RepeatsForTheSameSeedAndDiffersForAnother) {
  const auto a = DailyHistory(7).past("BKNU", 1500, false, 50, kWednesday);
  const auto b = DailyHistory(7).past("BKNU", 1500, false, 50, kWednesday);
  const auto c = DailyHistory(8).past("BKNU", 1500, false, 50, kWednesday);
  std::size_t same = 0, differ = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The combined condition is a bool, so each day adds 0 or 1. The count reaches a.size() only
    // if close, open and volume agree on every day.
    same += a[i].close == b[i].close && a[i].open == b[i].open && a[i].volume == b[i].volume;
    differ += a[i].close != c[i].close;
  }
  EXPECT_EQ(same, a.size());
  // Not every close can differ: the last one is 1500 for both seeds by definition, and two walks
  // may meet by chance. More than half is enough to show that the seed matters.
  EXPECT_GT(differ, a.size() / 2);
}

TEST(DailyHistory, TodayComesFromTheQuoteOnWeekdaysOnly) {
  sim::market::Quote q;
  q.code = "BKNU";
  q.prev = 1500;
  q.open = 1510;
  q.high = 1540;
  q.low = 1495;
  q.current = 1530;
  q.vol = 1234;
  const DailyHistory history(1);
  // On a weekday, candles() appends one candle built from the quote to the generated past, hence
  // kPastDays + 1 entries. Its close is the current price, 1530, and its volume is vol.
  const auto all = history.candles(q, 50, kWednesday);
  ASSERT_EQ(all.size(), static_cast<std::size_t>(DailyHistory::kPastDays) + 1);
  const auto& today = all.back();
  EXPECT_EQ(today.day, kWednesday);
  EXPECT_EQ(std::tie(today.open, today.high, today.low, today.close, today.volume),
            std::make_tuple(std::int64_t{1510}, std::int64_t{1540}, std::int64_t{1495}, std::int64_t{1530}, std::int64_t{1234}));
  // The candle before today closes at the quote's prev.
  EXPECT_EQ(all[all.size() - 2].close, 1500);

  // Saturday 19 December has no trading, so the quote is ignored and the list ends with Friday.
  // Without that rule a weekend would show an extra candle.
  const sys_days saturday = kWednesday + days{3};
  const auto weekend = history.candles(q, 50, saturday);
  ASSERT_EQ(weekend.size(), static_cast<std::size_t>(DailyHistory::kPastDays));
  EXPECT_EQ(sim::market::isoDate(weekend.back().day), "2026-12-18");  // the Friday before
}

// Jakarta is seven hours ahead of UTC. 23:30 at +07:00 stays on the 16th, while 17:30 UTC is
// already 00:30 on the 17th there. The pair catches code that takes the date from the UTC time or
// from the text.
TEST(DailyHistory, JakartaDateOfAWallTime) {
  EXPECT_EQ(sim::market::isoDate(sim::market::jakartaDay(*sim::parseWallTime("2026-12-16T23:30:00+07:00"))), "2026-12-16");
  EXPECT_EQ(sim::market::isoDate(sim::market::jakartaDay(*sim::parseWallTime("2026-12-16T17:30:00Z"))), "2026-12-17");
}

class ChartApi : public ::testing::Test {
protected:
  SimHarness sim;
  // Signing in needs the running harness, so this member must stay declared after sim: members are
  // initialised in the order of their declaration.
  std::string access = sim.accessToken("budi", "Budi@2025");
  // The token is a parameter so that a test can also send none or a wrong one.
  simtest::Answer history(const std::string& query, const std::string& bearer) {
    return sim.call("GET", "/api/chart/history?" + query, std::nullopt, bearer);
  }
  // Reads the settings the page hands to its script. They are JSON inside a script element, cut
  // out from the end of the opening tag to the next closing tag. The page is requested without a
  // token.
  Json pageConfig() {
    const auto page = sim.call("GET", "/chart?symbol=IDX%3ABKNU");
    const auto start = page.body.find("id=\"chart-config\">");
    const auto from = page.body.find('>', start) + 1;
    return Json::parse(page.body.substr(from, page.body.find("</script>", from) - from));
  }
};

TEST_F(ChartApi, DailyCandlesWithTheAccessToken) {
  EXPECT_EQ(history("symbol=IDX:BKNU&resolution=D", "").status, 401u);
  EXPECT_EQ(history("symbol=IDX:BKNU&resolution=D", "not-a-token").status, 401u);

  const auto price = sim.call("GET", "/api/catalog/company/BKNU/price", std::nullopt, access).data();
  // An escaped colon and a lower-case code must still find the stock, and the answer names it in
  // its normal form.
  const auto a = history("symbol=IDX%3Abknu&resolution=D", access);
  ASSERT_EQ(a.status, 200u) << a.body;
  EXPECT_EQ(a.data()["symbol"], "IDX:BKNU");
  const auto& candles = a.data()["candles"];
  ASSERT_EQ(candles.size(), static_cast<std::size_t>(DailyHistory::kPastDays) + 1);  // the harness starts on a Wednesday
  EXPECT_EQ(candles[candles.size() - 2]["close"], price["prev"]);
  EXPECT_EQ(candles.back()["close"], price["current"]);
  EXPECT_EQ(candles.back()["date"], "2026-12-16");
  for (const char* k : {"time", "open", "high", "low", "close", "volume"}) EXPECT_TRUE(candles[0][k].is_number()) << k;
  // Without a resolution the answer is the daily one.
  EXPECT_EQ(history("symbol=IDX:BKNU", access).data()["candles"], candles);

  // Both ends of the window are inclusive. From the fifth candle from the end to the second from
  // the end makes four, with today left out. The symbol is also sent without its exchange prefix
  // here.
  const std::int64_t from = candles[candles.size() - 5]["time"];
  const std::int64_t to = candles[candles.size() - 2]["time"];
  const auto window = history("symbol=BKNU&resolution=D&from=" + std::to_string(from) + "&to=" + std::to_string(to), access);
  EXPECT_EQ(window.data()["candles"].size(), 4u);
}

TEST_F(ChartApi, TheCompositeIndexInItsOwnUnit) {
  const auto a = history("symbol=IDX:COMPOSITE&resolution=D", access);
  ASSERT_EQ(a.status, 200u) << a.body;
  EXPECT_TRUE(a.data()["index"].get<bool>());
  const double prev = sim.call("GET", "/api/catalog/company/IHSG/price", std::nullopt, access).data()["prev"].get<double>();
  const auto& candles = a.data()["candles"];
  // The price endpoint gives the index in ten-thousandths of a point and the chart in points:
  // 71234567 there would be 7123.4567 here.
  EXPECT_DOUBLE_EQ(candles[candles.size() - 2]["close"].get<double>() * 10000, prev);
}

// An unknown stock is 404, while a missing symbol, an unsupported resolution or an unreadable time
// is 400. The value 12x must fail although it starts with digits, so the whole text has to be a
// number.
TEST_F(ChartApi, RefusesWhatItCannotAnswer) {
  struct Case {
    const char* query;
    unsigned status;
  } cases[] = {{"symbol=IDX:NOPE&resolution=D", 404}, {"resolution=D", 400}, {"symbol=IDX:BKNU&resolution=60", 400},
               {"symbol=IDX:BKNU&from=yesterday", 400}, {"symbol=IDX:BKNU&to=12x", 400}};
  for (const auto& c : cases) {
    const auto a = history(c.query, access);
    EXPECT_EQ(a.status, c.status) << c.query;
    EXPECT_TRUE(a.json.contains("message")) << c.query;
  }
}

TEST_F(ChartApi, ThePageMayBeFramedOnlyByTheUiAndNamesItsParents) {
  const auto page = sim.call("GET", "/chart?symbol=IDX%3ABKNU&theme=dark");
  ASSERT_EQ(page.status, 200u);
  EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
  const std::string csp = page.header("content-security-policy");
  EXPECT_NE(csp.find("frame-ancestors 'self' app://localhost"), std::string::npos) << csp;
  EXPECT_NE(csp.find("connect-src 'self'"), std::string::npos) << csp;
  // The page gets the same two origins to talk to: the app's own and the simulator's base address.
  EXPECT_EQ(pageConfig(), (Json{{"parentOrigins", {"app://localhost", sim.baseUrl()}}, {"fail", false}}));
  const auto script = sim.call("GET", "/chart/chart.js");
  EXPECT_EQ(script.status, 200u);
  EXPECT_EQ(script.header("content-type"), "text/javascript; charset=utf-8");
  EXPECT_NE(script.body.find("postMessage"), std::string::npos);
}

TEST_F(ChartApi, TheControlMakesThePageReportAnError) {
  // A value of the wrong type and a missing one are both refused before the switch is set.
  EXPECT_EQ(sim.control("/chart-page", Json{{"fail", "yes"}}).status, 400u);
  EXPECT_EQ(sim.control("/chart-page", Json::object()).status, 400u);
  ASSERT_EQ(sim.control("/chart-page", Json{{"fail", true}}).status, 200u);
  EXPECT_EQ(pageConfig()["fail"], true);
  EXPECT_EQ(sim.call("GET", "/__sim/chart-page").data()["fail"], true);
  // A reset must also clear the switch, or the page would keep failing in whatever runs next.
  ASSERT_EQ(sim.control("/reset", Json::object()).status, 200u);
  EXPECT_EQ(pageConfig()["fail"], false);
}

// The exchange prefix is optional, letters become upper case, and COMPOSITE is the chart's name
// for the index that the market data calls IHSG.
TEST(ChartSymbols, CodesFromTheChartPagesSymbols) {
  EXPECT_EQ(sim::chart::ChartArea::codeOfSymbol("IDX:bbca"), "BBCA");
  EXPECT_EQ(sim::chart::ChartArea::codeOfSymbol("tlkm"), "TLKM");
  EXPECT_EQ(sim::chart::ChartArea::codeOfSymbol("IDX:COMPOSITE"), "IHSG");
}

}  // namespace
