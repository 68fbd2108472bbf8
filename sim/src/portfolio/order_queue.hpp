#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "market/market.hpp"

namespace sim::portfolio {

// Exchange order ids sit above 2^53, so a client that reads them as doubles would lose digits; they travel
// as decimal text. Own orders are spaced kExchangeStride apart so the crowd's orders between two of them
// fit between their ids.
constexpr std::uint64_t kExchangeBase = (1ULL << 53) + (1ULL << 24);
constexpr std::uint64_t kExchangeStride = 1ULL << 20;
std::uint64_t exchangeOrderId(std::uint64_t seq);

// What the queue needs of one of the users' resting orders.
struct QueuedOrder {
  std::uint64_t exchangeId = 0;
  std::int64_t total = 0;  // lots ordered
  int secondOfDay = 0;     // when it was entered, Jakarta time
};

// One row of the exchange queue of a side and price, in time order.
struct QueueEntry {
  int idx = 0;  // 1 for the head
  std::string time;
  std::uint64_t seq = 0;
  std::int64_t price = 0;
  bool isBuy = true;
  std::int64_t open = 0, total = 0, lotAhead = 0;
};

// Lays out a level's queue as single orders: the crowd's stretches are split into orders (as many as the
// crowd's frequency allows, shared out by lots) whose ids lie between their neighbours' and whose times
// run from the session's open (or the order before) to the order after (or `nowSecond`).
std::vector<QueueEntry> layQueue(const std::vector<market::QueueSlot>& slots, std::int64_t crowdFreq, bool buy,
                                 std::int64_t price, const std::function<std::optional<QueuedOrder>(std::int64_t)>& own,
                                 int nowSecond);

// "HH:MM:SS" of a second of the day.
std::string clockText(int secondOfDay);

// Decimal text of an id, or nothing when the text is not 1 to 20 digits within 64 bits.
std::optional<std::uint64_t> parseExchangeId(const std::string& text);

}  // namespace sim::portfolio
