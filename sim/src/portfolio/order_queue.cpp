/*
 * Lays a price level's slots out as single queue rows, and writes and reads the ids and times
 * those rows carry. layQueue first turns the slots into stretches, asking the `own` callback for
 * each slot that has an order id, and then walks them from the head with a running count of the
 * lots ahead. An own order becomes one row, while a crowd stretch is divided into several made-up
 * orders placed around its nearest own neighbours.
 */
#include "portfolio/order_queue.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace sim::portfolio {

namespace {
constexpr int kSessionOpen = 9 * 3600;
}

std::uint64_t exchangeOrderId(std::uint64_t seq) { return kExchangeBase + seq * kExchangeStride; }

std::string clockText(int s) {
  s = std::clamp(s, 0, 86399);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

std::optional<std::uint64_t> parseExchangeId(const std::string& text) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, because unsigned arithmetic would wrap silently and a 20-digit
    // text can exceed 64 bits.
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

std::vector<QueueEntry> layQueue(const std::vector<market::QueueSlot>& slots, std::int64_t crowdFreq, bool buy,
                                 std::int64_t price, const std::function<std::optional<QueuedOrder>(std::int64_t)>& own,
                                 int nowSecond) {
  struct Stretch {
    bool crowd;
    std::int64_t lots;
    QueuedOrder order;
  };
  std::vector<Stretch> parts;
  std::int64_t crowdLots = 0;
  for (const auto& s : slots) {
    if (s.orderId == 0) {
      parts.push_back({true, s.lot, {}});
      crowdLots += s.lot;
      continue;
    }
    auto o = own(s.orderId);
    if (!o) {
      // An order the ledger no longer knows is shown as the crowd's.
      parts.push_back({true, s.lot, {}});
      crowdLots += s.lot;
      continue;
    }
    parts.push_back({false, s.lot, *o});
  }

  std::vector<QueueEntry> out;
  std::int64_t ahead = 0;
  std::int64_t freqLeft = std::max<std::int64_t>(crowdFreq, 1);
  std::int64_t lotsLeft = crowdLots;
  std::int64_t stretchesLeft = 0;
  for (const auto& p : parts) stretchesLeft += p.crowd && p.lots > 0 ? 1 : 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Stretch& p = parts[i];
    if (!p.crowd) {
      QueueEntry e;
      e.idx = static_cast<int>(out.size()) + 1;
      e.time = clockText(p.order.secondOfDay);
      e.seq = p.order.exchangeId;
      e.price = price;
      e.isBuy = buy;
      e.open = p.lots;
      // The row's total is raised to the resting lots when needed, so `open` never exceeds it.
      e.total = std::max(p.order.total, p.lots);
      e.lotAhead = ahead;
      ahead += p.lots;
      out.push_back(e);
      continue;
    }
    if (p.lots <= 0) continue;
    // This stretch's share of the crowd's orders by lots: at least one, at most one per lot, and leaving one
    // for each stretch still to come.
    --stretchesLeft;
    // Rounded up: a frequency of 5 over stretches of 30 and 70 lots gives (150 + 99) / 100 = 2
    // orders, then the remaining 3.
    std::int64_t n = lotsLeft > 0 ? (freqLeft * p.lots + lotsLeft - 1) / lotsLeft : 1;
    n = std::min(n, freqLeft - stretchesLeft);
    n = std::clamp<std::int64_t>(n, 1, std::min<std::int64_t>(p.lots, static_cast<std::int64_t>(kExchangeStride) - 1));
    freqLeft = std::max<std::int64_t>(freqLeft - n, 0);
    lotsLeft -= p.lots;
    // Ids and times between the neighbouring own orders.
    const QueuedOrder* before = nullptr;
    const QueuedOrder* after = nullptr;
    for (std::size_t j = i; j-- > 0;)
      if (!parts[j].crowd) {
        before = &parts[j].order;
        break;
      }
    for (std::size_t j = i + 1; j < parts.size(); ++j)
      if (!parts[j].crowd) {
        after = &parts[j].order;
        break;
      }
    // Counting back from the next own id ends the run just below it. Own ids lie at least a stride
    // apart, so the cap of stride - 1 orders keeps the first id above the previous own one.
    const std::uint64_t firstId = after ? after->exchangeId - static_cast<std::uint64_t>(n)
                                        : (before ? before->exchangeId + 1 : kExchangeBase - static_cast<std::uint64_t>(n));
    const int fromSecond = before ? before->secondOfDay : std::min(kSessionOpen, after ? after->secondOfDay : nowSecond);
    const int toSecond = std::max(fromSecond, after ? after->secondOfDay : nowSecond);
    // The first `extra` orders take one lot more, so no lot is lost: 70 lots over 3 orders become
    // 24, 23 and 23.
    const std::int64_t each = p.lots / n, extra = p.lots % n;
    for (std::int64_t k = 0; k < n; ++k) {
      QueueEntry e;
      e.idx = static_cast<int>(out.size()) + 1;
      // Dividing by n + 1 spaces the orders inside the interval: four orders between 09:00:00 and
      // 09:10:00 get 09:02, 09:04, 09:06 and 09:08.
      e.time = clockText(fromSecond + static_cast<int>((toSecond - fromSecond) * (k + 1) / (n + 1)));
      e.seq = firstId + static_cast<std::uint64_t>(k);
      e.price = price;
      e.isBuy = buy;
      e.open = e.total = each + (k < extra ? 1 : 0);
      e.lotAhead = ahead;
      ahead += e.open;
      out.push_back(e);
    }
  }
  return out;
}

}  // namespace sim::portfolio
