#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "identity/accounts.hpp"
#include "portfolio/portfolio_api.hpp"
#include "server/router.hpp"
#include "workspace/data_files.hpp"

namespace sim::cash {

// Money in and out of the RDN and the exercise of rights and warrants, all on the trading token.
// Withdrawals take the amount and the transfer fee from the account at once and are processed a while
// later on sim's clock; deposits arrive through the control surface. Movements and exercise requests
// are kept in the data folder when there is one, and the kept movements are applied again to the seeded
// accounts at start, so the cash agrees with the history.
class CashArea {
public:
  static constexpr double kProcessingSeconds = 10 * 60;
  static constexpr std::int64_t kMinWithdrawal = 10'000;
  // Requests on the last day of a period are taken only during Session I.
  static constexpr int kLastDayCloseMinute = 12 * 60;

  struct Deps {
    Clock& clock;
    portfolio::PortfolioArea& portfolio;
    identity::Accounts& accounts;
    workspace::DataDir data;
  };
  explicit CashArea(Deps deps);
  void registerRoutes(server::Router& api, server::Router& control);
  // Back to the seed; call after the portfolio's reset.
  void reset();

private:
  struct Movement {
    std::int64_t id = 0;
    std::string username;
    bool deposit = false;
    std::int64_t amount = 0;
    std::int64_t fee = 0;
    std::string note;
    double at = 0;  // wall-clock seconds since the epoch
  };
  struct Offer {
    std::int64_t id = 0;
    std::string code;
    std::int64_t redeemPrice = 0;
    std::string startDate, expireDate;  // yyyy-MM-dd, Jakarta days
    server::Json company;
  };
  struct ExerciseOrder {
    std::int64_t id = 0;
    std::string username;
    std::int64_t offerId = 0;
    std::int64_t qty = 0;
    std::int64_t price = 0;
  };

  server::Response history(server::Request& req);
  server::Response withdraw(server::Request& req);
  server::Response deposit(server::Request& req);
  server::Response exercise(server::Request& req);
  server::Response setExercise(server::Request& req);
  server::Response createExercise(server::Request& req);
  server::Response amendExercise(server::Request& req);
  // The refusal's message when `offer` takes no request now; nothing when it does.
  std::optional<std::string> closed(const Offer& offer) const;
  // The refusal's message when `qty` units at `price` cannot be exercised from the account.
  std::optional<std::string> unaffordable(const std::string& username, const std::string& code, std::int64_t qty,
                                          std::int64_t price, std::optional<std::int64_t> total) const;

  double wallSeconds() const;
  server::Json movementJson(const Movement& m) const;
  server::Json offerJson(const Offer& o, const std::string& username) const;
  Offer* offerById(std::int64_t id);
  ExerciseOrder* orderOf(const std::string& username, std::int64_t offerId);
  void seedOffers();
  Offer makeOffer(const std::string& code, std::int64_t price, std::string start, std::string expire);
  // Applies a movement to the ledger's account; false when there is no such account.
  bool apply(const Movement& m, bool announce);
  bool load();
  void save() const;

  Deps deps_;
  std::vector<Movement> movements_;  // oldest first
  std::map<std::string, Offer> offers_;  // by code
  std::vector<ExerciseOrder> orders_;
  std::int64_t nextId_ = 1;
  std::int64_t nextOfferId_ = 1;
};

}  // namespace sim::cash
