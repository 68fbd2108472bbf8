#include "market/daily_history.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "market/ticks.hpp"

namespace sim::market {
namespace {

constexpr std::chrono::seconds kJakartaOffset{7 * 3600};

std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

// Spelled out rather than a standard distribution, whose output differs between libraries.
class Draw {
public:
  explicit Draw(std::uint64_t seed) : engine_(seed) {}
  double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }  // [0, 1)
  double between(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
  std::mt19937_64 engine_;
};

}  // namespace

std::chrono::sys_days jakartaDay(Clock::WallTime t) {
  return std::chrono::floor<std::chrono::days>(std::chrono::time_point_cast<std::chrono::seconds>(t) + kJakartaOffset);
}

std::string isoDate(std::chrono::sys_days day) {
  const std::chrono::year_month_day ymd{day};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return buf;
}

bool isWeekday(std::chrono::sys_days day) {
  const std::chrono::weekday wd{day};
  return wd != std::chrono::Saturday && wd != std::chrono::Sunday;
}

std::vector<std::chrono::sys_days> pastTradingDays(std::chrono::sys_days today, int count) {
  std::vector<std::chrono::sys_days> days;
  days.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (auto d = today - std::chrono::days{1}; static_cast<int>(days.size()) < count; d -= std::chrono::days{1}) {
    if (isWeekday(d)) days.push_back(d);
  }
  std::reverse(days.begin(), days.end());
  return days;
}

std::vector<DailyCandle> DailyHistory::past(const std::string& code, std::int64_t prevClose, bool index,
                                            std::int64_t floorPrice, std::chrono::sys_days today, int count) const {
  const auto days = pastTradingDays(today, std::max(count, 0));
  const auto n = days.size();
  std::vector<DailyCandle> out(n);
  if (n == 0 || prevClose <= 0) return out;
  const std::uint64_t key = seed_ ^ fnv1a(code) ^ (static_cast<std::uint64_t>(prevClose) * 0x9e3779b97f4a7c15ULL);
  // The most recent days keep the draws they always had; the older ones come from a stream of their own,
  // walking on back from the oldest of those, so lengthening the past moves no recent price.
  Draw recentDraw(key);
  Draw olderDraw(key ^ 0xd1b54a32d192ed03ULL);
  // The older days' candles are drawn newest first from one more stream, so a longer past keeps them too.
  Draw olderFill(key ^ 0x94d049bb133111ebULL);
  const std::size_t recent = std::min<std::size_t>(n, kRecentDays);
  const std::size_t older = n - recent;
  const std::int64_t lowest = index ? 1 : std::max<std::int64_t>(floorPrice, 1);
  // Stocks stay on the price grid; indices are whole numbers of their scaled unit.
  auto onGrid = [&](double value, bool up) -> std::int64_t {
    auto v = static_cast<std::int64_t>(up ? std::ceil(value) : std::floor(value));
    v = std::max(v, lowest);
    return index ? v : std::max(up ? tickCeil(v) : tickFloor(v), lowest);
  };
  const double swing = index ? 0.012 : 0.025;
  const double baseVolume = index ? recentDraw.between(2e6, 6e6) : recentDraw.between(2000, 40000);
  auto stepBack = [&](std::int64_t next, Draw& draw) {
    const double ret = draw.between(-swing, swing) + 0.0004;  // a slight upward drift going forward
    return onGrid(static_cast<double>(next) / (1.0 + ret), draw.unit() < 0.5);
  };

  // Walk back from yesterday's close, so the last day ends exactly at the previous close.
  std::vector<std::int64_t> close(n);
  close[n - 1] = prevClose;
  for (std::size_t i = n - 1; i > older; --i) close[i - 1] = stepBack(close[i], recentDraw);
  for (std::size_t i = older; i > 0; --i) close[i - 1] = stepBack(close[i], olderDraw);
  auto fill = [&](std::size_t i, Draw& draw) {
    DailyCandle& c = out[i];
    c.day = days[i];
    c.close = close[i];
    const double before = static_cast<double>(i == 0 ? close[0] : close[i - 1]);
    c.open = onGrid(before * (1.0 + draw.between(-swing / 4, swing / 4)), draw.unit() < 0.5);
    c.high = std::max(onGrid(static_cast<double>(std::max(c.open, c.close)) * (1.0 + draw.between(0, swing / 2)), true),
                      std::max(c.open, c.close));
    c.low = std::min(onGrid(static_cast<double>(std::min(c.open, c.close)) * (1.0 - draw.between(0, swing / 2)), false),
                     std::min(c.open, c.close));
    c.volume = static_cast<std::int64_t>(baseVolume * draw.between(0.4, 1.6));
  };
  for (std::size_t i = older; i < n; ++i) fill(i, recentDraw);
  for (std::size_t i = older; i > 0; --i) fill(i - 1, olderFill);
  return out;
}

DailyCandle DailyHistory::todayOf(const Quote& q, std::chrono::sys_days today) {
  DailyCandle c;
  c.day = today;
  c.close = q.current > 0 ? q.current : q.prev;
  c.open = q.open > 0 ? q.open : c.close;
  c.high = std::max({q.high, c.open, c.close});
  c.low = q.low > 0 ? std::min({q.low, c.open, c.close}) : std::min(c.open, c.close);
  c.volume = q.vol;
  return c;
}

std::vector<DailyCandle> DailyHistory::candles(const Quote& q, std::int64_t floorPrice, std::chrono::sys_days today) const {
  auto out = past(q.code, q.prev, q.index, floorPrice, today);
  if (isWeekday(today)) out.push_back(todayOf(q, today));
  return out;
}

}  // namespace sim::market
