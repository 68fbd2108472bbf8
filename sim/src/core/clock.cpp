/*
 * Keeps a clock that runs at the machine's pace but can be pushed ahead, and parses the text form
 * of a start time. now and wallNow both add offset_, so one advance moves them by the same amount.
 */
#include "core/clock.hpp"

#include <cstdio>
#include <cstring>
#include <ctime>

#include <glib.h>

namespace sim {
namespace {

double monotonicSeconds() { return static_cast<double>(g_get_monotonic_time()) / 1e6; }

std::chrono::system_clock::duration seconds(double s) {
  return std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace

Clock::Clock(std::optional<WallTime> start) : start_(start), startedAt_(monotonicSeconds()) {}

double Clock::now() const { return monotonicSeconds() + offset_; }

Clock::WallTime Clock::wallNow() const {
  // With a start of 09:00, ten seconds elapsed and an advance of 60, this gives 09:01:10.
  if (start_) return *start_ + seconds(monotonicSeconds() - startedAt_ + offset_);
  return std::chrono::system_clock::now() + seconds(offset_);
}

void Clock::advance(double s) {
  // Zero and negative steps are ignored, so the clock cannot be moved back this way.
  if (s > 0) offset_ += s;
}

void Clock::reset() {
  offset_ = 0;
  startedAt_ = monotonicSeconds();
}

std::optional<Clock::WallTime> parseWallTime(const char* text) {
  if (!text) return std::nullopt;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  // sscanf also takes shorter fields; requiring 16 characters rejects "2024-1-5T9:30", which fills
  // all five.
  if (std::sscanf(text, "%4d-%2d-%2dT%2d:%2d%n", &y, &mo, &d, &h, &mi, &used) != 5 || used != 16) return std::nullopt;
  const char* rest = text + used;
  if (*rest == ':') {
    int more = 0;
    if (std::sscanf(rest, ":%2d%n", &s, &more) != 1 || more != 3) return std::nullopt;
    rest += more;
  }
  int zone = 7 * 3600;  // Jakarta
  if (*rest == 'Z') {
    zone = 0;
    ++rest;
  } else if (*rest == '+' || *rest == '-') {
    int zh = 0, zm = 0, more = 0;
    if (std::sscanf(rest + 1, "%2d:%2d%n", &zh, &zm, &more) != 2 || more != 5 || zh > 14 || zm > 59) return std::nullopt;
    // Seconds east of UTC, subtracted at the end: 09:00+07:00 becomes 02:00 UTC.
    zone = (*rest == '-' ? -1 : 1) * (zh * 3600 + zm * 60);
    rest += 1 + more;
  }
  if (*rest != '\0') return std::nullopt;
  if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  const std::time_t utc = timegm(&tm);
  std::tm check{};
  gmtime_r(&utc, &check);
  if (check.tm_mday != d) return std::nullopt;  // 31 February and the like
  return std::chrono::system_clock::from_time_t(utc - zone);
}

}  // namespace sim
