/*
 * Derives two things from daily candles: the pivot levels of one day, and a list of trading ideas
 * with their outcomes. Ideas are rebuilt on every call from the seed and the day number, so
 * nothing is stored and an idea's status follows from the clock and the candles passed in. Prices
 * of stocks are rounded to the tick grid, and days and times are reckoned in Jakarta time.
 */
#include "broker/pivots.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>

#include "market/instruments.hpp"
#include "market/ticks.hpp"

namespace sim::broker {
namespace {

using namespace std::chrono;
// Jakarta has no daylight saving time, so a fixed offset is enough.
constexpr seconds kJakartaOffset{7 * 3600};

double round2(double v) { return std::round(v * 100.0) / 100.0; }

class Draw {
public:
  explicit Draw(std::uint64_t seed) : engine_(seed) {}
  double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(unit() * static_cast<double>(n)) % n; }

private:
  std::mt19937_64 engine_;
};

// The number of entries feeds the draw that picks a note, so adding or removing one can change the
// notes of existing ideas.
const std::vector<std::string>& noteTexts() {
  static const std::vector<std::string> notes{
      "Price holds above its 20-day average with rising volume; buy on weakness near the entry.",
      "",
      "Breakout from a three-week base. Keep the stop loss tight: leave if price < stop loss at the close.",
      "Foreign net buy for five sessions in a row; momentum indicators turning up.",
      "Rebound play from the lower band. Take profit in two steps & trail the rest.",
      "",
  };
  return notes;
}

}  // namespace

Levels pivotLevels(const market::DailyCandle& day, bool index, std::int64_t floorPrice) {
  const double scale = index ? static_cast<double>(market::kIndexScale) : 1.0;
  const double h = static_cast<double>(day.high) / scale, l = static_cast<double>(day.low) / scale,
               c = static_cast<double>(day.close) / scale;
  Levels out;
  // A day without a positive high and low yields empty lists.
  if (h <= 0 || l <= 0) return out;
  // With H = 110, L = 100 and C = 105, P is 105, the supports are 100, 95 and 90, and the
  // resistances 110, 115 and 120.
  const double p = (h + l + c) / 3.0;
  const double s[3] = {2 * p - h, p - (h - l), l - 2 * (h - p)};
  const double r[3] = {2 * p - l, p + (h - l), h + 2 * (p - l)};
  for (int i = 0; i < 3; ++i) {
    if (index) {
      // On a wide day the lower supports can fall to zero or below and are left out, so callers
      // must not count on three.
      if (s[i] > 0) out.supports.push_back(round2(s[i]));
      out.resistances.push_back(round2(r[i]));
      continue;
    }
    // Rounds outward to whole rupiah before the tick rounding, because tickFloor and tickCeil are
    // given integers.
    const auto support = static_cast<std::int64_t>(std::floor(s[i]));
    if (support >= floorPrice) out.supports.push_back(static_cast<double>(market::tickFloor(support)));
    out.resistances.push_back(static_cast<double>(market::tickCeil(static_cast<std::int64_t>(std::ceil(r[i])))));
  }
  return out;
}

// Shifts the time to Jakarta first and then splits it as if it were UTC, which is why the +07:00
// suffix can be fixed text.
std::string jakartaTimeText(Clock::WallTime t) {
  const auto local = time_point_cast<seconds>(t) + kJakartaOffset;
  const auto day = floor<days>(local);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> time{local - day};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02ld:%02ld:%02ld+07:00", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<long>(time.hours().count()),
                static_cast<long>(time.minutes().count()), static_cast<long>(time.seconds().count()));
  return buf;
}

std::vector<TradingIdea> tradingIdeas(const IdeaInputs& in) {
  std::vector<TradingIdea> out;
  if (in.codes.empty()) return out;
  const auto today = market::jakartaDay(in.now);
  auto published = market::pastTradingDays(today, kIdeaDays);
  // Today joins on any weekday; the start time check in the loop holds it back until 08:30.
  if (market::isWeekday(today)) published.push_back(today);
  // Several ideas may draw the same stock; its candles are fetched once per call.
  std::map<std::string, std::vector<market::DailyCandle>> cache;
  auto candlesOf = [&](const std::string& code) -> const std::vector<market::DailyCandle>& {
    auto it = cache.find(code);
    if (it == cache.end()) it = cache.emplace(code, in.candles(code)).first;
    return it->second;
  };

  for (const auto day : published) {
    const auto dayNumber = static_cast<std::uint64_t>(day.time_since_epoch().count());
    // Each day has its own generator, so an idea keeps its stock, length and percentages as other
    // days enter or leave the window.
    Draw draw(in.seed ^ (dayNumber * 0xbf58476d1ce4e5b9ULL) ^ 0x1dea);
    TradingIdea idea;
    // 08:30 in Jakarta is 01:30 UTC on the same date.
    idea.startedAt = Clock::WallTime{duration_cast<Clock::WallTime::duration>(sys_seconds{day}.time_since_epoch() + hours{8} + minutes{30} - kJakartaOffset)};
    if (idea.startedAt > in.now) continue;
    idea.code = in.codes[draw.below(in.codes.size())];
    // From 10 to 30 days.
    const int length = 10 + static_cast<int>(draw.below(21));  // calendar days
    idea.expiredAt = idea.startedAt + duration_cast<Clock::WallTime::duration>(days{length});
    // One idea a day makes the day number a unique id that stays the same between calls.
    idea.id = static_cast<int>(dayNumber);
    const auto& candles = candlesOf(idea.code);
    // Entered at the last close before the idea's day.
    const auto first = std::find_if(candles.begin(), candles.end(), [&](const auto& c) { return c.day >= day; });
    // Without a candle before the idea's day there is no entry price. When first is the end, the
    // last close still serves as the entry and the loop below has nothing to follow.
    if (first == candles.begin() || candles.empty()) continue;
    idea.entry = std::prev(first)->close;
    if (idea.entry <= 0) continue;
    const double up = draw.between(0.04, 0.14), down = draw.between(0.03, 0.08);
    // Rounding the target up and the stop loss down never brings either closer to the entry. The
    // stop loss is held at 1 or more.
    idea.target = market::tickCeil(static_cast<std::int64_t>(std::ceil(static_cast<double>(idea.entry) * (1 + up))));
    idea.stopLoss = std::max<std::int64_t>(1, market::tickFloor(static_cast<std::int64_t>(std::floor(static_cast<double>(idea.entry) * (1 - down)))));
    // An entry of 1000 with a target of 1060 gives 6.00; a stop loss of 950 gives -5.00.
    idea.targetP = round2(static_cast<double>(idea.target - idea.entry) / static_cast<double>(idea.entry) * 100.0);
    idea.stopLossP = round2(static_cast<double>(idea.stopLoss - idea.entry) / static_cast<double>(idea.entry) * 100.0);
    idea.expired = in.now >= idea.expiredAt;
    idea.status = "ONGOING";
    const auto lastDay = market::jakartaDay(idea.expiredAt);
    // Starts with the candle of the publishing day, if there is one, and includes the day of
    // expiry.
    for (auto it = first; it != candles.end() && it->day <= lastDay; ++it) {
      if (it->low <= idea.stopLoss) {
        idea.status = "STOPLOSS";
        break;
      }
      if (it->high >= idea.target) {
        idea.status = "TARGET";
        break;
      }
    }
    idea.notes = noteTexts()[draw.below(noteTexts().size())];
    out.push_back(std::move(idea));
  }
  // The days were walked oldest first.
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace sim::broker
