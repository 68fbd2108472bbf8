/*
 * Adds a trade to three sets of running totals at once, for the stock's day, its minute and its
 * price, so no list of trades is kept. Readers get null for a code whose entry was created for
 * recording but is still empty.
 */
#include "market/tape.hpp"

#include <cstdio>

namespace sim::market {

void Tape::clear() {
  stocks_.clear();
  indices_.clear();
}

void Tape::record(StockTape& s, int minute, char action, std::int64_t price, std::int64_t lot) {
  MinuteTape& m = s.minutes[minute];
  PriceTape& p = s.prices[price];
  m.last = price;
  m.trades += 1;
  if (action == 'P') {
    s.prePostLot += lot;
    s.prePostFreq += 1;
    p.prePostLot += lot;
    p.prePostFreq += 1;
  } else if (action == 'B') {
    s.buyLot += lot;
    s.buyFreq += 1;
    m.buyLot += lot;
    m.buyFreq += 1;
    p.buyLot += lot;
    p.buyFreq += 1;
  } else {
    // Whatever is neither 'P' nor 'B' counts as a sell.
    s.sellLot += lot;
    s.sellFreq += 1;
    m.sellLot += lot;
    m.sellFreq += 1;
    p.sellLot += lot;
    p.sellFreq += 1;
  }
}

const StockTape* Tape::stock(const std::string& code) const {
  const auto it = stocks_.find(code);
  return it == stocks_.end() || it->second.trades() == 0 ? nullptr : &it->second;
}

const std::map<int, std::int64_t>* Tape::index(const std::string& code) const {
  const auto it = indices_.find(code);
  return it == indices_.end() || it->second.empty() ? nullptr : &it->second;
}

std::string minuteText(int minute) {
  char buf[8];
  // Hours wrap at midnight: minute 1445 prints as "00:05".
  std::snprintf(buf, sizeof buf, "%02d:%02d", (minute / 60) % 24, minute % 60);
  return buf;
}

int minuteOf(const std::string& text) {
  // Characters after the fifth are ignored, so "09:05:30" gives 545 just as "09:05" does; -1 means
  // no valid time.
  if (text.size() < 5 || text[2] != ':') return -1;
  for (int i : {0, 1, 3, 4})
    if (text[i] < '0' || text[i] > '9') return -1;
  const int h = (text[0] - '0') * 10 + (text[1] - '0');
  const int m = (text[3] - '0') * 10 + (text[4] - '0');
  if (h > 23 || m > 59) return -1;
  return h * 60 + m;
}

}  // namespace sim::market
