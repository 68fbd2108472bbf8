#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "market/market.hpp"
#include "portfolio/ledger.hpp"
#include "server/router.hpp"

namespace sim::history {

// One past event of an account, in Jakarta dates ("yyyy-MM-dd").
struct CashMove {
  std::string tradeDate, settleDate;
  std::int64_t atMs = 0;  // epoch milliseconds, the order of the ledger
  double amount = 0;      // credit positive, debit negative
  std::string notes;
};

struct Realized {
  std::string code;
  std::string source;  // "trade" or "dividen"
  std::string date;
  std::int64_t atMs = 0;
  double profit = 0, profitP = 0;
};

struct Past {
  std::vector<CashMove> moves;   // oldest first
  std::vector<Realized> realized;
};

// The past of a seeded account before today: the buys behind its positions, round trips of other stocks,
// dividends of what it holds, and deposits and withdrawals; the same for the same seed and account.
Past generatePast(const portfolio::Account& a, double cashBeforeToday, const market::Market& market,
                  std::uint64_t seed, const std::string& today);

// "yyyy-MM-dd" shifted by whole days, and by exchange days (weekdays).
std::string addDays(const std::string& date, int days);
std::string addWeekdays(const std::string& date, int days);

// The realized list, its total and the cash ledger of the trading account: the generated past joined with
// the day's fills of the ledger, so the ledger ends on the account's current cash.
class HistoryArea {
public:
  struct Deps {
    Clock& clock;
    market::Market& market;
    portfolio::Ledger& ledger;
    std::uint64_t seed;
  };
  explicit HistoryArea(Deps deps) : deps_(deps) {}
  void registerRoutes(server::Router& api);
  // Forgets the generated past; it is drawn again from the accounts as they are now.
  void reset() { past_.clear(); }

private:
  const Past& pastOf(const portfolio::Account& a);
  std::string today() const;
  std::vector<CashMove> moves(const portfolio::Account& a);
  // The day's fills of the ledger, one move per order.
  std::vector<CashMove> todayMoves(const portfolio::Account& a) const;
  std::vector<Realized> realized(const portfolio::Account& a);
  server::Response profit(server::Request& req);
  server::Response profitTotal(server::Request& req);
  server::Response trxHistory(server::Request& req);

  Deps deps_;
  std::map<std::string, Past> past_;
};

}  // namespace sim::history
