#pragma once
#include <chrono>
#include <optional>

namespace sim {

// The sandbox's sense of time. Tests move it forward through the control surface instead of waiting,
// so token and code lifetimes can be checked without sleeping. Given a start, the wall clock begins there
// instead of at the machine's time, so whatever follows the Jakarta day (the session schedule, dates,
// trade times) no longer depends on when a test runs.
class Clock {
public:
  using WallTime = std::chrono::system_clock::time_point;
  Clock() = default;
  explicit Clock(std::optional<WallTime> start);
  // Seconds on a monotonic scale (only differences matter).
  double now() const;
  // Wall-clock time, shifted by the same offset (for trading-day dates).
  WallTime wallNow() const;
  void advance(double seconds);
  // Drops the advances; a started clock begins again at its start.
  void reset();

private:
  double offset_ = 0;
  std::optional<WallTime> start_;
  double startedAt_ = 0;  // monotonic seconds when the wall clock stood at start_
};

// "YYYY-MM-DDTHH:MM[:SS]" with "Z" or "+HH:MM"/"-HH:MM"; without a zone it is Jakarta time. Nothing for
// any other text.
std::optional<Clock::WallTime> parseWallTime(const char* text);

}  // namespace sim
