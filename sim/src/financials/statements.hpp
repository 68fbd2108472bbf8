#pragma once
#include <chrono>
#include <string>

#include "core/clock.hpp"
#include "server/router.hpp"

namespace sim::financials {

enum class Granularity { Annually, Quarterly };
enum class Statement { IncomeStatement, BalanceSheet, CashFlow, MarketInfo, FinancialRatio };

// The published statements of a listed stock, one record per period, oldest first: five years, or the last
// eight quarters before today's. Invented but consistent: the balance sheet balances, its sub-totals add up,
// the cash flow ends at the balance sheet's cash, and the ratios are computed from the statements.
// Null for a code that is not a listed stock.
server::Json statement(const std::string& code, Statement which, Granularity granularity, std::chrono::sys_days today);

// `/analytics/financial/{code}/{statement}?granularity=annually|quarterly` (annually when absent).
void registerRoutes(server::Router& api, const Clock& clock);

}  // namespace sim::financials
