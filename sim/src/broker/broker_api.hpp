#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "broker/broker_history.hpp"
#include "broker/pivots.hpp"
#include "core/clock.hpp"
#include "market/daily_history.hpp"
#include "market/market.hpp"
#include "server/router.hpp"

namespace sim::broker {

// The broker-analytics area (who bought and sold what over a range of trading days) and the pivot area
// (support and resistance levels, trading ideas), all under the access token. A range answers from the
// generated past year and, on a trading day, today as the market stands; days outside it hold nothing.
class BrokerArea {
public:
  struct Deps {
    Clock& clock;
    market::Market& market;
    std::uint64_t seed;
    std::function<std::string()> baseUrl;
  };
  explicit BrokerArea(Deps deps) : deps_(std::move(deps)), history_(deps_.seed), flows_(deps_.seed) {}
  void registerRoutes(server::Router& api);
  void reset();

private:
  server::Response list(server::Request& req);
  server::Response summary(server::Request& req);
  server::Response activity(server::Request& req);
  server::Response topStocks(server::Request& req);
  server::Response rank(server::Request& req);
  server::Response pivot(server::Request& req);
  server::Response ideas(server::Request& req);

  std::vector<market::DailyCandle> candles(const std::string& code) const;
  // Every counted flow of the stock's days in [start, end].
  void eachFlow(const std::string& code, std::chrono::sys_days start, std::chrono::sys_days end,
                const std::function<void(const Participation&)>& visit) const;
  std::vector<TradingIdea> allIdeas() const;
  server::Json ideaJson(const TradingIdea& idea) const;

  Deps deps_;
  market::DailyHistory history_;
  BrokerHistory flows_;
};

}  // namespace sim::broker
