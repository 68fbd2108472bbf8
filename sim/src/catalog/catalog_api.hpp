#pragma once
#include <functional>
#include <string>

#include "core/clock.hpp"
#include "market/market.hpp"
#include "server/router.hpp"

namespace sim::catalog {

// The catalog, misc and movers areas: companies and their prices, order-book snapshots, special boards,
// sectors and indices, the session state and the server clock, and the day's movers, all read from the
// simulated market.
class CatalogArea {
public:
  struct Deps {
    Clock& clock;
    market::Market& market;
    std::function<std::string()> baseUrl;
  };
  explicit CatalogArea(Deps deps) : deps_(std::move(deps)) {}
  void registerRoutes(server::Router& api, server::Router& control);

  server::Json price(const market::Quote& q) const;
  server::Json company(const std::string& code) const;  // null for an unknown code
  server::Json orderBook(const std::string& code) const;

private:
  server::Response search(server::Request& req);
  server::Response byCode(server::Request& req);
  server::Response priceOf(server::Request& req);
  server::Response priceMany(server::Request& req);
  server::Response bookOf(server::Request& req);
  server::Response profile(server::Request& req);
  server::Response special(server::Request& req);
  server::Response movers(server::Request& req);
  server::Response indexList(bool sectors);
  server::Response logo(server::Request& req);

  Deps deps_;
};

// Upper-case stock code from a path or query (codes are matched without regard to case).
std::string normalizeCode(std::string code);

}  // namespace sim::catalog
