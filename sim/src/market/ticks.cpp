/*
 * Keeps prices on a grid whose step widens as the price rises, and walks that grid to find the
 * day's highest and lowest price. Stepping, rounding and limits all rest on tickSize, whose
 * direction flag matters only where two step sizes meet: from 200 the next price up is 202, the
 * next down 199.
 */
#include "market/ticks.hpp"

#include <algorithm>

namespace sim::market {

int tickSize(std::int64_t price, bool up) {
  if (up) {
    if (price < 200) return 1;
    if (price < 500) return 2;
    if (price < 2000) return 5;
    if (price < 5000) return 10;
    return 25;
  }
  if (price <= 200) return 1;
  if (price <= 500) return 2;
  if (price <= 2000) return 5;
  if (price <= 5000) return 10;
  return 25;
}

bool onTick(std::int64_t price) { return price >= 1 && price % tickSize(price, false) == 0; }

std::int64_t stepTicks(std::int64_t price, int ticks) {
  for (; ticks > 0; --ticks) price += tickSize(price, true);
  // A fall stops at 1, however many ticks remain.
  for (; ticks < 0 && price > 1; ++ticks) price = std::max<std::int64_t>(1, price - tickSize(price, false));
  return price;
}

std::int64_t tickFloor(std::int64_t price) {
  if (price < 1) return 1;
  while (!onTick(price)) --price;
  return price;
}

std::int64_t tickCeil(std::int64_t price) {
  if (price < 1) return 1;
  while (!onTick(price)) ++price;
  return price;
}

double rejectionShare(std::int64_t prev) {
  if (prev <= 200) return 0.35;
  if (prev <= 5000) return 0.25;
  return 0.20;
}

Limits limitsFor(std::int64_t prev, std::int64_t floorPrice) {
  const double share = rejectionShare(prev);
  const double upper = static_cast<double>(prev) * (1 + share);
  const double lower = std::max(static_cast<double>(floorPrice), static_cast<double>(prev) * (1 - share));
  // With a previous close of 190 and a low floor, the bounds are 256.5 and 123.5, giving 256 and
  // 124. A floor above the close leaves arb at the close.
  Limits l{prev, prev};
  // Walk the grid from the previous close, the way an order ladder lists the day's prices.
  while (static_cast<double>(l.ara + tickSize(l.ara, true)) <= upper) l.ara += tickSize(l.ara, true);
  while (l.arb > 1 && static_cast<double>(l.arb - tickSize(l.arb, false)) >= lower) l.arb -= tickSize(l.arb, false);
  return l;
}

}  // namespace sim::market
