/*
 * Simulates the exchange: a seeded random walk moves each stock, rebuilds its book around the last
 * price and derives the indices from their members. `step` drives it by first bringing the status
 * in line with the schedule, then trading or updating auction figures as the phase demands. Each
 * stock has two books: `book` holds the simulated crowd, and `view` adds the users' resting orders
 * and is what readers get. A change to the crowd's book therefore has to end in `refreshView` or
 * `publishBook`. Building the market replays the day so far with the callbacks removed, leaving
 * books stale until `settleBook` lays them out.
 */
#include "market/market.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace sim::market {
namespace {

constexpr int kJakartaOffsetSeconds = 7 * 3600;
// The replayed part of a day: from the pre-opening to the end of post-trading, one step a second, the pace
// of the live timer.
constexpr int kReplayFrom = (8 * 60 + 45) * 60;
// From 8:45 to 16:15 is 27,000 seconds, so a full day replays in that many steps.
constexpr int kReplayTo = (16 * 60 + 15) * 60;
constexpr int kReplayStepSeconds = 1;

// Shifts the time by seven hours and reads it as UTC, so the host's own time zone plays no part.
std::tm jakartaTm(std::chrono::system_clock::time_point t) {
  const auto secs = std::chrono::system_clock::to_time_t(t) + kJakartaOffsetSeconds;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  return tm;
}

// More lots rest on cheap stocks than on expensive ones.
std::int64_t lotScale(std::int64_t price) { return std::max<std::int64_t>(1, 2000 / std::max<std::int64_t>(price, 1)); }

bool inSession(Status s) { return s == Status::FirstSession || s == Status::SecondSession; }
bool inAuction(Status s) { return s == Status::PreOpen || s == Status::PreClose || s == Status::RandomClose; }

std::int64_t clampTo(std::int64_t p, const Limits& l) { return std::clamp(p, l.arb, l.ara); }

}  // namespace

// `m` is minutes since midnight and weekday 0 is Sunday. Each bound belongs to the next phase:
// 8:58 is already the break. At 11:45 (705) a Friday is in its break, as 705 is past 690, while
// other weekdays trade until 720.
Status scheduledStatus(int weekday, int m) {
  if (weekday == 0 || weekday == 6) return Status::Closed;
  const bool friday = weekday == 5;
  if (m < 8 * 60 + 45) return Status::Closed;
  if (m < 8 * 60 + 58) return Status::PreOpen;
  if (m < 9 * 60) return Status::Break;  // matching of the opening auction
  if (m < (friday ? 11 * 60 + 30 : 12 * 60)) return Status::FirstSession;
  if (m < (friday ? 14 * 60 : 13 * 60 + 30)) return Status::Break;
  if (m < 15 * 60 + 50) return Status::SecondSession;
  if (m < 15 * 60 + 58) return Status::PreClose;
  if (m < 16 * 60) return Status::RandomClose;
  if (m < 16 * 60 + 15) return Status::PostTrade;
  return Status::Closed;
}

std::int64_t Book::totalLot(bool bid) const {
  std::int64_t t = 0;
  for (const auto& l : bid ? bids : offers) t += l.lot;
  return t;
}

std::int64_t Book::totalFreq(bool bid) const {
  std::int64_t t = 0;
  for (const auto& l : bid ? bids : offers) t += l.freq;
  return t;
}

// The sign is dropped here. A missing previous close gives 0 instead of a division by zero.
double Quote::changePercent() const {
  if (prev <= 0) return 0;
  return std::fabs(change()) / static_cast<double>(prev) * 100.0;
}

// `val` is money and `vol` is lots, hence the shares per lot: 10 lots at 200 make 200,000, and
// divided by 1,000 shares that is 200 again.
double Quote::avg() const { return vol > 0 ? val / (static_cast<double>(vol) * kLotShares) : 0; }

Market::Market(Clock& clock, std::uint64_t seed) : clock_(clock), random_(seed) { build(); }

// The generator is reseeded before `build`, which draws from it at once. The callbacks and the
// clock are kept.
void Market::reset(std::uint64_t seed) {
  random_.reseed(seed);
  replayAt_.reset();
  pinned_ = false;
  nextTradeId_ = 1;
  build();
}

// Both ends are included: `uniform(-2, 2)` takes the remainder by 5 and yields -2 to 2. An empty
// or single-value range returns `lo` without using up a random number.
std::int64_t Market::uniform(std::int64_t lo, std::int64_t hi) {
  if (hi <= lo) return lo;
  return lo + static_cast<std::int64_t>(random_.next() % static_cast<std::uint64_t>(hi - lo + 1));
}

// The top 53 bits over 2^53, which a double holds exactly, so the result is at least 0 and always
// below 1.
double Market::unit() { return static_cast<double>(random_.next() >> 11) / 9007199254740992.0; }

void Market::build() {
  tape_.clear();
  stocks_.clear();
  indices_.clear();
  stockCodes_.clear();
  for (const auto& l : listings()) {
    StockState s{&l, {}, {}};
    s.tape = &tape_.stockFor(l.code);
    Quote& q = s.quote;
    q.code = l.code;
    q.prev = l.prevClose;
    q.limits = limitsFor(l.prevClose, l.accel ? 1 : 50);
    // Open, high, low and the day's totals come only from trades.
    q.current = q.prev;
    // Suspended stocks and derivatives start with an empty book.
    if (!l.suspend && !l.derivative) rebuild(s, unit() < 0.5 ? 'B' : 'S', nullptr);
    refreshView(s);
    stockCodes_.push_back(l.code);
    stocks_.emplace(l.code, std::move(s));
  }
  for (const auto& idx : indices()) {
    IndexState st{&idx, {}, &tape_.indexFor(idx.code), {}};
    // Indices point straight at the quotes inside `stocks_`, so all stocks must be in place first
    // and must not be replaced afterwards without rebuilding the indices. A member code that is
    // not listed throws here.
    for (const auto& m : idx.members) st.members.push_back(&stocks_.at(m).quote);
    st.quote.code = idx.code;
    st.quote.index = true;
    st.quote.prev = idx.prevClose;
    indices_.emplace(idx.code, std::move(st));
  }
  recomputeIndices();
  // The replay starts from a closed market so that its first step enters the pre-opening as a real
  // change. Afterwards the status is assigned directly, without an event.
  status_ = prevStatus_ = Status::Closed;
  replayDay();
  status_ = prevStatus_ = scheduledNow();
}

void Market::replayDay() {
  const auto now = clock_.wallNow();
  const std::tm tm = jakartaTm(now);
  if (tm.tm_wday == 0 || tm.tm_wday == 6) return;
  const int second = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
  if (second <= kReplayFrom) return;
  const auto midnight = now - std::chrono::seconds(second);
  MarketEvents live;
  // The callbacks are taken out for the replay and put back at the end, so listeners do not
  // receive the whole morning as live trades.
  std::swap(live, events_);
  const int end = std::min(second, kReplayTo);
  // The end is excluded, leaving the current second to live trading: at 9:00:05 the loop makes 905
  // steps, the last for 9:00:04.
  for (int at = kReplayFrom; at < end; at += kReplayStepSeconds) {
    replayAt_ = midnight + std::chrono::seconds(at);
    step();
  }
  replayAt_.reset();
  // Runs after `replayAt_` is cleared and gives each stock that traded one book around its final
  // price.
  for (auto& [code, s] : stocks_) settleBook(s);
  events_ = std::move(live);
}

// During a replay the simulated moment replaces the clock, so status, trade times and index
// minutes all follow it.
std::chrono::system_clock::time_point Market::wallNow() const { return replayAt_ ? *replayAt_ : clock_.wallNow(); }

int Market::minuteNow() const {
  const std::tm tm = jakartaTm(wallNow());
  return tm.tm_hour * 60 + tm.tm_min;
}

// The one place where a trade changes the quote, its totals and the tape. It leaves the book and
// the events to the caller. An open, high or low of 0 means no trade yet. 3 lots at 1,250 add
// 375,000 to `val`.
Trade Market::print(StockState& s, char action, std::int64_t price, std::int64_t lot) {
  Quote& q = s.quote;
  q.current = price;
  if (q.open == 0) q.open = price;
  q.high = q.high == 0 ? price : std::max(q.high, price);
  q.low = q.low == 0 ? price : std::min(q.low, price);
  q.vol += lot;
  q.val += static_cast<double>(lot) * kLotShares * static_cast<double>(price);
  q.freq += 1;
  Trade t;
  t.id = nextTradeId_++;
  t.code = q.code;
  t.action = action;
  t.time = timeText();
  t.lot = lot;
  t.price = price;
  t.change = q.change();
  t.changeP = q.changePercent();
  tape_.record(*s.tape, minuteOf(t.time), action, price, lot);
  return t;
}

// Turns each stock's theoretical price and volume into one trade. It goes through `stockCodes_`,
// so trade ids and random draws follow the listing order and not that of the map.
void Market::matchAuctions() {
  bool any = false;
  for (const auto& code : stockCodes_) {
    StockState& s = stocks_.at(code);
    Theo& theo = s.book.theo;
    if (s.listing->suspend || theo.price <= 0 || theo.volume <= 0) continue;
    // Clears a pending stale mark first; left set, it would make a later settle lay the book out
    // again without telling anyone.
    settleBook(s);
    const Trade t = print(s, 'P', theo.price, theo.volume);
    // Cleared only after the print has used it, so the same auction cannot match twice.
    theo = Theo{};
    BookChange c;
    c.code = code;
    c.summary = c.theo = true;
    rebuild(s, unit() < 0.5 ? 'B' : 'S', &c);
    if (events_.trade) events_.trade(t);
    if (events_.price) events_.price(s.quote);
    publishBook(s, std::move(c));
    any = true;
  }
  if (any) recomputeIndices();
}

std::string Market::timeText() const {
  const auto second = std::chrono::system_clock::to_time_t(wallNow());
  // The text is kept for as long as the second stays the same, since many trades share one.
  if (second != timeTextAt_ || timeText_.empty()) {
    const std::tm tm = jakartaTm(wallNow());
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    timeText_ = buf;
    timeTextAt_ = second;
  }
  return timeText_;
}

Status Market::scheduledNow() const {
  const std::tm tm = jakartaTm(wallNow());
  return scheduledStatus(tm.tm_wday, tm.tm_hour * 60 + tm.tm_min);
}

void Market::refreshStatus() {
  if (!pinned_) setStatus(scheduledNow());
}

void Market::setStatus(Status s) {
  if (s == status_) return;
  const Status before = status_;
  prevStatus_ = status_;
  status_ = s;
  // Matching has to come before the figures are wiped below, or the auction would have no price
  // left. Going from pre-close to random close stays within an auction, so nothing matches until
  // the random close ends.
  if (inAuction(before) && !inAuction(s)) matchAuctions();
  if (inSession(s)) {
    // Continuous trading has no auction figures.
    for (auto& [code, st] : stocks_) {
      if (st.book.theo == Theo{}) continue;
      st.book.theo = Theo{};
      BookChange c;
      c.code = code;
      c.theo = true;
      publishBook(st, std::move(c));
    }
  }
  // Comes last, so a listener finds the auction trades already made.
  if (events_.status) events_.status(status_, prevStatus_);
}

void Market::pinStatus(Status s) {
  pinned_ = true;
  setStatus(s);
}

void Market::followSchedule() {
  pinned_ = false;
  refreshStatus();
}

void Market::step() {
  refreshStatus();
  if (inSession(status_)) {
    for (const auto& code : stockCodes_) {
      auto& s = stocks_.at(code);
      if (s.listing->suspend || s.listing->derivative) continue;
      // Full-call-auction stocks match less often.
      const double chance = s.listing->fca ? 0.1 : 0.3;
      // Of the ordinary stocks 30 % trade in a step and 14 % (0.7 × 0.2) only move a queue; for
      // full-call-auction stocks it is 10 % and 18 %. A replay still makes the second draw but
      // moves no queue.
      if (unit() < chance) {
        trade(s);
      } else if (unit() < 0.2 && !replayAt_) {
        shuffleQueue(s);
      }
    }
    recomputeIndices();
  } else if (inAuction(status_)) {
    for (const auto& code : stockCodes_) {
      auto& s = stocks_.at(code);
      if (!s.listing->suspend && !s.listing->derivative && unit() < 0.3) auction(s);
    }
  }
}

// Counts the crowd's lots an order could reach, leaving out the users' own. With offers of 10 at
// 500, 20 at 505 and 5 at 510, a buy limited to 505 finds 30.
std::int64_t Market::depth(const std::string& code, bool buy, std::int64_t limitPrice) const {
  const auto it = stocks_.find(code);
  if (it == stocks_.end()) return 0;
  std::int64_t n = 0;
  for (const auto& l : buy ? it->second.book.offers : it->second.book.bids)
    if (buy ? l.price <= limitPrice : l.price >= limitPrice) n += l.lot;
  return n;
}

// Fills an incoming order from the best price on, up to its limit, and may fill less than asked:
// the caller adds up the fills. Buying 25 with a limit of 505 against 10 at 500 and 20 at 505
// gives fills of 10 and 15 and leaves 5 resting.
std::vector<Level> Market::take(const std::string& code, bool buy, std::int64_t limitPrice, std::int64_t lots) {
  std::vector<Level> fills;
  const auto it = stocks_.find(code);
  if (it == stocks_.end() || it->second.listing->suspend || !continuous()) return fills;
  StockState& s = it->second;
  Quote& q = s.quote;
  auto& side = buy ? s.book.offers : s.book.bids;
  BookChange c;
  c.code = code;
  c.summary = true;
  (buy ? c.offers : c.bids) = true;
  auto& changed = buy ? c.offerLevels : c.bidLevels;
  std::vector<Trade> trades;
  while (lots > 0 && !side.empty()) {
    Level& l = side.front();
    if (buy ? l.price > limitPrice : l.price < limitPrice) break;
    const std::int64_t n = std::min(lots, l.lot);
    fills.push_back(Level{l.price, n, 1});
    lots -= n;
    l.lot -= n;
    trades.push_back(print(s, buy ? 'B' : 'S', l.price, n));
    if (l.lot == 0) {
      // Recorded before the erase, which makes `l` invalid. The zero marks the level as gone
      // unless users' orders still rest there, as `publishBook` fills in the final figures.
      changed.push_back(Level{l.price, 0, 0});
      side.erase(side.begin());
    } else {
      l.freq = std::max<std::int64_t>(1, l.freq - 1);
      changed.push_back(l);
    }
  }
  if (fills.empty()) return fills;
  // Events wait until the loop is over, because a callback that changed this book would invalidate
  // the level being worked on.
  for (const auto& t : trades)
    if (events_.trade) events_.trade(t);
  if (events_.price) events_.price(q);
  publishBook(s, std::move(c));
  recomputeIndices();
  return fills;
}

void Market::trade(StockState& s) {
  Quote& q = s.quote;
  // A gentle pull back towards the previous close keeps prices off the limits most of the time.
  const double span = static_cast<double>(std::max<std::int64_t>(1, q.current >= q.prev ? q.limits.ara - q.prev
                                                                                          : q.prev - q.limits.arb));
  const double rel = static_cast<double>(q.current - q.prev) / span;  // -1 .. 1
  // At the previous close a rise and a fall are equally likely at 0.4, with 0.2 for no move. At
  // the upper limit a rise drops to 0.15 and a fall grows to 0.65; at the lower limit it is the
  // reverse.
  const double up = 0.4 - 0.25 * rel;
  const double r = unit();
  const int dir = r < up ? 1 : (r < 0.8 ? -1 : 0);
  const int ticks = unit() < 0.15 ? 2 : 1;
  const std::int64_t price = clampTo(stepTicks(q.current, dir * ticks), q.limits);
  char action = dir > 0 ? 'B' : dir < 0 ? 'S' : (unit() < 0.5 ? 'B' : 'S');
  // At a limit the action decides whether both sides survive `rebuild`. An 'S' at the upper limit
  // would put the best offer above it and leave no offers; a 'B' at the lower limit would leave no
  // bids.
  if (price == q.limits.ara) action = 'B';
  if (price == q.limits.arb) action = 'S';
  // At a price of 50 the last factor is 40 / 4 = 10, so trades run from 10 to 600 lots, or ten
  // times that in one case of ten. From 251 up the factor is 1.
  const std::int64_t lot = uniform(1, 60) * (unit() < 0.1 ? 10 : 1) * std::max<std::int64_t>(1, lotScale(price) / 4);

  const Trade t = print(s, action, price, lot);
  if (replayAt_) {
    // Nobody sees the book during a replay: it is laid out once, when it is next read.
    s.staleBook = action;
    return;
  }

  BookChange c;
  c.code = q.code;
  c.summary = true;
  rebuild(s, action, &c);
  // Done before the trade and price events, so a listener that reads the book on hearing of the
  // trade sees the new levels.
  refreshView(s);
  if (events_.trade) events_.trade(t);
  if (events_.price) events_.price(q);
  publishBook(s, std::move(c));
}

bool Market::tradeOnce(const std::string& code) {
  const auto it = stocks_.find(code);
  if (it == stocks_.end() || it->second.listing->suspend || !continuous()) return false;
  trade(it->second);
  return true;
}

// Returns nothing on success, otherwise the text of the first check that failed. Both price limits
// are themselves allowed.
std::optional<std::string> Market::tradeAt(const std::string& code, std::int64_t price, std::int64_t lot) {
  const auto it = stocks_.find(code);
  if (it == stocks_.end()) return "Company not found";
  StockState& s = it->second;
  if (s.listing->suspend) return "The stock is suspended";
  if (!continuous()) return "No trading session is running";
  if (!onTick(price)) return "The price is off the tick grid";
  if (price < s.quote.limits.arb || price > s.quote.limits.ara) return "The price is outside the auto-rejection limits";
  if (lot < 1) return "lot must be at least 1";
  settleBook(s);
  // With the last price at 1,000, a trade at 1,000 or 1,005 counts as a buy and one at 995 as a
  // sell.
  const char action = price >= s.quote.current ? 'B' : 'S';
  const Trade t = print(s, action, price, lot);
  BookChange c;
  c.code = code;
  c.summary = true;
  rebuild(s, action, &c);
  refreshView(s);
  if (events_.trade) events_.trade(t);
  if (events_.price) events_.price(s.quote);
  publishBook(s, std::move(c));
  recomputeIndices();
  return std::nullopt;
}

std::optional<std::string> Market::setCrowdLevel(const std::string& code, bool bid, std::int64_t price,
                                                 std::int64_t lot, std::int64_t freq) {
  const auto it = stocks_.find(code);
  if (it == stocks_.end()) return "Company not found";
  StockState& s = it->second;
  if (lot < 1 || freq < 1 || freq > lot) return "lot and freq must be at least 1, freq at most lot";
  // Settling replaces the levels, so it must come before the search, or the pointer to the level
  // found would no longer be valid.
  settleBook(s);
  auto& side = bid ? s.book.bids : s.book.offers;
  const auto level = std::find_if(side.begin(), side.end(), [price](const Level& l) { return l.price == price; });
  if (level == side.end()) return "No such level in the book";
  level->lot = lot;
  level->freq = freq;
  BookChange c;
  c.code = code;
  (bid ? c.bids : c.offers) = true;
  (bid ? c.bidLevels : c.offerLevels).push_back(*level);
  publishBook(s, std::move(c));
  return std::nullopt;
}

bool Market::moveQueue(const std::string& code) {
  const auto it = stocks_.find(code);
  if (it == stocks_.end() || it->second.listing->suspend || !continuous()) return false;
  shuffleQueue(it->second);
  return true;
}

// Changes one random level on one random side without a trade. Lots and order count never fall
// below 1, so a level cannot vanish this way.
void Market::shuffleQueue(StockState& s) {
  const bool bid = unit() < 0.5;
  auto& side = bid ? s.book.bids : s.book.offers;
  if (side.empty()) return;
  auto& level = side[static_cast<std::size_t>(uniform(0, static_cast<std::int64_t>(side.size()) - 1))];
  const std::int64_t delta = uniform(1, 40) * lotScale(level.price);
  level.lot = unit() < 0.5 ? level.lot + delta : std::max<std::int64_t>(1, level.lot - delta);
  level.freq = std::max<std::int64_t>(1, level.freq + (unit() < 0.5 ? 1 : -1));
  BookChange c;
  c.code = s.quote.code;
  (bid ? c.bids : c.offers) = true;
  (bid ? c.bidLevels : c.offerLevels).push_back(level);
  publishBook(s, std::move(c));
}

// `staleBook` is both the mark and the last trade's action, with 0 for a book that is up to date.
// Several replayed trades cost only one layout, that of the last.
void Market::settleBook(StockState& s) {
  if (!s.staleBook) return;
  rebuild(s, s.staleBook, nullptr);
  s.staleBook = 0;
  refreshView(s);
}

void Market::auction(StockState& s) {
  settleBook(s);
  const Quote& q = s.quote;
  Theo& t = s.book.theo;
  // Volumes in lots, as the book's levels are: what could match lies within what rests on both sides.
  const Book& b = s.view;
  const std::int64_t bidLots = b.totalLot(true), offerLots = b.totalLot(false);
  t.price = clampTo(stepTicks(q.current, static_cast<int>(uniform(-2, 2))), q.limits);
  // With 800 lots bid and 500 offered this draws from 1 to 250. An empty side still yields a
  // volume of 1.
  t.volume = uniform(1, std::max<std::int64_t>(1, std::min(bidLots, offerLots) / 2));
  t.bbPrice = t.price;
  t.bbVolume = b.bids.empty() ? 0 : uniform(1, b.bids.front().lot);
  t.boPrice = std::min(stepTicks(t.price, 1), q.limits.ara);
  t.boVolume = b.offers.empty() ? 0 : uniform(1, b.offers.front().lot);
  BookChange c;
  c.code = q.code;
  c.theo = true;
  publishBook(s, std::move(c));
}

std::int64_t Market::crowdLot(const StockState& s, bool bid, std::int64_t price) {
  for (const auto& l : bid ? s.book.bids : s.book.offers)
    if (l.price == price) return l.lot;
  return 0;
}

// Adds the users' orders to the crowd's level, each counting as one more order: 120 lots in 6
// orders and an own order of 10 give 130 in 7. A price where nobody rests comes back with 0 lots,
// which is how a change reports a removed level.
Level Market::merged(const StockState& s, bool bid, std::int64_t price) {
  Level out{price, 0, 0};
  for (const auto& l : bid ? s.book.bids : s.book.offers)
    if (l.price == price) out = l;
  for (const auto& r : s.own)
    if (r.buy == bid && r.price == price) {
      out.lot += r.lots;
      out.freq += 1;
    }
  return out;
}

// Rebuilds the public book from the crowd and the users' orders. An order's `ahead` can only
// shrink: with 100 lots in front and the crowd down to 60 it becomes 60, and stays there when new
// lots join behind it.
void Market::refreshView(StockState& s) {
  if (s.own.empty()) {
    s.view = s.book;
    return;
  }
  // The crowd's lots leave a queue from its front, so an order never has more in front of it than rests there.
  for (auto& r : s.own) r.ahead = std::min(r.ahead, crowdLot(s, r.buy, r.price));
  auto side = [&s](bool bid) {
    std::vector<std::int64_t> prices;
    // A user's order at a price where the crowd has no level gets a row of its own, so the view
    // can be deeper than the crowd's book.
    for (const auto& l : bid ? s.book.bids : s.book.offers) prices.push_back(l.price);
    for (const auto& r : s.own)
      if (r.buy == bid && std::find(prices.begin(), prices.end(), r.price) == prices.end()) prices.push_back(r.price);
    std::sort(prices.begin(), prices.end(), [bid](std::int64_t a, std::int64_t b) { return bid ? a > b : a < b; });
    std::vector<Level> out;
    out.reserve(prices.size());
    for (auto p : prices) out.push_back(merged(s, bid, p));
    return out;
  };
  s.view.bids = side(true);
  s.view.offers = side(false);
  s.view.theo = s.book.theo;
}

// Only the prices in the change count: the lots and order counts are replaced here with the
// combined figures. Callers may therefore pass crowd figures or plain zeros.
void Market::publishBook(StockState& s, BookChange c) {
  refreshView(s);
  for (auto& l : c.bidLevels) l = merged(s, true, l.price);
  for (auto& l : c.offerLevels) l = merged(s, false, l.price);
  if (events_.book) events_.book(c);
}

// Adds, resizes or removes a user's order by its id; 0 lots or fewer removes it, and does nothing
// for an unknown id. A new order queues behind all the crowd's lots now at its price. Resizing
// keeps its place.
void Market::rest(const std::string& code, std::int64_t orderId, bool buy, std::int64_t price, std::int64_t lots) {
  const auto it = stocks_.find(code);
  if (it == stocks_.end()) return;
  StockState& s = it->second;
  auto r = std::find_if(s.own.begin(), s.own.end(), [orderId](const Resting& x) { return x.id == orderId; });
  if (r == s.own.end()) {
    if (lots <= 0) return;
    s.own.push_back(Resting{orderId, buy, price, lots, crowdLot(s, buy, price)});
  } else {
    // A known order keeps its own side and price whatever the caller passed, and the change has to
    // name that level. They are copied before the erase makes `r` invalid.
    buy = r->buy;
    price = r->price;
    if (lots <= 0) {
      s.own.erase(r);
    } else {
      r->lots = lots;
    }
  }
  BookChange c;
  c.code = code;
  (buy ? c.bids : c.offers) = true;
  (buy ? c.bidLevels : c.offerLevels).push_back(Level{price, 0, 0});
  publishBook(s, std::move(c));
}

void Market::clearResting() {
  for (auto& [code, s] : stocks_) {
    if (s.own.empty()) continue;
    BookChange c;
    c.code = code;
    for (const auto& r : s.own) {
      (r.buy ? c.bids : c.offers) = true;
      (r.buy ? c.bidLevels : c.offerLevels).push_back(Level{r.price, 0, 0});
    }
    // The prices are collected before the orders go and published after, so the levels go out with
    // the crowd's figures alone.
    s.own.clear();
    publishBook(s, std::move(c));
  }
}

// Lays out one price level from front to back, with id 0 for the crowd. With 100 crowd lots, an
// own order of 5 behind 30 and another of 10 behind 80, the slots are 30, 5, 50, 10 and 20.
std::vector<QueueSlot> Market::queue(const std::string& code, bool bid, std::int64_t price) const {
  std::vector<QueueSlot> out;
  const auto it = stocks_.find(code);
  if (it == stocks_.end()) return out;
  const StockState& s = it->second;
  const std::int64_t crowd = crowdLot(s, bid, price);
  std::int64_t placed = 0;
  for (const auto& r : s.own) {
    if (r.buy != bid || r.price != price) continue;
    const std::int64_t ahead = std::min(r.ahead, crowd);
    if (ahead > placed) out.push_back(QueueSlot{ahead - placed, 0});
    // `placed` counts the crowd lots already laid out and never goes back, so none is shown twice.
    placed = std::max(placed, ahead);
    out.push_back(QueueSlot{r.lots, r.id});
  }
  if (crowd > placed) out.push_back(QueueSlot{crowd - placed, 0});
  return out;
}

Level Market::freshLevel(const StockState&, std::int64_t price) {
  Level l;
  l.price = price;
  l.lot = uniform(5, 400) * lotScale(price);
  l.freq = std::max<std::int64_t>(1, l.lot / uniform(10, 60));
  return l;
}

// Lays both sides out around the last price. After a buy at 1,000 the best offer is 1,000 and the
// best bid 995; after a sell the best bid is 1,000 and the best offer 1,005. With `change` given
// it also records what differs from the old book.
void Market::rebuild(StockState& s, char lastAction, BookChange* change) {
  const Quote& q = s.quote;
  const std::int64_t bestBid = lastAction == 'S' ? q.current : stepTicks(q.current, -1);
  const std::int64_t bestOffer = lastAction == 'B' ? q.current : stepTicks(q.current, 1);
  auto layout = [&](const std::vector<Level>& old, std::int64_t best, int dir) {
    std::vector<Level> side;
    std::int64_t p = best;
    for (int i = 0; i < kBookDepth; ++i) {
      if (p < q.limits.arb || p > q.limits.ara) break;
      const auto it = std::find_if(old.begin(), old.end(), [&](const Level& l) { return l.price == p; });
      // Levels that were there before keep their lots, with one in four nudged by up to a third,
      // so the book moves gently instead of being redrawn at each trade.
      Level l = it != old.end() ? *it : freshLevel(s, p);
      if (it != old.end() && unit() < 0.25) {
        l.lot = std::max<std::int64_t>(1, l.lot + uniform(-l.lot / 3, l.lot / 3));
        l.freq = std::max<std::int64_t>(1, l.freq + uniform(-2, 2));
      }
      side.push_back(l);
      const std::int64_t next = stepTicks(p, dir);
      // A step that does not move the price would repeat the same level until the depth was
      // filled.
      if (next == p) break;
      p = next;
    }
    return side;
  };
  // Levels that disappeared are reported with 0 lots and new or altered ones in full; unchanged
  // ones are left out.
  auto diff = [](const std::vector<Level>& old, const std::vector<Level>& now, std::vector<Level>& out) {
    for (const auto& l : old)
      if (std::none_of(now.begin(), now.end(), [&](const Level& n) { return n.price == l.price; }))
        out.push_back(Level{l.price, 0, 0});
    for (const auto& l : now) {
      const auto it = std::find_if(old.begin(), old.end(), [&](const Level& o) { return o.price == l.price; });
      if (it == old.end() || !(*it == l)) out.push_back(l);
    }
  };
  // Both sides are built aside because the layout and the comparison still need the old levels.
  auto bids = layout(s.book.bids, bestBid, -1);
  auto offers = layout(s.book.offers, bestOffer, 1);
  if (change) {
    diff(s.book.bids, bids, change->bidLevels);
    diff(s.book.offers, offers, change->offerLevels);
    change->bids = !change->bidLevels.empty();
    change->offers = !change->offerLevels.empty();
  }
  s.book.bids = std::move(bids);
  s.book.offers = std::move(offers);
}

// An index moves by the plain average of its members' relative changes, whatever their size: with
// one member up 2 % and another down 1 %, a previous level of 10,000,000 becomes 10,050,000.
// Without usable members it stays at its previous close.
void Market::recomputeIndices() {
  const int minute = minuteNow();
  for (auto& [code, st] : indices_) {
    double rel = 0;
    std::int64_t vol = 0, freq = 0;
    double val = 0;
    int n = 0;
    for (const Quote* member : st.members) {
      const auto& q = *member;
      if (q.prev <= 0) continue;
      rel += static_cast<double>(q.current - q.prev) / static_cast<double>(q.prev);
      vol += q.vol;
      val += q.val;
      freq += q.freq;
      ++n;
    }
    auto& q = st.quote;
    const std::int64_t before = q.current;
    q.current = n ? static_cast<std::int64_t>(std::llround(static_cast<double>(q.prev) * (1 + rel / n))) : q.prev;
    q.vol = vol;
    q.val = val;
    q.freq = freq;
    // The index opens with its members' first trade of the day.
    if (vol > 0) {
      if (q.open == 0) q.open = q.high = q.low = q.current;
      q.high = std::max(q.high, q.current);
      q.low = std::min(q.low, q.current);
      (*st.series)[minute] = q.current;
    }
    // The first calculation after a build finds 0 here and stays silent. Later an event goes out
    // only when the level moves, not when the volume alone grows.
    if (before != 0 && before != q.current) {
      if (events_.price) events_.price(q);
      BookChange c;
      c.code = code;
      c.summary = true;
      if (events_.book) events_.book(c);
    }
  }
}

// The pointer leads into the market's own state, so it follows later trades but must not be kept
// across a `reset`. An unknown code gives null.
const Quote* Market::quote(const std::string& code) const {
  if (const auto it = stocks_.find(code); it != stocks_.end()) return &it->second.quote;
  if (const auto it = indices_.find(code); it != indices_.end()) return &it->second.quote;
  return nullptr;
}

// Returns the view with the users' orders in it. Indices have no book and give null.
const Book* Market::book(const std::string& code) const {
  const auto it = stocks_.find(code);
  return it == stocks_.end() ? nullptr : &it->second.view;
}

const Listing* Market::listing(const std::string& code) const {
  const auto it = stocks_.find(code);
  return it == stocks_.end() ? nullptr : it->second.listing;
}

const IndexListing* Market::indexListing(const std::string& code) const {
  const auto it = indices_.find(code);
  return it == indices_.end() ? nullptr : it->second.listing;
}

}  // namespace sim::market
