#pragma once
#include <chrono>

namespace sim {

// The sandbox's sense of time. Tests move it forward through the control surface instead of waiting,
// so token and code lifetimes can be checked without sleeping.
class Clock {
public:
  // Seconds on a monotonic scale (only differences matter).
  double now() const;
  // Wall-clock time, shifted by the same offset (for trading-day dates).
  std::chrono::system_clock::time_point wallNow() const;
  void advance(double seconds);
  void reset() { offset_ = 0; }

private:
  double offset_ = 0;
};

}  // namespace sim
