#pragma once
#include <string>

#include "core/clock.hpp"
#include "market/daily_history.hpp"
#include "market/market.hpp"
#include "server/router.hpp"

namespace sim::chart {

// The broker's advanced chart page as a stand-in (`/chart`, with its script), the daily candles it draws
// (`/api/chart/history`, access token required) and a control that makes the page report a failure.
class ChartArea {
public:
  struct Deps {
    Clock& clock;
    market::Market& market;
    std::uint64_t seed;
  };
  explicit ChartArea(Deps deps) : deps_(deps), history_(deps.seed) {}
  void registerRoutes(server::Router& api, server::Router& control, server::Router& site);
  void reset();

  // "IDX:BBCA", "bbca" -> "BBCA"; "IDX:COMPOSITE" -> the composite index's code.
  static std::string codeOfSymbol(const std::string& symbol);

private:
  server::Response history(server::Request& req);
  server::Response page(server::Request& req);
  server::Response script(server::Request& req);

  Deps deps_;
  market::DailyHistory history_;
  bool fail_ = false;
};

// The page and its script, embedded at build time from sim/chart-page/.
const char* chartPageHtml();
const char* chartPageScript();

}  // namespace sim::chart
