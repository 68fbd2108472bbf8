#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog_api.hpp"
#include "core/clock.hpp"
#include "identity/accounts.hpp"
#include "market/market.hpp"
#include "portfolio/ledger.hpp"
#include "portfolio/order_queue.hpp"
#include "server/router.hpp"
#include "stream/hub.hpp"

namespace sim::portfolio {

// Frames of the trade connection, as its "portfolio" channel carries them.
std::string orderFrame(const Order& o, const std::string& action, std::int64_t doneField);
std::string balanceFrame(const server::Json& balance);
std::string stockFrame(const server::Json& positions);

// The portfolio area on the trading token: today's orders and their entry, amendment and withdrawal, done
// orders and their export, positions, haircuts, the balance and the exercise offers of rights and warrants;
// every change goes out on /trade.
class PortfolioArea {
public:
  struct Deps {
    Clock& clock;
    market::Market& market;
    identity::Accounts& accounts;
    catalog::CatalogArea& catalog;
    stream::StreamHub& streams;
  };
  explicit PortfolioArea(Deps deps);
  void registerRoutes(server::Router& api, server::Router& control);
  void reset();
  // Called with every market trade (the walk's flow).
  void onMarketTrade(const market::Trade& t) { ledger_.marketTrade(t); }
  Ledger& ledger() { return ledger_; }
  // Sends the account's balance frame after a change made outside the ledger (cash movements).
  void balanceChanged(const std::string& username);
  market::Market& market() { return deps_.market; }
  catalog::CatalogArea& catalog() { return deps_.catalog; }

  server::Json balance(const Account& a) const;
  server::Json positions(const Account& a, bool withCompany) const;
  server::Json orderJson(const Order& o) const;

private:
  Account* accountOf(const server::Request& req);
  void publish(const Change& c);
  server::Response createOrder(server::Request& req);
  server::Response amendOrder(server::Request& req);
  server::Response batchAmend(server::Request& req);
  // The exchange queue of one side and price, paged after a cursor id, and one order's place in it.
  server::Response orderQueue(server::Request& req);
  server::Response orderQueuePosition(server::Request& req);
  // The queue the request names; nothing with `error` set for a bad query, empty for an unknown code.
  std::optional<std::vector<QueueEntry>> queueOf(server::Request& req, std::string& error);
  server::Response batchCancel(server::Request& req);
  server::Response cancelIds(server::Request& req);
  server::Response done(server::Request& req);
  server::Response exportDone(server::Request& req);

  Deps deps_;
  Ledger ledger_;
};

}  // namespace sim::portfolio
