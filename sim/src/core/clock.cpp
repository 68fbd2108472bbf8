#include "core/clock.hpp"

#include <glib.h>

namespace sim {

double Clock::now() const { return static_cast<double>(g_get_monotonic_time()) / 1e6 + offset_; }

std::chrono::system_clock::time_point Clock::wallNow() const {
  return std::chrono::system_clock::now() +
         std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(offset_));
}

void Clock::advance(double seconds) {
  if (seconds > 0) offset_ += seconds;
}

}  // namespace sim
