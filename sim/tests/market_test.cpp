// The simulated market as plain logic: price grid, limits, the walk, books, sessions.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/clock.hpp"
#include "market/market.hpp"
#include "market/ticks.hpp"
#include "stream/frames.hpp"

namespace {

using namespace sim::market;

// A clock whose wall time starts at a fixed Jakarta moment, so nothing here follows the time of day.
sim::Clock jakartaAt(const char* text) { return sim::Clock(sim::parseWallTime(text)); }
// Falls between the 9:00 opening and the 12:00 break of the schedule below, so a market built on
// it begins in FirstSession, which SessionsDecideWhatMoves relies on.
constexpr const char* kWednesdayFirstSession = "2026-12-16T10:30:00+07:00";

// The cases stand on and beside the band edges 200, 500, 2000 and 5000. An edge price belongs to
// the lower band going down and to the higher band going up, so 200 moves by 1 downwards but by 2
// upwards.
TEST(Ticks, StepsByBandInBothDirections) {
  struct Case {
    std::int64_t price;
    int down, up;
  } cases[] = {{1, 1, 1},       {199, 1, 1},   {200, 1, 2},   {201, 2, 2},   {499, 2, 2},   {500, 2, 5},
               {1999, 5, 5},    {2000, 5, 10}, {4999, 10, 10}, {5000, 10, 25}, {5001, 25, 25}, {80000, 25, 25}};
  for (const auto& c : cases) {
    EXPECT_EQ(tickSize(c.price, false), c.down) << c.price;
    EXPECT_EQ(tickSize(c.price, true), c.up) << c.price;
  }
  // Steps taken from an edge use the tick of the direction: 500 goes up by 5 to 505 and down by 2
  // to 498. The last case asks for three ticks below 1 and gets 1, since a price never drops under
  // that floor.
  struct Step {
    std::int64_t from;
    int ticks;
    std::int64_t to;
  } steps[] = {{200, 1, 202}, {200, -1, 199}, {500, 1, 505}, {500, -1, 498},
               {2000, 1, 2010}, {2000, -1, 1995}, {5000, 1, 5025}, {5000, -1, 4990}, {1, -3, 1}};
  for (const auto& s : steps) EXPECT_EQ(stepTicks(s.from, s.ticks), s.to) << s.from << " " << s.ticks;
  EXPECT_TRUE(onTick(5025));
  // 5010 would fit the tick of 10 used below 5000, but from 5000 up prices must be multiples of
  // 25.
  EXPECT_FALSE(onTick(5010));
  EXPECT_FALSE(onTick(203));
}

// The second argument of limitsFor is the lowest price allowed for arb, so arb has to respect both
// that floor and the percentage share; ara depends on the share.
TEST(Ticks, LimitsSitOnTheGridWithinTheBandShare) {
  for (std::int64_t prev : {50, 63, 118, 200, 226, 478, 500, 985, 1870, 2000, 2480, 4630, 5000, 5025, 9975, 34500}) {
    const auto l = limitsFor(prev, 50);
    const double share = rejectionShare(prev);
    EXPECT_TRUE(onTick(l.ara)) << prev;
    EXPECT_TRUE(onTick(l.arb)) << prev;
    EXPECT_LE(static_cast<double>(l.ara), static_cast<double>(prev) * (1 + share)) << prev;
    // One more tick must pass the share, which proves that ara is the highest grid price allowed
    // and not merely some price below the bound.
    EXPECT_GT(static_cast<double>(stepTicks(l.ara, 1)), static_cast<double>(prev) * (1 + share)) << prev;
    EXPECT_GE(l.arb, 50) << prev;
    // The small slack absorbs floating-point error where prev * (1 - share) should come out as a
    // whole price.
    EXPECT_GE(static_cast<double>(l.arb), static_cast<double>(prev) * (1 - share) - 1e-9) << prev;
  }
  EXPECT_EQ(limitsFor(50, 50).arb, 50);  // the main boards' floor
  EXPECT_LT(limitsFor(63, 1).arb, 50);   // the acceleration board goes lower
}

// Weekdays count from 0 for Sunday. Friday differs from Monday: 11:45 is still FirstSession on day
// 1 but already Break on day 5.
TEST(Schedule, FollowsTheJakartaTradingDay) {
  struct Case {
    int weekday, hour, minute;
    Status status;
  } cases[] = {{1, 8, 0, Status::Closed},          {1, 8, 45, Status::PreOpen},       {1, 8, 58, Status::Break},
               {1, 9, 0, Status::FirstSession},    {1, 11, 45, Status::FirstSession}, {1, 12, 0, Status::Break},
               {1, 13, 30, Status::SecondSession}, {1, 15, 50, Status::PreClose},     {1, 15, 58, Status::RandomClose},
               {1, 16, 0, Status::PostTrade},      {1, 16, 15, Status::Closed},       {5, 11, 45, Status::Break},
               {5, 14, 0, Status::SecondSession},  {6, 10, 0, Status::Closed},        {0, 10, 0, Status::Closed}};
  // The time is passed as minutes since midnight, so 8:45 becomes 8 * 60 + 45 = 525.
  for (const auto& c : cases)
    EXPECT_EQ(scheduledStatus(c.weekday, c.hour * 60 + c.minute), c.status) << c.weekday << " " << c.hour << ":" << c.minute;
}

// Runs a long seeded walk and checks the price and book invariants for each stock along the way.
// The ASSERT forms stop at the first broken one, so a failure names the stock where it began.
TEST(Walk, StaysInsideTheLimitsOnTheGridWithSaneBooks) {
  auto clock = jakartaAt(kWednesdayFirstSession);
  Market m(clock, 7);
  m.pinStatus(Status::FirstSession);
  for (int i = 0; i < 3000; ++i) {
    m.step();
    // The books are inspected after one step in ten, 300 times in all, which keeps the long walk
    // cheap.
    if (i % 10) continue;
    for (const auto& code : m.stockCodes()) {
      const Quote& q = *m.quote(code);
      ASSERT_TRUE(onTick(q.current)) << code << " " << q.current;
      ASSERT_GE(q.current, q.limits.arb) << code;
      ASSERT_LE(q.current, q.limits.ara) << code;
      // Low and high are compared once the stock has volume; the suspended stock keeps vol 0 and
      // skips this.
      if (q.vol > 0) {
        ASSERT_LE(q.low, q.current) << code;
        ASSERT_GE(q.high, q.current) << code;
      }
      const Book& b = *m.book(code);
      // Bids run from best to worst with strictly falling prices, so index 0 is the best bid and
      // no two levels share a price. The guard on k matters because k is unsigned and k - 1 would
      // wrap at 0.
      for (std::size_t k = 0; k < b.bids.size(); ++k) {
        ASSERT_TRUE(onTick(b.bids[k].price) && b.bids[k].price >= q.limits.arb) << code;
        ASSERT_GT(b.bids[k].lot, 0) << code;
        if (k) {
          ASSERT_LT(b.bids[k].price, b.bids[k - 1].price) << code;
        }
      }
      // Offers mirror the bids: prices strictly rise from the best offer and stay at or below ara.
      for (std::size_t k = 0; k < b.offers.size(); ++k) {
        ASSERT_TRUE(onTick(b.offers[k].price) && b.offers[k].price <= q.limits.ara) << code;
        if (k) {
          ASSERT_GT(b.offers[k].price, b.offers[k - 1].price) << code;
        }
      }
      // Either side may be empty. When both are present the best bid must lie below the best
      // offer, because equal or crossed prices would be orders that ought to have matched.
      if (!b.bids.empty() && !b.offers.empty()) {
        ASSERT_LT(b.bids[0].price, b.offers[0].price) << code;
      }
    }
  }
  // Without real trading the checks above could pass on a market that stands still.
  EXPECT_GT(m.tradeCount(), 1000);
}

// Markets a and b share seed 99 while c has 100. They get the same clock, pin and number of steps,
// so the seed is the one thing that can set c apart.
TEST(Walk, RepeatsForTheSameSeed) {
  auto clock = jakartaAt(kWednesdayFirstSession);
  Market a(clock, 99), b(clock, 99), c(clock, 100);
  for (Market* m : {&a, &b, &c}) {
    m->pinStatus(Status::SecondSession);
    for (int i = 0; i < 200; ++i) m->step();
  }
  // A single differing price is enough, since two seeds may leave some stocks at the same price by
  // chance.
  bool differs = false;
  for (const auto& code : a.stockCodes()) {
    EXPECT_EQ(a.quote(code)->current, b.quote(code)->current) << code;
    EXPECT_EQ(a.quote(code)->vol, b.quote(code)->vol) << code;
    differs = differs || a.quote(code)->current != c.quote(code)->current;
  }
  EXPECT_TRUE(differs);
}

TEST(Walk, SessionsDecideWhatMoves) {
  // The day starts in the first session, so each of the eight pins below is a change.
  auto clock = jakartaAt(kWednesdayFirstSession);
  Market m(clock, 3);
  ASSERT_EQ(m.status(), Status::FirstSession);
  int trades = 0, theo = 0, statuses = 0;
  MarketEvents ev;
  ev.trade = [&](const Trade&) { ++trades; };
  // Counts the book changes flagged theo, which are expected in the three auction phases; ordinary
  // book changes add 0.
  ev.book = [&](const BookChange& c) { theo += c.theo ? 1 : 0; };
  ev.status = [&](Status, Status) { ++statuses; };
  m.setEvents(ev);
  struct Case {
    Status status;
    bool trading, auction;
  } cases[] = {{Status::Closed, false, false},       {Status::Break, false, false},      {Status::PostTrade, false, false},
               {Status::PreOpen, false, true},       {Status::PreClose, false, true},    {Status::RandomClose, false, true},
               {Status::FirstSession, true, false},  {Status::SecondSession, true, false}};
  for (const auto& c : cases) {
    m.pinStatus(c.status);
    // Cleared after the pin, so events raised by the status change itself do not count for the
    // phase. The statuses counter is left alone because it adds up over the whole loop.
    trades = theo = 0;
    for (int i = 0; i < 50; ++i) m.step();
    // Comparing the two booleans checks both ways: trades must appear in the trading sessions and
    // must be absent elsewhere.
    EXPECT_EQ(trades > 0, c.trading) << static_cast<int>(c.status);
    EXPECT_EQ(theo > 0, c.auction) << static_cast<int>(c.status);
  }
  EXPECT_EQ(statuses, 8);
  // Depends on the order of the cases: FirstSession is pinned just before SecondSession.
  // Reordering them changes this value and, if equal statuses become neighbours, the count of
  // eight too.
  EXPECT_EQ(m.prevStatus(), Status::FirstSession);
  // The suspended stock never trades.
  EXPECT_EQ(m.quote("WNDU")->vol, 0);
}

// A start with an offset is converted to Jakarta time, so 02:30Z is 09:30 there, while a start
// without one is read as Jakarta time already. The 18th is a Friday and 13:45 still falls in its
// longer break; the 19th is a Saturday.
TEST(Walk, FollowsTheScheduleOfItsClock) {
  struct Case {
    const char* start;
    Status status;
  } cases[] = {{"2026-12-16T03:00:00+07:00", Status::Closed},        {"2026-12-16T09:30:00+07:00", Status::FirstSession},
               {"2026-12-16T17:30:00+07:00", Status::Closed},        {"2026-12-16T02:30:00Z", Status::FirstSession},
               {"2026-12-18T13:45:00", Status::Break},               {"2026-12-19T10:00:00+07:00", Status::Closed}};
  for (const auto& c : cases) {
    auto clock = jakartaAt(c.start);
    Market m(clock, 5);
    EXPECT_EQ(m.status(), c.status) << c.start;
  }
  // The schedule moves with the clock, not with the machine's time.
  auto clock = jakartaAt("2026-12-16T08:40:00+07:00");
  Market m(clock, 5);
  // Both begin with a status the first change cannot deliver, so the checks below fail unless the
  // handler really ran.
  Status seen = Status::FirstSession, before = Status::FirstSession;
  m.setEvents(MarketEvents{{}, {}, {}, [&](Status cur, Status prev) { seen = cur, before = prev; }});
  m.step();
  EXPECT_EQ(m.status(), Status::Closed);
  // Seconds: 8:40 plus six minutes is 8:46, past the start of PreOpen at 8:45. The market notices
  // at the next step.
  clock.advance(6 * 60);
  m.step();
  EXPECT_EQ(seen, Status::PreOpen);
  EXPECT_EQ(before, Status::Closed);
  // Moves to 9:06 in one go, over the Break at 8:58. The status is taken from the clock and need
  // not pass through the phases between.
  clock.advance(20 * 60);
  m.step();
  EXPECT_EQ(m.status(), Status::FirstSession);
  // A date that does not exist, a space in place of the T, and an offset without two-digit hours
  // are each refused with an empty result.
  EXPECT_FALSE(sim::parseWallTime("2026-02-31T10:00:00"));
  EXPECT_FALSE(sim::parseWallTime("2026-12-16 10:00"));
  EXPECT_FALSE(sim::parseWallTime("2026-12-16T10:00:00+7"));
}

TEST(Book, RestingOrdersJoinTheirLevelKeepTheirPlaceAndLeave) {
  auto clock = jakartaAt(kWednesdayFirstSession);
  Market m(clock, 11);
  std::vector<BookChange> changes;
  m.setEvents(MarketEvents{{}, [&](const BookChange& c) { changes.push_back(c); }, {}, {}});
  const std::string code = "BKNU";
  // A copy, because the book inside the market changes with each order rested below and the later
  // checks need the starting figures.
  const Book before = *m.book(code);
  ASSERT_GE(before.bids.size(), 3u);
  const Level crowd = before.bids[2];
  const std::int64_t arb = m.quote(code)->limits.arb;
  // Keeps arb below the deepest crowd bid, so that order 3 opens a level of its own there.
  ASSERT_LT(arb, before.bids.back().price);

  // The arguments are the order id, true for a buy, the price and the lots still open. The change
  // reports just the touched side and level, with the level's new totals rather than the
  // difference.
  m.rest(code, 1, true, crowd.price, 7);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(changes[0].bids);
  EXPECT_FALSE(changes[0].offers);
  EXPECT_EQ(changes[0].bidLevels, (std::vector<Level>{{crowd.price, crowd.lot + 7, crowd.freq + 1}}));
  EXPECT_EQ(m.book(code)->bids[2], (Level{crowd.price, crowd.lot + 7, crowd.freq + 1}));
  EXPECT_EQ(m.book(code)->totalLot(true), before.totalLot(true) + 7);
  EXPECT_EQ(m.book(code)->totalFreq(true), before.totalFreq(true) + 1);

  // Later orders queue behind; a partial fill keeps the order's place.
  m.rest(code, 2, true, crowd.price, 3);
  // Order 1 is rested again with 4 lots left of 7 and still stands before order 2. Slots hold lots
  // and order id, with id 0 for the crowd; the level is the crowd plus 4 + 3 = 7 lots and two more
  // orders.
  m.rest(code, 1, true, crowd.price, 4);
  EXPECT_EQ(m.queue(code, true, crowd.price), (std::vector<QueueSlot>{{crowd.lot, 0}, {4, 1}, {3, 2}}));
  EXPECT_EQ(m.book(code)->bids[2], (Level{crowd.price, crowd.lot + 7, crowd.freq + 2}));
  // Below every level of the crowd it is a level of its own; a sell joins the offers.
  m.rest(code, 3, true, arb, 5);
  EXPECT_EQ(m.book(code)->bids.back(), (Level{arb, 5, 1}));
  m.rest(code, 4, false, before.offers[0].price, 2);
  EXPECT_EQ(m.book(code)->offers[0], (Level{before.offers[0].price, before.offers[0].lot + 2, before.offers[0].freq + 1}));

  // The walk moves the crowd around them: they stay at their prices, never with more lots in front.
  m.pinStatus(Status::FirstSession);
  std::int64_t ahead = crowd.lot;
  for (int i = 0; i < 300; ++i) {
    m.step();
    const auto q = m.queue(code, true, crowd.price);
    std::int64_t lots = 0, orders = 0;
    for (const auto& slot : q) lots += slot.lot, orders += slot.orderId ? 1 : 0;
    const Book& b = *m.book(code);
    // Looked up by price, because levels appearing or vanishing above it shift its index.
    const auto level = std::find_if(b.bids.begin(), b.bids.end(), [&](const Level& l) { return l.price == crowd.price; });
    ASSERT_NE(level, b.bids.end()) << i;
    ASSERT_EQ(level->lot, lots) << i;
    ASSERT_EQ(orders, 2) << i;
    // If the first slot is one of our orders, no crowd lots are left in front. The assert on two
    // orders above guarantees that the queue has a first slot.
    const std::int64_t nowAhead = q[0].orderId ? 0 : q[0].lot;
    // The crowd in front may trade or withdraw but not grow; newcomers have to queue behind.
    ASSERT_LE(nowAhead, ahead) << i;
    ahead = nowAhead;
    ASSERT_EQ(b.bids.back().price, arb) << i;
  }

  // Filled or withdrawn, they leave: the book is the crowd's again.
  changes.clear();
  // Zero lots take an order out, and its price is not needed for that. The expression id != 4
  // picks the side, as order 4 is the sell.
  for (std::int64_t id : {1, 2, 3, 4}) m.rest(code, id, id != 4, 0, 0);
  EXPECT_EQ(changes.size(), 4u);
  const Book& after = *m.book(code);
  // Each remaining bid level must be a single crowd slot holding the level's full lots, so no
  // trace of the orders is left in the totals.
  for (const auto& l : after.bids) {
    const auto q = m.queue(code, true, l.price);
    ASSERT_EQ(q.size(), 1u) << l.price;
    EXPECT_EQ(q[0].orderId, 0) << l.price;
    EXPECT_EQ(q[0].lot, l.lot) << l.price;
  }
  EXPECT_NE(after.bids.back().price, arb);
  m.rest(code, 9, true, crowd.price, 0);  // nothing to take out: no change reported
  EXPECT_EQ(changes.size(), 4u);
}

TEST(Frames, EncodeTheWireGrammar) {
  Quote q;
  q.code = "BKNU";
  q.prev = 985;
  q.current = 990;
  q.open = 980;
  q.high = 995;
  q.low = 975;
  q.vol = 10;
  q.val = 990000;
  EXPECT_EQ(sim::stream::priceFrame(q), "price$BKNU|990|985|980|995|975");
  Book b;
  b.bids = {{990, 12, 3}, {985, 5, 1}};
  b.offers = {{995, 7, 2}};
  BookChange c;
  c.code = "BKNU";
  c.summary = c.bids = c.offers = true;
  // Level 980 is not in the book, yet the frame must carry it as 980:0:0. The totals come from the
  // book instead: 12 + 5 = 17 lots and 3 + 1 = 4 orders.
  c.bidLevels = {{990, 12, 3}, {980, 0, 0}};
  c.offerLevels = {};
  EXPECT_EQ(sim::stream::orderBookFrame(c, q, &b),
            "order_book$BKNU?S|980|995|975|985|10|990000|990;B|17|4|990:12:3_980:0:0;O|7|2|");
  // The last two fields are the change and its percentage, 5 / 985 * 100 = 0.5076, sent with two
  // decimals. The sign travels in a field of its own and follows the change, so -5 turns + into -
  // and leaves 0.51 as it is.
  Trade t{12, "BKNU", 'S', "09:15:02", 4, 990, 5, 0.5076};
  EXPECT_EQ(sim::stream::tradeFrame(t), "trade$12|BKNU|S|09:15:02|4|990|+|0.51");
  t.change = -5;
  EXPECT_EQ(sim::stream::tradeFrame(t), "trade$12|BKNU|S|09:15:02|4|990|-|0.51");
  EXPECT_EQ(sim::stream::statusFrame(Status::SecondSession, Status::Break), "status$TRADE|4|1");
}

// A command has exactly four fields split by bars, with a known verb and a key that is not empty.
// The key is handed on whole: a comma list is not split here.
TEST(Frames, ParseClientCommands) {
  struct Case {
    const char* text;
    bool ok, sub;
    const char* key;
  } cases[] = {{"sub|market|price|BKNU", true, true, "BKNU"},
               {"unsub|market|trade|BKNU,ARSA", true, false, "BKNU,ARSA"},
               {"sub|portfolio|order|0012345_FIX", true, true, "0012345_FIX"},
               {"sub|market|price", false, false, ""},
               {"sub|market|price|", false, false, ""},
               {"sub|market|price|A|B", false, false, ""},
               {"subscribe|market|price|A", false, false, ""},
               {"", false, false, ""}};
  for (const auto& c : cases) {
    const auto cmd = sim::stream::parseCommand(c.text);
    ASSERT_EQ(cmd.has_value(), c.ok) << c.text;
    if (!cmd) continue;
    EXPECT_EQ(cmd->subscribe, c.sub) << c.text;
    EXPECT_EQ(cmd->key, c.key) << c.text;
  }
}

}  // namespace
