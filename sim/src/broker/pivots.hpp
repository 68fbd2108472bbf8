#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "market/daily_history.hpp"

namespace sim::broker {

// Up to three supports (S1 first, falling) and three resistances (R1 first, rising).
struct Levels {
  std::vector<double> supports, resistances;
};

// Floor-trader pivots of a finished day (P = (H + L + C) / 3). A stock's levels are on the price grid
// (supports rounded down, resistances up) and a support under the board's lowest price is left out; an
// index's are its plain value with two decimals (candles of indices are scaled by kIndexScale).
Levels pivotLevels(const market::DailyCandle& day, bool index, std::int64_t floorPrice);

struct TradingIdea {
  int id = 0;
  std::string code;
  std::int64_t entry = 0, target = 0, stopLoss = 0;
  double targetP = 0, stopLossP = 0;  // against the entry, two decimals
  Clock::WallTime startedAt, expiredAt;
  std::string status;  // "TARGET", "STOPLOSS" or "ONGOING"
  bool expired = false;
  std::string notes;
};

// The analysts' ideas: one published at 08:30 Jakarta time on each of the last kDays trading days (today's
// once that time has come), for a stock drawn by the seed, entered at the close before it and followed
// through the candles up to its expiry or today: the stop loss reached first (or on the same day as the
// target) is "STOPLOSS", the target "TARGET", else "ONGOING". Newest first.
struct IdeaInputs {
  std::uint64_t seed;
  Clock::WallTime now;
  std::vector<std::string> codes;  // the stocks ideas may be about
  // A stock's candles, the past and today's, oldest first.
  std::function<std::vector<market::DailyCandle>(const std::string&)> candles;
};
inline constexpr int kIdeaDays = 40;
std::vector<TradingIdea> tradingIdeas(const IdeaInputs& in);

// "2026-12-16T08:30:00+07:00".
std::string jakartaTimeText(Clock::WallTime t);

}  // namespace sim::broker
