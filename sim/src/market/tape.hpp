#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace sim::market {

// One minute of a stock's continuous trading. Buy lots are trades where the buyer took the offer.
struct MinuteTape {
  std::int64_t buyLot = 0, sellLot = 0, buyFreq = 0, sellFreq = 0;
  std::int64_t last = 0;   // the minute's last price, auction prints included
  std::int64_t trades = 0; // every trade of the minute, auction prints included
};

// What traded at one price over the day.
struct PriceTape {
  std::int64_t buyLot = 0, buyFreq = 0, sellLot = 0, sellFreq = 0, prePostLot = 0, prePostFreq = 0;
};

// A stock's day: aggregates only, so its size follows the minutes and prices of the day, not the trades.
struct StockTape {
  std::map<int, MinuteTape> minutes;  // minute of the Jakarta day
  std::map<std::int64_t, PriceTape> prices;
  std::int64_t buyLot = 0, buyFreq = 0, sellLot = 0, sellFreq = 0;
  std::int64_t prePostLot = 0, prePostFreq = 0;  // the opening and closing auctions
  std::int64_t trades() const { return buyFreq + sellFreq + prePostFreq; }
};

// The day's record of the matching: every trade the market prints goes through record(), so the tape, the
// quotes and the trade frames agree; the indices' values by minute beside it.
class Tape {
public:
  void clear();
  // `action` 'B' or 'S' in the sessions, 'P' for an auction print.
  void record(StockTape& stock, int minute, char action, std::int64_t price, std::int64_t lot);
  // The entries to record into; they stay in place until clear().
  StockTape& stockFor(const std::string& code) { return stocks_[code]; }
  std::map<int, std::int64_t>& indexFor(const std::string& code) { return indices_[code]; }
  const StockTape* stock(const std::string& code) const;
  const std::map<int, std::int64_t>* index(const std::string& code) const;

private:
  std::map<std::string, StockTape> stocks_;
  std::map<std::string, std::map<int, std::int64_t>> indices_;
};

// "HH:MM" of a minute of the day, and back (nothing for any other text).
std::string minuteText(int minute);
int minuteOf(const std::string& text);

}  // namespace sim::market
