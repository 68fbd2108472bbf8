#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "market/market.hpp"

namespace sim::stream {

// The streams' text grammar: a frame is its type, "$" and a payload of "|"-separated fields.
std::string priceFrame(const market::Quote& q);
// Only the parts the change names: "S" summary, "T" auction figures, "B" bids, "O" offers.
std::string orderBookFrame(const market::BookChange& change, const market::Quote& q, const market::Book* book);
// Both sides in full and the summary, for a book as it stands.
std::string fullOrderBookFrame(const market::Quote& q, const market::Book& book);
std::string tradeFrame(const market::Trade& t);
std::string statusFrame(market::Status current, market::Status prev);
inline constexpr std::string_view kReloadFrame = "BC$reload";

// A client command: "sub" or "unsub", channel, type and key joined by "|".
struct Command {
  bool subscribe = true;
  std::string channel;
  std::string type;
  std::string key;
};
std::optional<Command> parseCommand(std::string_view text);

// A number as the frames write it: whole values without decimals, others with at most two.
std::string number(double v);

}  // namespace sim::stream
