#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/random.hpp"
#include "market/instruments.hpp"
#include "market/tape.hpp"
#include "market/ticks.hpp"

namespace sim::market {

// The exchange's session states, as the stream and the REST answers number them.
enum class Status : int {
  Closed = 0,
  Break = 1,
  PreOpen = 2,
  FirstSession = 3,
  SecondSession = 4,
  PreClose = 5,
  RandomClose = 6,
  PostTrade = 7,
};
// Where the trading day stands at a time of day in Jakarta (minutes after midnight, weekday 0 = Sunday).
Status scheduledStatus(int weekday, int minuteOfDay);

struct Level {
  std::int64_t price = 0;
  std::int64_t lot = 0;
  std::int64_t freq = 0;
  bool operator==(const Level&) const = default;
};

struct Theo {
  std::int64_t price = 0, volume = 0, bbPrice = 0, bbVolume = 0, boPrice = 0, boVolume = 0;
  bool operator==(const Theo&) const = default;
};

struct Book {
  std::vector<Level> bids;    // best (highest) first
  std::vector<Level> offers;  // best (lowest) first
  Theo theo;
  std::int64_t totalLot(bool bid) const;
  std::int64_t totalFreq(bool bid) const;
};

// One instrument's day: a stock, or an index (prices scaled by kIndexScale, no book levels).
struct Quote {
  std::string code;
  bool index = false;
  std::int64_t prev = 0, current = 0, open = 0, high = 0, low = 0;
  Limits limits;
  std::int64_t vol = 0;   // lots
  double val = 0;         // Rupiah
  std::int64_t freq = 0;  // trades
  double change() const { return static_cast<double>(current - prev); }
  // |change| / prev x 100; 0 without a previous close.
  double changePercent() const;
  double avg() const;
};

struct Trade {
  std::int64_t id = 0;
  std::string code;
  char action = 'B';  // 'B' buyer took the offer, 'S' seller hit the bid, 'P' an auction print
  std::string time;   // "HH:MM:SS", Jakarta time
  std::int64_t lot = 0;
  std::int64_t price = 0;
  double change = 0;   // against the previous close
  double changeP = 0;  // magnitude, percent
};

// What changed in one book: levels given are new or changed, a lot of 0 removes the price.
struct BookChange {
  std::string code;
  bool bids = false, offers = false, summary = false, theo = false;
  std::vector<Level> bidLevels, offerLevels;
};

// One stretch of a level's queue, in time order: other traders' lots (orderId 0) or one resting order.
struct QueueSlot {
  std::int64_t lot = 0;
  std::int64_t orderId = 0;
  bool operator==(const QueueSlot&) const = default;
};

struct MarketEvents {
  std::function<void(const Quote&)> price;
  std::function<void(const BookChange&)> book;
  std::function<void(const Trade&)> trade;
  std::function<void(Status current, Status prev)> status;
};

// The simulated exchange: seeded prices that walk within the day's auto-rejection limits on the price grid,
// an order book per stock, running trades, indices from their members, and the session state.
// Pure logic: the GLib timer that calls step() lives with the app.
class Market {
public:
  static constexpr int kBookDepth = 10;

  // A new market on a trading day already holds the day so far: see replayDay().
  Market(Clock& clock, std::uint64_t seed);
  void setEvents(MarketEvents events) { events_ = std::move(events); }
  void reset(std::uint64_t seed);

  // One moment of trading: the session state is brought up to date, then prices, books and trades move
  // as the state allows (trades only in the two sessions; auction figures in pre-open and pre-close).
  void step();

  Status status() const { return status_; }
  Status prevStatus() const { return prevStatus_; }
  // Pins the state (the schedule no longer applies) and reports a change.
  void pinStatus(Status s);
  // Back to the Jakarta trading-day schedule.
  void followSchedule();
  bool pinned() const { return pinned_; }

  // Whether orders match now (the two continuous sessions).
  bool continuous() const { return status_ == Status::FirstSession || status_ == Status::SecondSession; }
  // An incoming order taking the opposite side of the book: levels at the limit price or better, best first,
  // up to `lots`. Each level taken is a trade (with its frames); the book and the price follow. The fills
  // (price and lots) are answered; none outside the sessions or for a suspended stock.
  std::vector<Level> take(const std::string& code, bool buy, std::int64_t limitPrice, std::int64_t lots);
  // Lots resting on the opposite side at the limit price or better (what `take` could fill).
  std::int64_t depth(const std::string& code, bool buy, std::int64_t limitPrice) const;

  // The users' own resting orders: an order joins the back of its price level's queue (lot and freq) and
  // keeps its place there; a new remaining lot count updates it in place, 0 takes it out. Each change
  // goes out as a book change of that level.
  void rest(const std::string& code, std::int64_t orderId, bool buy, std::int64_t price, std::int64_t lots);
  void clearResting();
  // A level's queue: other traders' lots ahead of, between and behind the resting orders.
  std::vector<QueueSlot> queue(const std::string& code, bool bid, std::int64_t price) const;

  const Quote* quote(const std::string& code) const;
  // The book as the exchange shows it: the simulated crowd's levels with the resting orders in them.
  const Book* book(const std::string& code) const;
  const Listing* listing(const std::string& code) const;
  const IndexListing* indexListing(const std::string& code) const;
  const std::vector<std::string>& stockCodes() const { return stockCodes_; }
  std::int64_t tradeCount() const { return nextTradeId_ - 1; }
  // The day's trades in aggregate, as they were matched.
  const Tape& tape() const { return tape_; }

  // Bench traffic outside the walk's pace: one trade, or one queue move, of a stock in a session (with
  // their frames); nothing outside the sessions or for a suspended stock.
  bool tradeOnce(const std::string& code);
  bool moveQueue(const std::string& code);
  // A trade of `lot` lots at exactly `price` (tests moving a stock's price on purpose), with its frames and
  // the book laid out around it; the refusal when the price is off the grid or the limits, the stock is
  // unknown or suspended, or no session is running.
  std::optional<std::string> tradeAt(const std::string& code, std::int64_t price, std::int64_t lot);
  // Sets the crowd's lots and order count at one level already in the book (tests that need a queue of a
  // known length), with its order-book frame; the refusal when the stock or the level is not there.
  std::optional<std::string> setCrowdLevel(const std::string& code, bool bid, std::int64_t price, std::int64_t lot,
                                           std::int64_t freq);

private:
  struct Resting {
    std::int64_t id = 0;
    bool buy = true;
    std::int64_t price = 0;
    std::int64_t lots = 0;
    std::int64_t ahead = 0;  // the crowd's lots in front of it at its level
  };
  struct StockState {
    const Listing* listing;
    Quote quote;
    Book book;  // the crowd's levels alone
    std::vector<Resting> own;  // in arrival order
    Book view;  // book with the resting orders merged in
    StockTape* tape = nullptr;  // its day in the tape
    char staleBook = 0;         // the last trade's side while the book waits to be laid out
  };
  struct IndexState {
    const IndexListing* listing;
    Quote quote;
    std::map<int, std::int64_t>* series;  // its values in the tape
    std::vector<const Quote*> members;
  };

  void build();
  // Plays the trading day from the pre-opening up to the clock's time (or the day's end) at the live
  // pace, without events, so that quotes and tape hold the day so far. Nothing on a weekend.
  void replayDay();
  // The one place a trade is printed: quote, tape and the trade record agree.
  Trade print(StockState& s, char action, std::int64_t price, std::int64_t lot);
  // The auctions' matches when an auction phase ends: each stock with an equilibrium trades there.
  void matchAuctions();
  std::chrono::system_clock::time_point wallNow() const;
  int minuteNow() const;
  Status scheduledNow() const;
  void refreshStatus();
  void setStatus(Status s);
  void trade(StockState& s);
  void shuffleQueue(StockState& s);
  void auction(StockState& s);
  void settleBook(StockState& s);
  // Lays the book out around the last trade and tells what changed.
  void rebuild(StockState& s, char lastAction, BookChange* change);
  Level freshLevel(const StockState& s, std::int64_t price);
  static std::int64_t crowdLot(const StockState& s, bool bid, std::int64_t price);
  static Level merged(const StockState& s, bool bid, std::int64_t price);
  static void refreshView(StockState& s);
  // Brings the merged book up to date and reports the change with the merged levels.
  void publishBook(StockState& s, BookChange c);
  void recomputeIndices();
  std::string timeText() const;

  std::int64_t uniform(std::int64_t lo, std::int64_t hi);  // inclusive
  double unit();

  Clock& clock_;
  Random random_;
  MarketEvents events_;
  std::map<std::string, StockState> stocks_;
  std::map<std::string, IndexState> indices_;
  std::vector<std::string> stockCodes_;
  Status status_ = Status::Closed;
  Status prevStatus_ = Status::Closed;
  bool pinned_ = false;
  std::int64_t nextTradeId_ = 1;
  Tape tape_;
  std::optional<std::chrono::system_clock::time_point> replayAt_;  // the replay's moment
  mutable std::time_t timeTextAt_ = 0;
  mutable std::string timeText_;
};

}  // namespace sim::market
