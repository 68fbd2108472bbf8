#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "market/daily_history.hpp"

namespace sim::broker {

// An exchange member. `type` is "D" (domestic), "F" (foreign) or "B" (state-owned).
struct Broker {
  std::string code;
  std::string name;
  std::string type;
};

// Every member, the house broker "ZV" first.
const std::vector<Broker>& brokers();
// The member's index in brokers(), or nothing.
std::optional<std::size_t> brokerIndex(const std::string& code);

enum class Board { RG, NG, TN };
std::optional<Board> boardOf(const std::string& text);  // "RG", "NG", "TN"

// One member's trading of one stock on one day, on one board, for one side of the investors.
struct Flow {
  std::int64_t buyLot = 0, sellLot = 0;
  double buyVal = 0, sellVal = 0;  // Rupiah
  std::int64_t buyFreq = 0, sellFreq = 0;
  Flow& operator+=(const Flow& o);
};

struct Participation {
  std::size_t broker = 0;  // index in brokers()
  Board board = Board::RG;
  bool foreign = false;    // the investors behind the flow
  Flow flow;
};

// Which flows a query counts; nothing set counts everything.
struct Filter {
  std::optional<Board> board;
  std::optional<bool> foreign;
  bool admits(const Participation& p) const {
    return (!board || p.board == *board) && (!foreign || p.foreign == *foreign);
  }
};

// Who traded a stock's day, drawn from the day's candle: its lots are split over the boards and over a
// handful of members on each side, so each board's bought lots equal its sold lots and the candle's volume
// overall; prices lie within the day's range. The same seed, code and candle always give the same day.
class BrokerHistory {
public:
  explicit BrokerHistory(std::uint64_t seed) : seed_(seed) {}
  void reset(std::uint64_t seed) { seed_ = seed; }

  std::vector<Participation> day(const std::string& code, const market::DailyCandle& candle, bool index) const;

private:
  std::uint64_t seed_;
};

// "yyyy-MM-dd" as a calendar date; nothing for any other text or an impossible date.
std::optional<std::chrono::sys_days> parseDate(const std::string& text);

}  // namespace sim::broker
