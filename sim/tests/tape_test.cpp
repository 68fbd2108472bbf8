// The day's tape: what the matching printed, in aggregate, against the quotes it moved.
#include <gtest/gtest.h>

#include "core/clock.hpp"
#include "market/market.hpp"

namespace {

using namespace sim::market;

// The text carries its own UTC offset, so a test names a Jakarta wall time and gets the same
// moment on whatever machine runs it.
sim::Clock jakartaAt(const char* text) { return sim::Clock(sim::parseWallTime(text)); }

// Every stock's tape adds up to its quote: lots, trades, value, open, high and low.
void expectTapeMatchesQuotes(const Market& m) {
  // The same day is split two ways, by minute and by price, and each split has to add up to the
  // same quote on its own. A trade recorded in only one of them therefore shows up here as a
  // mismatch.
  for (const auto& code : m.stockCodes()) {
    const Quote& q = *m.quote(code);
    const StockTape* t = m.tape().stock(code);
    // A stock gets a tape only once it has traded, so null is a normal answer that has to go with
    // an untouched quote. The `continue` also keeps the code below from dereferencing it.
    if (!t) {
      EXPECT_EQ(q.vol, 0) << code;
      EXPECT_EQ(q.open, 0) << code;
      continue;
    }
    std::int64_t minuteLots = 0, minuteFreq = 0;
    for (const auto& [minute, row] : t->minutes) {
      minuteLots += row.buyLot + row.sellLot;
      minuteFreq += row.buyFreq + row.sellFreq;
    }
    // Minute rows hold buys and sells only, so auction lots are added from the stock's total.
    // Price rows have auction columns of their own and need no such addition.
    EXPECT_EQ(minuteLots + t->prePostLot, q.vol) << code;
    EXPECT_EQ(minuteFreq + t->prePostFreq, q.freq) << code;
    PriceTape sum;
    double value = 0;
    std::int64_t high = 0, low = 0;
    for (const auto& [price, row] : t->prices) {
      sum.buyLot += row.buyLot, sum.buyFreq += row.buyFreq, sum.sellLot += row.sellLot;
      sum.sellFreq += row.sellFreq, sum.prePostLot += row.prePostLot, sum.prePostFreq += row.prePostFreq;
      // Casting the price first makes the whole product floating point, so large values can't
      // overflow an integer. The comparison below allows a few units of rounding, because the
      // quote may have added its value up in another order.
      value += static_cast<double>(price) * kLotShares * static_cast<double>(row.buyLot + row.sellLot + row.prePostLot);
      high = std::max(high, price);
      // Zero means no price seen yet. With prices 490 and 500, low goes 0, 490, 490; a plain
      // minimum would stay at 0.
      low = low ? std::min(low, price) : price;
    }
    EXPECT_EQ(sum.buyLot, t->buyLot) << code;
    EXPECT_EQ(sum.sellLot, t->sellLot) << code;
    EXPECT_EQ(sum.buyFreq, t->buyFreq) << code;
    EXPECT_EQ(sum.sellFreq, t->sellFreq) << code;
    EXPECT_EQ(sum.prePostLot, t->prePostLot) << code;
    EXPECT_EQ(sum.prePostFreq, t->prePostFreq) << code;
    EXPECT_DOUBLE_EQ(value, q.val) << code;
    EXPECT_EQ(high, q.high) << code;
    EXPECT_EQ(low, q.low) << code;
    // Minutes are sorted, so the last row holds the latest trade, whose price must be the current
    // one.
    EXPECT_EQ(t->minutes.rbegin()->second.last, q.current) << code;
  }
}

TEST(Tape, AnEveningStartHoldsTheWholeDayAndAgreesWithTheQuotes) {
  // The evening start lies after the close, so constructing the market has to fill the whole day
  // by itself; no step is taken here.
  auto clock = jakartaAt("2026-12-16T19:30:00+07:00");
  Market m(clock, 42);
  EXPECT_EQ(m.status(), Status::Closed);
  expectTapeMatchesQuotes(m);
  int auctioned = 0;
  for (const auto& code : m.stockCodes()) {
    const StockTape* t = m.tape().stock(code);
    // Suspended stocks never trade; rights and warrants trade only against the users' own orders.
    if (m.listing(code)->suspend || m.listing(code)->derivative) {
      EXPECT_EQ(t, nullptr) << code;
      continue;
    }
    ASSERT_NE(t, nullptr) << code;
    // Continuous trading only in the sessions; the auction prints at the opening and closing matches.
    EXPECT_GE(t->minutes.begin()->first, 8 * 60 + 58) << code;
    // Keys count minutes from midnight: 538 is 08:58 and 960 is 16:00, both allowed. As the rows
    // are sorted, checking the first and the last bounds them all.
    EXPECT_LE(t->minutes.rbegin()->first, 16 * 60) << code;
    EXPECT_GT(t->buyFreq + t->sellFreq, 1000) << code;
    auctioned += t->prePostFreq > 0 ? 1 : 0;
  }
  // An auction need not print for every stock, so this is counted across the market.
  EXPECT_GT(auctioned, 20);
  const auto* ihsg = m.tape().index("IHSG");
  ASSERT_NE(ihsg, nullptr);
  EXPECT_GT(ihsg->size(), 300u);
  EXPECT_EQ(ihsg->rbegin()->second, m.quote("IHSG")->current);
  EXPECT_EQ(ihsg->begin()->second, m.quote("IHSG")->open);
}

TEST(Tape, TheReplayStopsAtTheClockAndRepeatsForASeed) {
  auto morning = jakartaAt("2026-12-16T10:30:00+07:00");
  // Both markets share one clock and one seed, so any difference between them would come from
  // state outside these two inputs.
  Market a(morning, 9), b(morning, 9);
  for (const auto& code : a.stockCodes()) {
    EXPECT_EQ(a.quote(code)->vol, b.quote(code)->vol) << code;
    EXPECT_EQ(a.quote(code)->current, b.quote(code)->current) << code;
    if (const auto* t = a.tape().stock(code)) {
      // The bound is strict: 10:30 is minute 630, and the replay may fill rows up to 629, because
      // the clock's own minute has only begun.
      EXPECT_LT(t->minutes.rbegin()->first, 10 * 60 + 30) << code;
    }
  }
  expectTapeMatchesQuotes(a);
  // Before the pre-opening and on a weekend there is no day yet: nothing traded, nothing invented.
  for (const char* start : {"2026-12-16T08:00:00+07:00", "2026-12-19T13:00:00+07:00"}) {
    auto clock = jakartaAt(start);
    Market m(clock, 9);
    for (const auto& code : m.stockCodes()) {
      const Quote& q = *m.quote(code);
      EXPECT_EQ(m.tape().stock(code), nullptr) << start << " " << code;
      EXPECT_EQ(q.vol, 0) << start << " " << code;
      EXPECT_EQ(q.open, 0) << start << " " << code;
      // With no trade to set it, the current price rests on the previous close.
      EXPECT_EQ(q.current, q.prev) << start << " " << code;
    }
    EXPECT_EQ(m.tape().index("IHSG"), nullptr) << start;
  }
}

TEST(Tape, LiveTradesAndOrdersReachTheTapeAsTheyReachTheFrames) {
  auto clock = jakartaAt("2026-12-16T10:30:00+07:00");
  Market m(clock, 5);
  ASSERT_EQ(m.status(), Status::FirstSession);
  std::map<std::string, std::int64_t> framed;
  m.setEvents(MarketEvents{{}, {}, [&](const Trade& t) { framed[t.code] += t.lot; }, {}});
  std::map<std::string, std::int64_t> before;
  // Volumes already include the replayed morning, which ran before the handler was set, so only
  // the growth from here can match the framed lots.
  for (const auto& code : m.stockCodes()) before[code] = m.quote(code)->vol;
  for (int i = 0; i < 120; ++i) {
    m.step();
    clock.advance(1);
  }
  // Bidding at the top of the day's range lets the order reach offers at any permitted price, so
  // the user's own fills are part of the comparison below.
  const auto fills = m.take("BKNU", true, m.quote("BKNU")->limits.ara, 50);
  ASSERT_FALSE(fills.empty());
  for (const auto& code : m.stockCodes()) {
    // Indexing the map adds a zero for a code with no trade, so quiet stocks compare 0 with 0.
    EXPECT_EQ(m.quote(code)->vol - before[code], framed[code]) << code;
  }
  expectTapeMatchesQuotes(m);
  // An auction's end prints its equilibrium as "P" trades.
  m.pinStatus(Status::PreClose);
  for (int i = 0; i < 20; ++i) m.step();
  std::int64_t prePost = 0;
  for (const auto& code : m.stockCodes())
    if (const auto* t = m.tape().stock(code)) prePost += t->prePostFreq;
  std::vector<Trade> prints;
  // The handler is swapped before the status changes because the auction prints inside
  // `pinStatus`; no step follows that could deliver them later.
  m.setEvents(MarketEvents{{}, {}, [&](const Trade& t) { prints.push_back(t); }, {}});
  m.pinStatus(Status::PostTrade);
  ASSERT_FALSE(prints.empty());
  std::int64_t after = 0;
  for (const auto& code : m.stockCodes())
    if (const auto* t = m.tape().stock(code)) after += t->prePostFreq;
  // Each printed trade raises the frequency by exactly one, whatever its lots.
  EXPECT_EQ(after - prePost, static_cast<std::int64_t>(prints.size()));
  for (const auto& t : prints) EXPECT_EQ(t.action, 'P') << t.code;
  expectTapeMatchesQuotes(m);
}

TEST(Tape, StaysBoundedUnderAFlood) {
  auto clock = jakartaAt("2026-12-16T10:30:00+07:00");
  Market m(clock, 5);
  const auto minutes = m.tape().stock("BKNU")->minutes.size();
  const Quote& q = *m.quote("BKNU");
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(m.tradeOnce("BKNU"));
  const StockTape& t = *m.tape().stock("BKNU");
  // The replay ended at 10:29 and the clock never advances, so 20000 trades add just the 10:30
  // row.
  EXPECT_EQ(t.minutes.size(), minutes + 1);  // all in the one minute of the clock
  // At most one row per price of the day's range.
  std::size_t grid = 0;
  // Both limits count as rows, so a range of 100 to 103 with a tick of 1 would give a grid of 4.
  for (std::int64_t p = q.limits.arb; p <= q.limits.ara; p = stepTicks(p, 1)) ++grid;
  EXPECT_LE(t.prices.size(), grid);
  EXPECT_GE(t.trades(), 20000);
  EXPECT_FALSE(m.tradeOnce("WNDU"));
  expectTapeMatchesQuotes(m);
}

}  // namespace
