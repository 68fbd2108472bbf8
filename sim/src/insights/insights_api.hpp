#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "market/daily_history.hpp"
#include "market/market.hpp"
#include "server/router.hpp"

namespace sim::insights {

// The trend meter (each stock's trend read from its daily history, the list and one company's detail with
// its pivot levels) and the foreign investors' net buying and selling in the first session, all under the
// access token.
class InsightsArea {
public:
  struct Deps {
    Clock& clock;
    market::Market& market;
    std::uint64_t seed;
    std::function<std::string()> baseUrl;
  };
  // The first session ends at 12:00 Jakarta time.
  static constexpr int kSessionOneEnd = 12 * 60;

  explicit InsightsArea(Deps deps) : deps_(std::move(deps)), history_(deps_.seed) {}
  void registerRoutes(server::Router& api);
  void reset() { history_.reset(deps_.seed); }

private:
  server::Response trendList(server::Request& req);
  server::Response trendDetail(server::Request& req);
  server::Response middayActivity(server::Request& req);

  // A listed, tradable stock's candles, oldest first; empty for anything else.
  std::vector<market::DailyCandle> candles(const std::string& code) const;

  Deps deps_;
  market::DailyHistory history_;
};

}  // namespace sim::insights
