#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/clock.hpp"
#include "market/market.hpp"
#include "portfolio/ledger.hpp"

namespace sim::automation {

enum class Kind { StopLoss, TrailingStop, Conditional, TakeProfit };

// The path segment of each kind ("stoploss", "trailingStop", "conditionalOrder", "takeProfit").
const char* pathOf(Kind k);
std::optional<Kind> kindOfPath(const std::string& segment);

// One automated order as the server keeps it. Prices in Rupiah, quantities in lots.
struct AutoOrder {
  std::string id;
  Kind kind = Kind::StopLoss;
  std::string username;
  std::string code;
  bool buy = false;            // only a conditional order may buy
  std::string condition;       // conditional: EQUAL, LESS_THAN, ... RANGE
  std::int64_t trigger = 0;    // the trigger price (the start price of a conditional order)
  std::int64_t triggerEnd = 0; // conditional RANGE
  std::int64_t lots = 0;
  std::string mode;            // LAST_PRICE, BEST_BID, BEST_OFFER, CUSTOM
  std::int64_t customPrice = 0;
  double stopPercentage = 0;   // trailing stop
  std::int64_t high = 0;       // trailing stop: the highest trade since it was set
  double stopPrice = 0;        // trailing stop: where it sells now
  std::string expireDate;      // yyyy-MM-dd, the last day it stays active
  std::string status;          // ACTIVE, TRIGGERED, EXECUTED, WITHDRAWN, CANCELLED, EXPIRED
  std::string message;         // why it ended, when it did not execute
  double createdAt = 0, updatedAt = 0, triggeredAt = 0;  // wall clock, epoch seconds
  std::int64_t orderId = 0;    // the order it placed when triggered
  bool firing = false;         // triggered, its order not placed yet
  std::uint64_t seq = 0;
  bool active() const { return status == "ACTIVE" || status == "TRIGGERED"; }
};

// What a create or amend request asks for, already checked for shape.
struct Params {
  std::string code;
  bool buy = false;
  std::string condition;
  std::int64_t trigger = 0, triggerEnd = 0, lots = 0, customPrice = 0;
  std::string mode;
  double stopPercentage = 0;
  std::string expireDate;
};

template <class T>
using Result = std::variant<T, std::string>;

// The automated orders of every user: kept by the server, watched against the simulated market's trades,
// and turned into real orders through the ledger when their condition is met.
class AutoOrders {
public:
  AutoOrders(Clock& clock, market::Market& market, portfolio::Ledger& ledger)
      : clock_(clock), market_(market), ledger_(ledger) {}
  // Called when an order became due, so that the owner can fire it outside the market's own call.
  void onDue(std::function<void()> f) { due_ = std::move(f); }
  void reset();

  // The new order (valid until the next change), or the refusal.
  Result<const AutoOrder*> create(const std::string& username, Kind kind, const Params& p);
  std::optional<std::string> amend(const std::string& username, Kind kind, const std::string& id, const Params& p);
  // Withdraws one order (and the order it placed, while that is still open).
  std::optional<std::string> withdraw(const std::string& username, Kind kind, const std::string& id);
  // Every active order of that kind; how many.
  int withdrawAll(const std::string& username, Kind kind);
  // The user's orders of a kind, newest first: active ones (ACTIVE, TRIGGERED) or the others.
  std::vector<const AutoOrder*> list(const std::string& username, Kind kind, bool active);
  const AutoOrder* find(const std::string& username, const std::string& id) const;

  // The market's trades: conditions are checked against each trade's price.
  void marketTrade(const market::Trade& t);
  // Places the orders of whatever became due.
  void fireDue();
  // Brings statuses up to date: expiry, and the placed orders' fate in the ledger.
  void refresh();

private:
  std::optional<std::string> check(const std::string& username, Kind kind, const Params& p,
                                   const AutoOrder* amended) const;
  void apply(AutoOrder& o, const Params& p);
  bool met(AutoOrder& o, std::int64_t price);
  void fire(AutoOrder& o);
  void follow(AutoOrder& o);
  std::string today() const;
  double wallSeconds() const;
  AutoOrder* findMine(const std::string& username, Kind kind, const std::string& id);

  Clock& clock_;
  market::Market& market_;
  portfolio::Ledger& ledger_;
  std::vector<AutoOrder> orders_;
  std::deque<std::string> dueIds_;
  std::function<void()> due_;
  std::int64_t nextId_ = 501;
  std::uint64_t nextSeq_ = 1;
  bool firing_ = false;
};

}  // namespace sim::automation
