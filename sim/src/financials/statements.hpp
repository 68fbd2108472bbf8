#pragma once
#include <chrono>
#include <string>

#include "core/clock.hpp"
#include "market/daily_history.hpp"
#include "server/router.hpp"

namespace sim::financials {

enum class Granularity { Annually, Quarterly };
enum class Statement { IncomeStatement, BalanceSheet, CashFlow, MarketInfo, FinancialRatio };

// The published statements of a listed stock, one record per period, oldest first: five years, or the last
// eight quarters before today's. Invented but consistent: the balance sheet balances, its sub-totals add up,
// the cash flow ends at the balance sheet's cash, and the ratios are computed from the statements, a quarter's
// flows counted four times. Prices at a period's end and the 52-week range come from the daily history.
// Null for a code that is not a listed stock; no records for a right or warrant.
server::Json statement(const std::string& code, Statement which, Granularity granularity, std::chrono::sys_days today,
                       const market::DailyHistory& history);

// `/analytics/financial/{code}/{statement}?granularity=annually|quarterly` (annually when absent).
void registerRoutes(server::Router& api, const Clock& clock, const market::DailyHistory& history);

}  // namespace sim::financials
