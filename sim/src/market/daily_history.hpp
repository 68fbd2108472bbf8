#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "market/market.hpp"

namespace sim::market {

// One trading day of one instrument. Index values are scaled by kIndexScale, like their quotes.
struct DailyCandle {
  std::chrono::sys_days day;  // the Jakarta calendar date
  std::int64_t open = 0, high = 0, low = 0, close = 0;
  std::int64_t volume = 0;  // lots
};

// The Jakarta calendar date of a wall time.
std::chrono::sys_days jakartaDay(Clock::WallTime t);
// "YYYY-MM-DD".
std::string isoDate(std::chrono::sys_days day);
bool isWeekday(std::chrono::sys_days day);
// The `count` weekdays before `today` (exchange holidays are not kept apart), oldest first.
std::vector<std::chrono::sys_days> pastTradingDays(std::chrono::sys_days today, int count);

// Daily candles of every stock and index: a generated past of more than a year of trading days (any range
// within the last 365 calendar days is covered) that ends with yesterday's close at the listing's previous
// close, and today's candle from the live quote. The shape of the past depends only on the seed, the code
// and the previous close; today's date places it in time.
class DailyHistory {
public:
  static constexpr int kPastDays = 280;
  // The newest days, drawn first: days added beyond them never change them.
  static constexpr int kRecentDays = 250;

  explicit DailyHistory(std::uint64_t seed) : seed_(seed) {}
  void reset(std::uint64_t seed) { seed_ = seed; }

  // The past days of one instrument, oldest first. `floorPrice` is the board's lowest price of a stock. A
  // longer `count` reaches further back and leaves every day of a shorter one as it was.
  std::vector<DailyCandle> past(const std::string& code, std::int64_t prevClose, bool index, std::int64_t floorPrice,
                                std::chrono::sys_days today, int count = kPastDays) const;
  // Today's candle as the quote stands (a stock that has not traded stands at its last price).
  static DailyCandle todayOf(const Quote& q, std::chrono::sys_days today);
  // The past and, on a weekday, today.
  std::vector<DailyCandle> candles(const Quote& q, std::int64_t floorPrice, std::chrono::sys_days today) const;

private:
  std::uint64_t seed_;
};

}  // namespace sim::market
