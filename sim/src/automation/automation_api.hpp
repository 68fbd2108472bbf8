#pragma once
#include "automation/auto_orders.hpp"
#include "server/router.hpp"

namespace sim::automation {

// The automated-order area on the trading token: stop loss, trailing stop, conditional order and take
// profit, each under its own path segment, listed, created, amended and withdrawn (one or all).
class AutomationArea {
public:
  AutomationArea(Clock& clock, market::Market& market, portfolio::Ledger& ledger) : orders_(clock, market, ledger) {}
  void registerRoutes(server::Router& api, server::Router& control);
  void reset() { orders_.reset(); }
  AutoOrders& orders() { return orders_; }

  static server::Json toJson(const AutoOrder& o);

private:
  AutoOrders orders_;
};

}  // namespace sim::automation
