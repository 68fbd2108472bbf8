// The trade-book paths over HTTP, against the quotes of the same sim.
#include <gtest/gtest.h>

#include "sim_harness.hpp"

namespace {

using simtest::Json;
using simtest::SimHarness;

// Each test gets a fresh sim and a signed-in user, so nothing one test does can reach another.
class TradeBook : public ::testing::Test {
protected:
  SimHarness sim;
  // Members are initialised in declaration order, and this one calls the sim, so it has to stay
  // below it.
  std::string access = sim.accessToken("budi", "Budi@2025");

  simtest::Answer get(const std::string& path) { return sim.call("GET", "/api" + path, std::nullopt, access); }

  // Follows the cursor the way the client does (the last item held, answered again) and merges by time.
  std::vector<Json> pages(const std::string& path, int& calls) {
    std::vector<Json> items;
    std::string cursor;
    calls = 0;
    for (;;) {
      const auto a = get(path + (cursor.empty() ? "" : "?cursor=" + cursor));
      EXPECT_EQ(a.status, 200u) << a.body;
      ++calls;
      // The minute and chart paths answer in different shapes: some give a bare array, others an
      // object that holds the rows under "items" beside the totals.
      const Json& got = a.data().is_array() ? a.data() : a.data()["items"];
      if (got.empty()) break;
      EXPECT_TRUE(cursor.empty() || got[0]["time"] == cursor) << "the page starts at the cursor";
      std::size_t fresh = 0;
      for (const auto& item : got) {
        // The cursor's item comes back at the head of the next page, possibly with newer numbers,
        // so it replaces the held copy. If 10:29 is held and the page brings 10:29 and 10:30, the
        // first overwrites, the second is appended and `fresh` is 1.
        if (!items.empty() && items.back()["time"] == item["time"]) {
          items.back() = item;
        } else {
          // Times are zero-padded, so comparing them as text orders them as times. Strictly rising
          // times also rule out duplicates and gaps in order between pages.
          EXPECT_TRUE(items.empty() || items.back()["time"].get<std::string>() < item["time"].get<std::string>());
          items.push_back(item);
          ++fresh;
        }
      }
      cursor = items.back()["time"];
      // A page that brings only the held item means the end is reached. The cap on calls stops the
      // loop should the cursor never settle.
      if (fresh == 0 || calls > 20) break;
    }
    return items;
  }
};

TEST_F(TradeBook, TimeAndChartPageByCursorAndAddUpToTheDay) {
  // The order-book summary comes from another path and serves as the independent figure for the
  // day's volume.
  const Json summary = get("/catalog/company/BKNU/order-book").data()["summary"];
  int calls = 0;
  const auto rows = pages("/trade-book/trade-book/BKNU/time", calls);
  EXPECT_GT(rows.size(), 300u);
  // The closing call, which brings nothing new, counts too. With pages of 240, a day of 330
  // minutes takes three calls: 240 rows, then the held one plus 90, then the held one alone.
  EXPECT_LE(calls, 4) << "a day arrives within a few polls";
  const Json book = get("/trade-book/trade-book/BKNU/time").data();
  std::int64_t bid = 0, offer = 0;
  for (const auto& r : rows) {
    bid += r["bid"].get<std::int64_t>();
    offer += r["offer"].get<std::int64_t>();
    EXPECT_EQ(r["time"].get<std::string>().size(), 5u);
    EXPECT_TRUE(r["bidF"].is_string() && r["offerF"].is_string());
  }
  EXPECT_EQ(bid, book["totalBid"].get<std::int64_t>());
  EXPECT_EQ(offer, book["totalOffer"].get<std::int64_t>());
  EXPECT_GT(book["prePostLot"].get<std::int64_t>(), 0);
  // Auction lots appear in no minute row, so the rows alone fall short of the day's volume by
  // exactly this figure.
  EXPECT_EQ(bid + offer + book["prePostLot"].get<std::int64_t>(), summary["vol"].get<std::int64_t>());

  // The chart: the same minutes, lots summed from the open.
  const auto points = pages("/trade-book/trade-book/BKNU/chart", calls);
  // Equal sizes are asserted first because the lines below index and take the last element. Rows
  // of 10 and 5 lots become points of 10 and 15, so the last point equals the total and the first
  // equals the first row.
  ASSERT_EQ(points.size(), rows.size());
  EXPECT_EQ(points.back()["bid"], book["totalBid"]);
  EXPECT_EQ(points.back()["offer"], book["totalOffer"]);
  EXPECT_EQ(points[0]["bid"], rows[0]["bid"]);

  // Display texts group thousands; a bad cursor is refused.
  for (const auto& r : rows)
    if (r["bid"].get<std::int64_t>() >= 1000) {
      EXPECT_NE(r["bidF"].get<std::string>().find(','), std::string::npos) << r.dump();
      break;
    }
  // The first cursor breaks the two-digit form; the next has the right form but an hour that
  // doesn't exist.
  EXPECT_EQ(get("/trade-book/trade-book/BKNU/time?cursor=10:5").status, 400u);
  EXPECT_EQ(get("/trade-book/trade-book/BKNU/time?cursor=25:00").status, 400u);
}

TEST_F(TradeBook, PriceRowsAddUpToTheirTotals) {
  const Json summary = get("/catalog/company/ARSA/order-book").data()["summary"];
  // The code is in lower case here and upper case above, so the path must accept both for the sums
  // to agree.
  const Json b = get("/trade-book/trade-book/arsa/price").data();
  ASSERT_FALSE(b["items"].empty());
  // `sums`, `fields` and `totals` run in parallel by index, with lots at even positions and
  // frequencies at odd ones. Reordering one means reordering the others and the volume check at
  // the end.
  std::int64_t sums[6] = {};
  const char* fields[6] = {"bidLot", "bidFreq", "offerLot", "offerFreq", "prePostLot", "prePostFreq"};
  // Starting at the largest value lets the first row pass. The strict comparison then also rejects
  // two rows for the same price.
  std::int64_t previous = INT64_MAX;
  for (const auto& r : b["items"]) {
    for (int i = 0; i < 6; ++i) sums[i] += r[fields[i]].get<std::int64_t>();
    EXPECT_LT(r["price"].get<std::int64_t>(), previous) << "highest price first";
    previous = r["price"].get<std::int64_t>();
  }
  const char* totals[6] = {"totalBidLot", "totalBidFreq", "totalOfferLot", "totalOfferFreq", "prePostLot", "prePostFreq"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(sums[i], b[totals[i]].get<std::int64_t>()) << totals[i];
  EXPECT_EQ(sums[0] + sums[2] + sums[4], summary["vol"].get<std::int64_t>());
  // Rows fall in price, so the first one is the day's high.
  EXPECT_EQ(summary["high"], b["items"][0]["price"]);
}

TEST_F(TradeBook, PriceLinesOfStocksAndIndices) {
  int calls = 0;
  const auto stock = pages("/trade-book/chart/BKNU/price", calls);
  ASSERT_GT(stock.size(), 300u);
  const Json price = get("/catalog/company/BKNU/price").data();
  EXPECT_EQ(stock.back()["price"], price["current"]);
  EXPECT_EQ(stock.front()["price"], price["open"]);
  // "ihsg" is the composite, answered in index points as the client draws them.
  const auto ihsg = pages("/trade-book/chart/ihsg/price", calls);
  ASSERT_GT(ihsg.size(), 300u);
  const Json index = get("/catalog/company/IHSG/price").data();
  // Index quotes are kept in ten-thousandths of a point: 72000000 stands for 7200 points. Stock
  // prices need no scaling.
  EXPECT_DOUBLE_EQ(ihsg.back()["price"].get<double>(), index["current"].get<double>() / 10000.0);
  EXPECT_GT(ihsg.back()["price"].get<double>(), 1000.0);
  // The two bounds catch a wrong scale: a raw value would exceed the upper one, and a value
  // divided twice would drop below the lower one.
  EXPECT_LT(ihsg.back()["price"].get<double>(), 100000.0);
}

TEST_F(TradeBook, UnknownOrUntradedCodesAnswer404AndABearerIsNeeded) {
  // Untraded, unknown and index codes on stock paths must all give the same status, each with a
  // message the client can show.
  for (const char* path : {"/trade-book/trade-book/WNDU/time", "/trade-book/trade-book/WNDU/chart",
                           "/trade-book/trade-book/WNDU/price", "/trade-book/chart/WNDU/price",
                           "/trade-book/trade-book/ZZZZ/time", "/trade-book/trade-book/ZZZZ/price",
                           "/trade-book/chart/ZZZZ/price", "/trade-book/trade-book/IHSG/time"}) {
    const auto a = get(path);
    EXPECT_EQ(a.status, 404u) << path;
    EXPECT_FALSE(a.message().empty()) << path;
  }
  // These codes do have data, so the refusal can only come from the missing token.
  EXPECT_EQ(sim.call("GET", "/api/trade-book/trade-book/BKNU/time").status, 401u);
  EXPECT_EQ(sim.call("GET", "/api/trade-book/chart/ihsg/price").status, 401u);
}

// Late in the second session one answer holds the price line from the open up to sim's clock, for a stock
// and for an index; from a cursor, that minute and every one after it.
TEST(TradeBookAfternoon, OneAnswerHoldsTheWholeLineUpToTheClock) {
  // This test needs its own start time, so it builds the harness itself instead of using the
  // fixture.
  sim::SimOptions o;
  o.startTime = sim::parseWallTime("2026-12-16T15:00:00+07:00");
  SimHarness sim(o);
  const auto access = sim.accessToken("budi", "Budi@2025");
  const auto get = [&](const std::string& path) { return sim.call("GET", "/api" + path, std::nullopt, access); };
  for (const std::string code : {"BKNU", "ihsg"}) {
    const auto day = get("/trade-book/chart/" + code + "/price");
    ASSERT_EQ(day.status, 200u) << code;
    const Json line = day.data();
    // Both sessions so far: 09:00 to 12:00 and 13:30 to 15:00, past the 240 items of a paged answer.
    ASSERT_GE(line.size(), 270u) << code;
    // The clock stands at 15:00, a minute that hasn't traded yet, so 14:59 is the last one.
    EXPECT_EQ(line.back()["time"], "14:59") << code;
    const Json price = get("/catalog/company/" + code + "/price").data();
    const double scale = code == "ihsg" ? 10000.0 : 1.0;
    EXPECT_DOUBLE_EQ(line.front()["price"].get<double>(), price["open"].get<double>() / scale) << code;
    EXPECT_DOUBLE_EQ(line.back()["price"].get<double>(), price["current"].get<double>() / scale) << code;

    // The cursor's item is included in the answer, so starting 200 from the end returns 200 items.
    // With 270 items that is index 70. The size check above keeps the unsigned subtraction from
    // wrapping.
    const std::string from = line[line.size() - 200]["time"];
    const Json rest = get("/trade-book/chart/" + code + "/price?cursor=" + from).data();
    ASSERT_EQ(rest.size(), 200u) << code;
    EXPECT_EQ(rest.front()["time"], from) << code;
    EXPECT_EQ(rest.back(), line.back()) << code;
  }
}

TEST(TradeBookMorning, BeforeTheOpenNothingHasTraded) {
  sim::SimOptions o;
  // At 08:30 both codes exist but have no trades, so the 404 reflects the empty day and not an
  // unknown code.
  o.startTime = sim::parseWallTime("2026-12-16T08:30:00+07:00");
  SimHarness sim(o);
  const auto access = sim.accessToken("budi", "Budi@2025");
  for (const char* path : {"/api/trade-book/trade-book/BKNU/time", "/api/trade-book/chart/ihsg/price"})
    EXPECT_EQ(sim.call("GET", path, std::nullopt, access).status, 404u) << path;
}

}  // namespace
