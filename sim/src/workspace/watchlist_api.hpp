#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog_api.hpp"
#include "market/market.hpp"
#include "server/router.hpp"
#include "workspace/data_files.hpp"

namespace sim::workspace {

struct WatchlistRecord {
  std::string id;
  std::string owner;  // user name
  std::string name;
  std::string sortBy;               // "", or "alphabet" / "change", "_", "asc" / "desc"
  std::vector<std::string> items;   // stock codes, in the order the user gave them
};

// "/workspace/watchlist": each user's named lists of stocks, answered with the companies and their current
// prices from the market, in the list's sort order; and the built-in "portfolio" list of the held stocks,
// on the trading token only. Kept in the data folder when there is one.
class WatchlistArea {
public:
  static constexpr const char* kPortfolioId = "portfolio";
  static constexpr std::size_t kMaxLists = 50;
  static constexpr std::size_t kMaxItems = 200;

  struct Deps {
    market::Market& market;
    catalog::CatalogArea& catalog;
    // The codes of the stocks a user holds now (the trading account's positions).
    std::function<std::vector<std::string>(const std::string& username)> heldCodes;
    // The owner number shown as `userId`.
    std::function<long long(const std::string& username)> userNumber;
    DataDir data;
  };
  explicit WatchlistArea(Deps deps);
  void registerRoutes(server::Router& api, server::Router& control);
  void reset();

private:
  void seed();
  bool load();
  void save() const;
  WatchlistRecord* own(const std::string& id, const std::string& username);
  server::Json summary(const std::string& id, const std::string& name, const std::string& sortBy, long long userId,
                       bool portfolio) const;
  server::Json withItems(const std::string& id, const std::string& name, const std::string& sortBy, long long userId,
                         bool portfolio, const std::vector<std::string>& codes) const;
  server::Json toJson(const WatchlistRecord& w) const;
  server::Json portfolioJson(const std::string& username) const;

  server::Response list(server::Request& req);
  server::Response create(server::Request& req);
  server::Response get(server::Request& req);
  server::Response update(server::Request& req);
  server::Response rename(server::Request& req);
  server::Response remove(server::Request& req);
  server::Response updatePortfolio(server::Request& req);

  Deps deps_;
  std::vector<WatchlistRecord> lists_;              // in the order they were made
  std::map<std::string, std::string> portfolioSort_;  // by user name
  unsigned long long nextId_ = 1;
};

}  // namespace sim::workspace
