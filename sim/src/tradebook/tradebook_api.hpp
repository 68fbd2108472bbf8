#pragma once
#include "market/market.hpp"
#include "server/router.hpp"

namespace sim::tradebook {

// The trade book: the day's executed volume of a stock by minute and by price, and the intraday price
// line of a stock or an index, all read from the market's tape.
class TradeBookArea {
public:
  // Items per answer of the by-minute book's two paths, ".../{code}/time" and ".../{code}/chart": a whole day
  // (about 420 trading minutes) in two polls. The price line ("/trade-book/chart/{code}/price") is not paged.
  static constexpr std::size_t kPageSize = 240;

  struct Deps {
    market::Market& market;
  };
  explicit TradeBookArea(Deps deps) : deps_(deps) {}
  void registerRoutes(server::Router& api);

private:
  server::Response time(server::Request& req);
  server::Response chart(server::Request& req);
  server::Response price(server::Request& req);
  server::Response priceChart(server::Request& req);
  const market::StockTape* stockTape(server::Request& req, server::Response& error) const;

  Deps deps_;
};

}  // namespace sim::tradebook
