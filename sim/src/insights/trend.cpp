/*
 * Reads a trend from daily closes by comparing the latest one with its moving averages. The side
 * of the 20-day average decides bullish or bearish; the side of the 5-day average, and how long
 * each has held, picks the finer label.
 */
#include "insights/trend.hpp"

#include <algorithm>
#include <cmath>

namespace sim::insights {
namespace {

constexpr std::size_t kLongest = 100;
constexpr int kLookBack = 11;

double round2(double v) { return std::round(v * 100.0) / 100.0; }

// The n-day average of closes ending at index `end` (inclusive).
double average(const std::vector<market::DailyCandle>& c, std::size_t end, std::size_t n) {
  double sum = 0;
  for (std::size_t i = end + 1 - n; i <= end; ++i) sum += static_cast<double>(c[i].close);
  return sum / static_cast<double>(n);
}

}  // namespace

std::optional<TrendReading> readTrend(const std::vector<market::DailyCandle>& candles) {
  // With the minimum of 111 candles the last index is 110, so the 100-day average fits, and the
  // look-back's earliest 20-day window starts at index 81. Shorter input could run the unsigned
  // indexes below zero.
  if (candles.size() < kLongest + kLookBack) return std::nullopt;
  const std::size_t last = candles.size() - 1;
  auto above20 = [&](std::size_t i) { return static_cast<double>(candles[i].close) > average(candles, i, 20); };
  // A close equal to the 5-day average counts as above, whereas one equal to the 20-day average
  // does not.
  auto above5 = [&](std::size_t i) { return static_cast<double>(candles[i].close) >= average(candles, i, 5); };
  // Days in a row (today included, at most kLookBack) that agree with today.
  auto run = [&](auto&& test) {
    const bool now = test(last);
    int days = 0;
    while (days < kLookBack && test(last - static_cast<std::size_t>(days)) == now) ++days;
    return days;
  };

  TrendReading r;
  r.trendPrice = static_cast<double>(candles[last].close);
  r.ma5 = round2(average(candles, last, 5));
  r.ma10 = round2(average(candles, last, 10));
  r.ma20 = round2(average(candles, last, 20));
  r.ma100 = round2(average(candles, last, 100));
  r.isBullish = above20(last);
  // The count stops at 11, so "more than 10" below means the whole look-back agrees with today.
  const int regimeDays = run(above20);
  const bool shortUp = above5(last);
  const int shortDays = run(above5);
  if (r.isBullish) {
    if (shortUp) r.trend = regimeDays > 10 ? kStrongBullish : kBullishReversal;
    else r.trend = shortDays <= 2 ? kTechnicalCorrection : kMinorBearishReversal;
  } else {
    if (!shortUp) r.trend = regimeDays > 10 ? kStrongBearish : kBearishReversal;
    else r.trend = shortDays <= 2 ? kTechnicalRebound : kMinorBullishReversal;
  }
  const double ma20 = average(candles, last, 20);
  const double offset = ma20 > 0 ? (r.trendPrice - ma20) / ma20 : 0;
  // The scale is centred on 50: a close 4% above the 20-day average gives 70, and 10% or more
  // either way reaches 100 or 0.
  r.trendPercent = round2(std::clamp(50.0 + offset * 500.0, 0.0, 100.0));
  return r;
}

}  // namespace sim::insights
