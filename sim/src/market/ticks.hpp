#pragma once
#include <cstdint>

namespace sim::market {

// The exchange's price fractions. Stepping down from a band bound uses the lower band's step, stepping up
// the upper one's: 200 goes down to 199 and up to 202.
int tickSize(std::int64_t price, bool up);
// Whether a price is a valid price of its band.
bool onTick(std::int64_t price);
// `ticks` steps away from `price` (negative: down), never below 1.
std::int64_t stepTicks(std::int64_t price, int ticks);
// The nearest valid price at or below / at or above `price`.
std::int64_t tickFloor(std::int64_t price);
std::int64_t tickCeil(std::int64_t price);

// Auto-rejection limits of a day, from the previous close: a share of it by price band, kept on the price
// grid that steps from the previous close.
struct Limits {
  std::int64_t ara = 0;  // upper
  std::int64_t arb = 0;  // lower
};
// The rejection share of a previous close (0.35 at most 200, 0.25 at most 5,000, 0.20 above).
double rejectionShare(std::int64_t prev);
// `floorPrice` is the board's lowest price (50 on the main boards, 1 on the acceleration board).
Limits limitsFor(std::int64_t prev, std::int64_t floorPrice);

}  // namespace sim::market
