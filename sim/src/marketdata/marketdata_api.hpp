#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/clock.hpp"
#include "market/daily_history.hpp"
#include "market/market.hpp"
#include "server/router.hpp"

namespace sim::marketdata {

// One board's day for one stock (or summed over many).
struct BoardFigures {
  double val = 0;          // Rupiah
  std::int64_t lot = 0;
  std::int64_t freq = 0;
  void add(const BoardFigures& o) {
    val += o.val;
    lot += o.lot;
    freq += o.freq;
  }
};

// The regular (RG), negotiated (NG) and cash (TN) boards of one day.
struct DayBoards {
  BoardFigures rg, ng, tn;
};

// One side pair of one investor group on one board.
struct FlowFigures {
  double buyVal = 0, sellVal = 0;
  std::int64_t buyVol = 0, sellVol = 0, buyFreq = 0, sellFreq = 0;
  void add(const FlowFigures& o);
};

// The foreign and the domestic side of each board.
struct Flows {
  FlowFigures foreignRg, foreignNg, foreignTn, domesticRg, domesticNg, domesticTn;
  void add(const Flows& o);
};

// The regular board is what the simulated market matched; the negotiated and cash boards are a stable share
// of it per stock, so every figure of the day follows the tape.
DayBoards boardsOf(const std::string& code, const BoardFigures& regular);
// Each trade has a buyer and a seller: foreign buy and sell shares of a board are fixed per stock and day,
// the domestic side takes the rest.
Flows flowsOf(const std::string& code, std::chrono::sys_days day, const DayBoards& boards);

// Market-wide views of the day: the summary per board, foreign and domestic activity over a date range, and
// the world's indices, commodities and currencies.
class MarketDataArea {
public:
  // The longest range the activity request adds up (the history's reach).
  static constexpr int kMaxRangeDays = 400;

  struct Deps {
    Clock& clock;
    market::Market& market;
    std::uint64_t seed;
  };
  explicit MarketDataArea(Deps deps) : deps_(deps), history_(deps.seed) {}
  void registerRoutes(server::Router& api);

private:
  server::Response summary(server::Request& req);
  server::Response foreignDomestic(server::Request& req);
  server::Response global(server::Request& req);
  server::Response topStocks(server::Request& req);
  // A stock's boards on one day: today from its quote, a past weekday from its daily history.
  std::optional<DayBoards> stockDay(const std::string& code, std::chrono::sys_days day, std::chrono::sys_days today) const;

  Deps deps_;
  market::DailyHistory history_;
};

// "YYYY-MM-DD" as a date; nothing for any other text.
std::optional<std::chrono::sys_days> parseIsoDate(const std::string& text);

}  // namespace sim::marketdata
