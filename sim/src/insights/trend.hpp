#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "market/daily_history.hpp"

namespace sim::insights {

// The eight readings of a stock's trend, from the bearish end to the bullish end.
inline constexpr const char* kStrongBearish = "Strong Bearish";
inline constexpr const char* kBearishReversal = "Bearish Reversal Potential";
inline constexpr const char* kTechnicalRebound = "Technical Rebound (Bearish)";
inline constexpr const char* kMinorBullishReversal = "Minor Bullish Reversal Potential";
inline constexpr const char* kMinorBearishReversal = "Minor Bearish Reversal Potential";
inline constexpr const char* kTechnicalCorrection = "Technical Correction (Bullish)";
inline constexpr const char* kBullishReversal = "Bullish Reversal Potential";
inline constexpr const char* kStrongBullish = "Strong Bullish";

struct TrendReading {
  double trendPrice = 0;  // the last close, the price the averages are compared with
  double ma5 = 0, ma10 = 0, ma20 = 0, ma100 = 0;
  bool isBullish = false;
  std::string trend;
  double trendPercent = 50;  // 0 (bearish end) to 100 (bullish end)
};

// Reads a stock's trend from its daily closes (oldest first): the regime is the close against its 20-day
// average, the short move the close against its 5-day average. A regime held for more than 10 days is
// strong, a younger one a reversal; a short move against the regime for 1-2 days is a correction (or
// rebound), for longer a minor reversal. The gauge's position is the close against the 20-day average,
// 10 % either side reaching the ends. Nothing for fewer than 100 closes plus the 10 days looked back.
std::optional<TrendReading> readTrend(const std::vector<market::DailyCandle>& candles);

}  // namespace sim::insights
