#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/clock.hpp"
#include "market/market.hpp"

namespace sim::portfolio {

struct Execution {
  double at = 0;          // wall clock, epoch seconds
  std::int64_t lot = 0;
  std::int64_t price = 0;
  double avgAtSale = 0;   // a sell's average buying price at the time, for the realized result
};

struct Order {
  std::int64_t id = 0;
  std::string jatsId;
  std::string status;  // NEW, OPEN, MATCHED, BAD, AMENDED, WITHDRAWN
  std::string code;
  bool buy = true;
  std::string board = "RG";
  std::int64_t price = 0;
  std::int64_t qty = 0;
  std::int64_t done = 0;
  bool gtc = false;
  std::string expiry = "day";
  std::string orderType = "limit";
  double createdAt = 0;  // wall clock, epoch seconds
  std::string message;
  std::string reqId;
  std::int64_t amendedId = 0;
  bool useLimit = true;
  std::string form;     // the entry surface's tag
  std::uint64_t seq = 0;  // time priority
  bool inBook = false;    // resting in the market's book (a limit order of the regular board)
  std::vector<Execution> executions;
  bool inProgress() const { return status == "NEW" || status == "OPEN" || status == "PENDING" || status == "SUBMITTED"; }
  std::int64_t remaining() const { return qty - done; }
};

struct Holding {
  std::int64_t available = 0;  // shares
  std::int64_t total = 0;      // shares
  double avgPrice = 0;
};

struct Account {
  std::string username;
  std::string accountNumber;
  double buyFee = 0, sellFee = 0;
  double cash = 0, rdnCash = 0, maxLimit = 0, multiplier = 1;
  int useMaxLimit = 0;
  double doneBuy = 0, doneSell = 0;
  std::map<std::string, Holding> positions;
  std::vector<Order> orders;  // today's, oldest first
};

struct NewOrder {
  std::string code;
  bool buy = true;
  std::int64_t price = 0;
  std::int64_t qty = 0;
  bool gtc = false;
  bool useLimit = true;
  bool tn = false;
  std::string expiry = "day";
  std::string orderType = "limit";
  int split = 0;
  std::string form;
};

// What a change was, for the frames of the trade connection.
struct Change {
  enum Kind { OrderChange, Balance, Stock } kind;
  std::string username;
  std::string action;  // for orders: "O" accepted, "M" match, "A" amendment, "W" withdrawal, "R" rejection
  std::int64_t orderId = 0;
  std::int64_t doneField = 0;  // a match's lots for a partial match; the order's matched total otherwise
  // A withdrawal the exchange refused: the order stays as it was, the frame has no status and this reason.
  std::string refusal;
};

template <class T>
using Result = std::variant<T, std::string>;  // the value, or the refusal's message

// The trading accounts of the demo users: cash, limits, positions and today's orders, with the exchange's
// order rules and the matching of orders against the simulated market by price and time.
class Ledger {
public:
  static constexpr std::int64_t kMaxLots = 50000;
  static constexpr int kMaxSplit = 32;

  Ledger(Clock& clock, market::Market& market) : clock_(clock), market_(market) {}
  // Back to the seeded accounts (cash and a few positions per user); no orders.
  void reset(const std::vector<Account>& seeded);
  void onChange(std::function<void(const Change&)> f) { listener_ = std::move(f); }

  Account* account(const std::string& username);
  const Order* order(const std::string& username, std::int64_t id) const;
  // Any user's order (the exchange queue shows everyone's).
  const Order* orderById(std::int64_t id) const;

  // The stock's haircut in percent; nothing for an unknown code.
  std::optional<double> haircut(const std::string& code) const;
  // Value held by open buys (with the buy fee).
  double open(const Account& a) const;
  // Value of the held shares after haircut.
  double potensial(const Account& a) const;
  // The trading limit for a buy of `code`.
  double tradable(const Account& a, const std::string& code) const;

  // A new order (split into parts when asked); the ids of the parts, or the refusal.
  Result<std::vector<std::int64_t>> place(const std::string& username, const NewOrder& o);
  // Replaces an order in progress by a new one of that price and quantity (lots, counting what the old one
  // already matched); the new order's id.
  Result<std::int64_t> amend(const std::string& username, std::int64_t id, std::int64_t qty, std::int64_t price,
                             bool useLimit);
  // Moves every open order of one stock, side and price to another price; how many moved.
  Result<int> amendAt(const std::string& username, const std::string& code, bool buy, std::int64_t fromPrice,
                      std::int64_t toPrice);
  struct Withdrawn {
    int withdrawn = 0;
    int refused = 0;  // by a forced refusal: the orders stay in progress
  };
  // Withdraws the orders in progress among `ids`.
  Withdrawn withdraw(const std::string& username, const std::vector<std::int64_t>& ids);
  // Ids of the user's orders in progress: code or "ALL", price or -1, type "BUY", "SELL" or "ALL".
  std::vector<std::int64_t> select(const std::string& username, const std::string& code, std::int64_t price,
                                   const std::string& type) const;

  // The walk's flow: a market trade fills resting orders that it crosses, best price then oldest first.
  void marketTrade(const market::Trade& t);
  // Fills resting orders now, at their own prices, up to `lots` (every remaining lot when absent);
  // the lots filled.
  std::int64_t matchNow(const std::string& code, const std::string& username, std::optional<std::int64_t> lots);

  // The next new order is refused with this message: at once (`atEntry`), or by the exchange after it was
  // accepted, as a BAD order.
  void forceRejection(std::string message, bool atEntry, int count);
  // The exchange refuses the next `count` withdrawals of orders in progress with this message.
  void forceWithdrawRefusal(std::string message, int count);

private:
  struct Forced {
    std::string message;
    bool atEntry = true;
    int remaining = 1;
  };
  Order* find(Account& a, std::int64_t id);
  std::optional<std::string> check(const Account& a, const NewOrder& o, double extraLimit, std::int64_t extraLots) const;
  double limitFor(const Account& a, const NewOrder& o) const;
  std::int64_t enter(Account& a, Order o);
  void matchOnEntry(Account& a, Order& o);
  void fill(Account& a, Order& o, std::int64_t lot, std::int64_t price);
  void release(Account& a, const Order& o);
  // Tells the market's book what of the order still rests there (nothing once it is final).
  void syncBook(Order& o);
  void emit(Change::Kind k, const std::string& user, const std::string& action = "", std::int64_t id = 0,
            std::int64_t done = 0, std::string refusal = "");
  void walkFill(const std::string& code, bool buys, std::int64_t price, std::int64_t lots, const std::string& user);

  Clock& clock_;
  market::Market& market_;
  std::map<std::string, Account> accounts_;
  std::function<void(const Change&)> listener_;
  std::int64_t nextId_ = 1001;
  std::uint64_t nextSeq_ = 1;
  std::vector<Forced> forced_;
  std::vector<Forced> withdrawRefusals_;
  bool taking_ = false;  // our own trades in the book are not the walk's flow
};

}  // namespace sim::portfolio
