/*
 * Invents financial statements that stay the same for a given stock and period. pick hashes the
 * stock code with a salt into a number within a range; figuresOf builds a whole set of accounts
 * from such numbers, and the record functions turn that set into the JSON of one statement. Totals
 * are computed first and the last item of each group takes the remainder, so the columns add up
 * exactly. Prices come from the shared daily history, cut off at each period's end. statement ties
 * these together for all periods, and the routes only choose the kind and the granularity.
 */
#include "financials/statements.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "catalog/catalog_api.hpp"
#include "market/daily_history.hpp"
#include "market/instruments.hpp"

namespace sim::financials {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

using Money = std::int64_t;

// Xors in each byte and multiplies by the 64-bit FNV prime; the unsigned wrap-around is part of
// the hash. Unlike std::hash, the result does not depend on the standard library, so the figures
// stay the same across builds.
std::uint64_t hashOf(const std::string& text, std::uint64_t salt) {
  std::uint64_t h = 1469598103934665603ULL ^ salt;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

// A stable number in [lo, hi) for a code, a period and a purpose.
double pick(const std::string& code, std::uint64_t salt, double lo, double hi) {
  // Dropping 11 bits leaves 53, exactly what a double can hold, and scaling by 2^-53 puts the
  // result in [0, 1). Each salt stands for one purpose: reusing one ties two figures together, and
  // changing one changes the published numbers.
  const double unit = static_cast<double>(hashOf(code, salt) >> 11) * 0x1.0p-53;
  return lo + (hi - lo) * unit;
}

// Rounds to the nearest whole unit, so parts taken separately may miss their total by a few units;
// that is why each group below computes its last item by subtraction.
Money part(Money whole, double share) { return static_cast<Money>(std::llround(static_cast<double>(whole) * share)); }
double round2(double v) { return std::round(v * 100.0) / 100.0; }
// A zero denominator gives 0.0, which keeps infinities and NaN out of the JSON.
double ratio(double a, double b) { return b == 0 ? 0.0 : round2(a / b); }

// figuresOf reads only index and quarter; label goes into the answer and end selects prices.
struct Period {
  std::string label;
  int index;       // 0 for the oldest shown; -1 for the one before it (the cash flow's start)
  bool quarter;
  // Left at its default for the period before the oldest one, which is used for its cash alone.
  std::chrono::sys_days end{};  // the period's last calendar day
};

// A quarter's flows (sales, earnings, EBIT) count four times, so every quarterly ratio is a yearly rate like
// the annual ones.
double annualised(bool quarter) { return quarter ? 4.0 : 1.0; }

// Returns periods oldest first, with indices rising from 0. In May 2024 the years are 2019 to
// 2023, and the quarters run from Q2 2022 to Q1 2024.
std::vector<Period> periods(Granularity g, std::chrono::sys_days today) {
  const std::chrono::year_month_day ymd{today};
  const int year = static_cast<int>(ymd.year());
  std::vector<Period> v;
  using namespace std::chrono;
  if (g == Granularity::Annually) {
    for (int i = 0; i < 5; ++i) {
      const int y = year - 5 + i;
      v.push_back({std::to_string(y), i, false, sys_days{std::chrono::year{y} / December / last}});
    }
    return v;
  }
  // The quarter before the current one is the newest published.
  int q = static_cast<int>((static_cast<unsigned>(ymd.month()) - 1) / 3);  // 0-based current quarter
  int y = year;
  std::vector<Period> back;
  for (int i = 0; i < 8; ++i) {
    // The step back comes before the first use, which leaves out the current quarter. In May q
    // starts at 1 and the first entry is quarter 0, Q1; the next step wraps to Q4 of the year
    // before.
    if (--q < 0) {
      q = 3;
      --y;
    }
    const month lastMonth{static_cast<unsigned>(q * 3 + 3)};
    back.push_back({"Q" + std::to_string(q + 1) + " " + std::to_string(y), 7 - i, true,
                    sys_days{std::chrono::year{y} / lastMonth / last}});
  }
  // The quarters were collected newest first, with indices counting down from 7, so reversing puts
  // both into ascending order.
  std::reverse(back.begin(), back.end());
  return back;
}

std::int64_t listedShares(const market::Listing& l) {
  // Between 2 and 40 billion shares, cut down to a multiple of 100. The salt is fixed, so every
  // statement and the ranking see the same count for a stock.
  return static_cast<std::int64_t>(pick(l.code, 11, 2.0, 40.0) * 1e9) / 100 * 100;
}

// The stock's daily history, reaching 52 weeks before the oldest period's end; the chart shows its newest part.
class PriceHistory {
public:
  PriceHistory(const market::DailyHistory& history, const market::Listing& l, std::chrono::sys_days today,
               std::chrono::sys_days oldestEnd) {
    // The extra week beyond 52 leaves some slack at the start of the window. Calendar days are
    // then turned into weekdays: a span of 400 days asks for 57 * 5 + 5 = 290.
    const auto span = (today - (oldestEnd - std::chrono::weeks{53})).count();
    const int weekdays = static_cast<int>(span / 7 * 5 + 5);
    days_ = history.past(l.code, l.prevClose, false, l.accel ? 1 : 50, today,
                         std::max(weekdays, market::DailyHistory::kPastDays));
  }
  // The close of the period's last trading day.
  double closeAt(std::chrono::sys_days end) const {
    // Starting from the first candle's close covers a date before the history begins; with no
    // candles at all the answer is 1.0. The early break relies on days_ running from old to new.
    double close = days_.empty() ? 1.0 : static_cast<double>(days_.front().close);
    for (const auto& d : days_) {
      if (d.day > end) break;
      close = static_cast<double>(d.close);
    }
    return close;
  }
  // The highest high and lowest low of the 52 weeks up to the period's end.
  std::pair<std::int64_t, std::int64_t> range52(std::chrono::sys_days end) const {
    // The window leaves out the day exactly 52 weeks back and includes the end day. A low of 0
    // means nothing has been seen yet, so a window without candles returns zero for both.
    std::int64_t hi = 0, lo = 0;
    for (const auto& d : days_) {
      if (d.day > end) break;
      if (d.day <= end - std::chrono::weeks{52}) continue;
      hi = std::max(hi, d.high);
      lo = lo == 0 ? d.low : std::min(lo, d.low);
    }
    return {hi, lo};
  }

private:
  std::vector<market::DailyCandle> days_;
};

// All amounts are whole numbers. Costs, taxes and liabilities are held as positive amounts and
// subtracted where a total needs it; fx may have either sign.
struct Figures {
  // income
  Money totalSales, cogs, grossProfit, operatingCost, ga, operatingProfit, financeIncome, financeCost, fx, associates,
      otherIncome, otherExpenses, ebt, tax, netIncome, owners, nci;
  // balance
  Money cash, arThird, arRelated, otherArThird, otherArRelated, inventories, advance, prepaidTaxes, otherCurrent,
      currentAsset;
  Money otherNonCurrentRec, investAssoc, deferredTaxAsset, goodwill, fixedAsset, otherNonCurrent, nonCurrent, totalAsset;
  Money stLoans, apThird, apRelated, otherApThird, otherApRelated, advThird, advRelated, accruals, stPostEmp, taxesPayables,
      currentLiabilities;
  Money deferredTaxLiab, ltLoans, ltPostEmp, otherLongTerm, longTermLiabilities, totalLiabilities;
  Money totalEquity, shareCapital, paidUp, retainedApprop, retainedUnapprop;
};

Figures figuresOf(const market::Listing& l, const Period& p) {
  const std::string& c = l.code;
  // Gives the varying figures their own salt for each period. Adding 2 keeps the value positive
  // even for index -1, and the two multipliers keep a year and a quarter with the same index
  // apart.
  const std::uint64_t s = static_cast<std::uint64_t>(p.index + 2) * (p.quarter ? 31 : 17);
  const double shares = static_cast<double>(listedShares(l));
  // Yearly sales grow with the periods; a quarter is about a fourth of a year.
  const double yearly = static_cast<double>(l.prevClose) * shares * pick(c, 1, 0.25, 1.1);
  // Without the random part, growth for the years goes from 0.8 + 0.2 * 1/5 = 0.84 at the oldest
  // to 1.0 at the newest, and index -1 gives 0.8. The random part adds or takes off at most 0.03.
  const int steps = p.quarter ? 8 : 5;
  const double growth = 0.8 + 0.2 * (static_cast<double>(p.index + 1) / steps) + pick(c, 200 + s, -0.03, 0.03);
  const double basis = yearly * growth;
  Figures f{};
  // Only the sales are cut to a fourth for a quarter; basis stays a yearly amount because the
  // balance sheet is derived from it.
  f.totalSales = static_cast<Money>(basis / (p.quarter ? 4 : 1));
  // The stock's own cost share lies between 0.5 and 0.75 and shifts by at most 0.02 per period, so
  // margins move a little without jumping.
  f.cogs = part(f.totalSales, pick(c, 2, 0.5, 0.75) + pick(c, 300 + s, -0.02, 0.02));
  f.grossProfit = f.totalSales - f.cogs;
  f.ga = part(f.totalSales, pick(c, 3, 0.04, 0.09));
  // The general and administrative cost is contained in the operating cost, so it must not be
  // subtracted again further down.
  f.operatingCost = f.ga + part(f.totalSales, pick(c, 4, 0.02, 0.06));
  f.operatingProfit = f.grossProfit - f.operatingCost;
  f.financeIncome = part(f.totalSales, pick(c, 5, 0.003, 0.015));
  f.financeCost = part(f.totalSales, pick(c, 6, 0.005, 0.03));
  f.fx = part(f.totalSales, pick(c, 400 + s, -0.005, 0.005));
  f.associates = part(f.totalSales, pick(c, 7, 0.0, 0.006));
  f.otherIncome = part(f.totalSales, pick(c, 8, 0.001, 0.006));
  f.otherExpenses = part(f.totalSales, pick(c, 9, 0.001, 0.005));
  f.ebt = f.operatingProfit + f.financeIncome - f.financeCost + f.fx + f.associates + f.otherIncome - f.otherExpenses;
  // Tax is 22 percent of a profit and zero otherwise, so a loss would pass through to net income
  // unchanged.
  f.tax = f.ebt > 0 ? part(f.ebt, 0.22) : 0;
  f.netIncome = f.ebt - f.tax;
  f.owners = part(f.netIncome, pick(c, 10, 0.85, 1.0));
  f.nci = f.netIncome - f.owners;

  // The balance sheet scales with a year's sales, also for a quarter.
  f.totalAsset = part(static_cast<Money>(basis), pick(c, 20, 1.1, 1.8));
  f.currentAsset = part(f.totalAsset, pick(c, 21, 0.3, 0.5));
  f.cash = part(f.currentAsset, 0.25 + pick(c, 500 + s, 0.0, 0.1));
  f.arThird = part(f.currentAsset, 0.2);
  f.arRelated = part(f.currentAsset, 0.03);
  f.otherArThird = part(f.currentAsset, 0.02);
  f.otherArRelated = part(f.currentAsset, 0.01);
  f.inventories = part(f.currentAsset, 0.22);
  f.advance = part(f.currentAsset, 0.04);
  f.prepaidTaxes = part(f.currentAsset, 0.03);
  // The items above take 80 to 90 percent of the current assets, depending on cash, so the
  // remainder stays positive at 10 to 20 percent. Raising a share has to leave room here.
  f.otherCurrent = f.currentAsset - f.cash - f.arThird - f.arRelated - f.otherArThird - f.otherArRelated - f.inventories -
                   f.advance - f.prepaidTaxes;
  f.nonCurrent = f.totalAsset - f.currentAsset;
  f.otherNonCurrentRec = part(f.nonCurrent, 0.03);
  f.investAssoc = part(f.nonCurrent, 0.08);
  f.deferredTaxAsset = part(f.nonCurrent, 0.02);
  f.goodwill = part(f.nonCurrent, pick(c, 22, 0.0, 0.06));
  f.fixedAsset = part(f.nonCurrent, 0.7);
  // The same pattern: the named items take 83 to 89 percent, depending on goodwill, and the rest
  // lands here.
  f.otherNonCurrent = f.nonCurrent - f.otherNonCurrentRec - f.investAssoc - f.deferredTaxAsset - f.goodwill - f.fixedAsset;

  f.totalLiabilities = part(f.totalAsset, pick(c, 23, 0.3, 0.65));
  f.currentLiabilities = part(f.totalLiabilities, pick(c, 24, 0.35, 0.55));
  f.stLoans = part(f.currentLiabilities, 0.3);
  f.apThird = part(f.currentLiabilities, 0.25);
  f.apRelated = part(f.currentLiabilities, 0.03);
  f.otherApThird = part(f.currentLiabilities, 0.05);
  f.otherApRelated = part(f.currentLiabilities, 0.02);
  f.advThird = part(f.currentLiabilities, 0.04);
  f.advRelated = part(f.currentLiabilities, 0.01);
  f.accruals = part(f.currentLiabilities, 0.1);
  f.stPostEmp = part(f.currentLiabilities, 0.02);
  // The fixed shares above add up to 0.82, which leaves about 18 percent for taxes payable.
  f.taxesPayables = f.currentLiabilities - f.stLoans - f.apThird - f.apRelated - f.otherApThird - f.otherApRelated -
                    f.advThird - f.advRelated - f.accruals - f.stPostEmp;
  f.longTermLiabilities = f.totalLiabilities - f.currentLiabilities;
  f.deferredTaxLiab = part(f.longTermLiabilities, 0.1);
  f.ltLoans = part(f.longTermLiabilities, 0.6);
  f.ltPostEmp = part(f.longTermLiabilities, 0.1);
  f.otherLongTerm = f.longTermLiabilities - f.deferredTaxLiab - f.ltLoans - f.ltPostEmp;

  // Liabilities are 30 to 65 percent of the assets, so equity stays positive and the ratios that
  // divide by it have a usable denominator.
  f.totalEquity = f.totalAsset - f.totalLiabilities;
  // Every issued share is paid up; the retained earnings make up the rest of the equity.
  f.paidUp = std::min<Money>(static_cast<Money>(shares) * 100, part(f.totalEquity, 0.3));
  f.shareCapital = f.paidUp;
  f.retainedApprop = part(f.totalEquity, 0.05);
  // Paid-up capital is capped at 30 percent of the equity and the appropriated part is 5 percent,
  // so at least about 65 percent remains here and the four equity figures balance.
  f.retainedUnapprop = f.totalEquity - f.paidUp - f.retainedApprop;
  return f;
}

// Expenses go out as positive numbers; ebt and netIncome have already taken them off.
Json incomeRecord(const Figures& f) {
  return Json{{"totalSales", f.totalSales},
              {"cogs", f.cogs},
              {"grossProfit", f.grossProfit},
              {"operatingCost", f.operatingCost},
              {"generalAndAdministrativeExpenses", f.ga},
              {"operatingProfit", f.operatingProfit},
              {"financeIncome", f.financeIncome},
              {"financeCost", f.financeCost},
              {"gainLossOnForeignExchange", f.fx},
              {"sharesOfNetIncomeLossInAssociatesAndJointVenture", f.associates},
              {"otherIncome", f.otherIncome},
              {"otherExpenses", f.otherExpenses},
              {"ebt", f.ebt},
              {"tax", f.tax},
              {"netIncome", f.netIncome},
              {"profitAttributableToOwnersOfTheParent", f.owners},
              {"profitAttributableToNonControllingInterest", f.nci}};
}

Json balanceRecord(const Figures& f) {
  return Json{{"currentAsset", f.currentAsset},
              {"cashAndEquivalent", f.cash},
              {"accountReceivablesThirdParties", f.arThird},
              {"accountReceivablesRelatedParties", f.arRelated},
              {"otherAccountReceivablesThirdParties", f.otherArThird},
              {"otherAccountReceivablesRelatedParties", f.otherArRelated},
              {"inventories", f.inventories},
              {"advancePayment", f.advance},
              {"prepaidTaxes", f.prepaidTaxes},
              {"otherCurrentAsset", f.otherCurrent},
              {"nonCurrentAssets", f.nonCurrent},
              {"otherNonCurrentReceivables", f.otherNonCurrentRec},
              {"investmentsInAssociatesAndJointVenture", f.investAssoc},
              {"deferredTaxAsset", f.deferredTaxAsset},
              {"goodwill", f.goodwill},
              {"fixedAsset", f.fixedAsset},
              {"otherNonCurrentAsset", f.otherNonCurrent},
              {"totalAsset", f.totalAsset},
              {"currentLiabilities", f.currentLiabilities},
              {"shortTermLoans", f.stLoans},
              {"accountPayablesThirdParties", f.apThird},
              {"accountPayablesRelatedParties", f.apRelated},
              {"otherAccountPayablesThirdParties", f.otherApThird},
              {"otherAccountPayablesRelatedParties", f.otherApRelated},
              {"currentAdvancesFromCustomersThirdParties", f.advThird},
              {"currentAdvancesFromCustomersRelatedParties", f.advRelated},
              {"accruals", f.accruals},
              {"shortTermPostEmploymentBenefitsObligation", f.stPostEmp},
              {"taxesPayables", f.taxesPayables},
              {"longTermLiabilities", f.longTermLiabilities},
              {"deferredTaxLiabilities", f.deferredTaxLiab},
              {"longTermLoansNetOfCurrentMaturitiesBankLoans", f.ltLoans},
              {"longTermPostEmploymentBenefitsObligation", f.ltPostEmp},
              {"otherLongTermLiabilities", f.otherLongTerm},
              {"totalLiabilities", f.totalLiabilities},
              {"totalEquity", f.totalEquity},
              {"shareCapital", f.shareCapital},
              {"paidUpCapital", f.paidUp},
              {"retainedEarningAppropriated", f.retainedApprop},
              {"retainedEarningUnappropriated", f.retainedUnapprop}};
}

Json cashFlowRecord(const market::Listing& l, const Period& p, const Figures& f) {
  // Recomputes the previous period from its index alone. Since figuresOf returns the same figures
  // for the same index, each record's opening cash equals the closing cash of the record before
  // it.
  const Figures before = figuresOf(l, Period{p.label, p.index - 1, p.quarter});
  const Money net = f.cash - before.cash;
  const Money operating = part(f.netIncome, 1.3);
  const Money investing = -part(f.fixedAsset, p.quarter ? 0.02 : 0.08);
  // Financing is whatever makes the three flows meet the change in cash: with a change of 10,
  // operating 130 and investing -80, it comes to -40.
  return Json{{"cashFlowFromOperatingActivities", operating},
              {"cashFlowFromInvestingActivities", investing},
              {"cashFlowFromFinancingActivities", net - operating - investing},
              {"netIncreaseInCashAndCash", net},
              {"beginningCashAndCashEquivalent", before.cash},
              {"endingCashAndCashEquivalent", f.cash}};
}

Json ratioRecord(const market::Listing& l, const Period& p, const Figures& f, double price) {
  const double shares = static_cast<double>(listedShares(l));
  // Market value plus short-term and long-term loans, less cash.
  const double ev = price * shares + static_cast<double>(f.stLoans + f.ltLoans - f.cash);
  const double k = annualised(p.quarter);
  // Finance cost is added back to the pre-tax result, while finance income stays in. The factor k
  // applies to flows only; balance sheet amounts already describe a full-size company.
  const double ebit = k * static_cast<double>(f.ebt + f.financeCost);
  // Straight-line depreciation of the fixed assets over ten years.
  const double ebitda = ebit + static_cast<double>(f.fixedAsset) / 10.0;
  // Depreciation above is not multiplied by k, because a tenth of the fixed assets is a yearly
  // amount already.
  const double sales = k * static_cast<double>(f.totalSales);
  const double netIncome = k * static_cast<double>(f.netIncome);
  // Percentages are multiplied by 100 before ratio rounds them, which keeps two decimals of the
  // percentage: 0.1234 becomes 12.34.
  return Json{{"earningPerShares", ratio(netIncome, shares)},
              {"bookValuePerShare", ratio(static_cast<double>(f.totalEquity), shares)},
              {"enterpriseValue", static_cast<Money>(std::llround(ev))},
              {"evEbit", ratio(ev, ebit)},
              {"evEbitda", ratio(ev, ebitda)},
              {"evRevenue", ratio(ev, sales)},
              {"cashRatio", ratio(static_cast<double>(f.cash), static_cast<double>(f.currentLiabilities))},
              {"currentRatio", ratio(static_cast<double>(f.currentAsset), static_cast<double>(f.currentLiabilities))},
              {"quickRatio", ratio(static_cast<double>(f.currentAsset - f.inventories), static_cast<double>(f.currentLiabilities))},
              {"debtToAssetRatio", ratio(static_cast<double>(f.totalLiabilities), static_cast<double>(f.totalAsset))},
              {"debtToEquityRatio", ratio(static_cast<double>(f.totalLiabilities), static_cast<double>(f.totalEquity))},
              {"returnOnAsset", ratio(100.0 * netIncome, static_cast<double>(f.totalAsset))},
              {"returnOnEquity", ratio(100.0 * netIncome, static_cast<double>(f.totalEquity))},
              {"netProfitMargin", ratio(100.0 * netIncome, sales)},
              {"operatingProfitMargin", ratio(100.0 * k * static_cast<double>(f.operatingProfit), sales)},
              {"ebitMargin", ratio(100.0 * ebit, sales)},
              {"grossProfitMarginPercentage", ratio(100.0 * k * static_cast<double>(f.grossProfit), sales)},
              {"totalAssetTurnover", ratio(sales, static_cast<double>(f.totalAsset))}};
}

Json marketInfoRecord(const market::Listing& l, const Period& p, const Figures& f, const PriceHistory& prices,
                      const std::vector<Period>& all, const std::vector<std::pair<std::int64_t, PriceHistory>>& others) {
  const double shares = static_cast<double>(listedShares(l));
  const double price = prices.closeAt(p.end);
  // Left unrounded, so that the price multiple below is rounded only once.
  const double eps = annualised(p.quarter) * static_cast<double>(f.netIncome) / shares;
  const double bvps = static_cast<double>(f.totalEquity) / shares;
  const auto [high52, low52] = prices.range52(p.end);
  // In this record earningPerShares and bookValuePerShare hold the price divided by the per-share
  // value, while ratioRecord uses the same names for the per-share values themselves. The haircut
  // comes out as 0, 25, 50, 75 or 100.
  Json r{{"highest52Price", high52},
         {"lowest52Price", low52},
         {"earningPerShares", eps == 0 ? 0.0 : round2(price / eps)},
         {"bookValuePerShare", bvps == 0 ? 0.0 : round2(price / bvps)},
         {"marketCapitalization", static_cast<Money>(std::llround(price * shares))},
         {"listedShares", static_cast<Money>(shares)},
         {"haircut", static_cast<int>(pick(l.code, 30, 0, 5)) * 25 % 125}};
  // The rank among the listed stocks at the same period's end; the oldest period was not ranked.
  if (p.index != all.front().index) {
    // One plus the number of stocks worth strictly more, so equal values share a rank. The stock
    // itself is not in others, and its own value uses the same price and share count as
    // marketCapitalization.
    int rank = 1;
    const double mine = price * shares;
    for (const auto& [otherShares, otherPrices] : others)
      if (otherPrices.closeAt(p.end) * static_cast<double>(otherShares) > mine) ++rank;
    r["marketCapitalizationRank"] = rank;
  }
  return r;
}

const market::Listing* listingOf(const std::string& code) {
  // An exact match, so the code has to be normalised before it gets here, as the route does.
  for (const auto& l : market::listings())
    if (l.code == code) return &l;
  return nullptr;
}

}  // namespace

Json statement(const std::string& code, Statement which, Granularity granularity, std::chrono::sys_days today,
               const market::DailyHistory& history) {
  const market::Listing* l = listingOf(code);
  // null means an unknown stock and becomes a 404 in the route; an empty array is a valid answer
  // for a known one.
  if (!l) return nullptr;
  // Rights and warrants are quoted but publish no statements.
  if (l->derivative) return Json::array();
  const auto all = periods(granularity, today);
  const PriceHistory prices(history, *l, today, all.front().end);
  // Building a price history for every other stock is needed only for the ranking, so the other
  // statements skip it. These histories start from the second period's end because the oldest
  // period gets no rank.
  std::vector<std::pair<std::int64_t, PriceHistory>> others;
  if (which == Statement::MarketInfo) {
    for (const auto& o : market::listings())
      if (o.code != l->code && !o.derivative) others.emplace_back(listedShares(o), PriceHistory(history, o, today, all[1].end));
  }
  Json out = Json::array();
  for (const auto& p : all) {
    const Figures f = figuresOf(*l, p);
    Json r;
    switch (which) {
      case Statement::IncomeStatement: r = incomeRecord(f); break;
      case Statement::BalanceSheet: r = balanceRecord(f); break;
      case Statement::CashFlow: r = cashFlowRecord(*l, p, f); break;
      case Statement::MarketInfo: r = marketInfoRecord(*l, p, f, prices, all, others); break;
      case Statement::FinancialRatio: r = ratioRecord(*l, p, f, prices.closeAt(p.end)); break;
    }
    // Added here for every kind of statement, after the record function has replaced r as a whole.
    r["label"] = p.label;
    out.push_back(std::move(r));
  }
  return out;
}

// The handlers keep references to clock and history, so both have to outlive the router. The kind
// is captured as a copy because the local table is gone once this function returns.
void registerRoutes(server::Router& api, const Clock& clock, const market::DailyHistory& history) {
  const std::pair<const char*, Statement> kinds[] = {{"income-statement", Statement::IncomeStatement},
                                                     {"balance-sheet", Statement::BalanceSheet},
                                                     {"cash-flow", Statement::CashFlow},
                                                     {"market-info", Statement::MarketInfo},
                                                     {"financial-ratio", Statement::FinancialRatio}};
  for (const auto& [path, which] : kinds) {
    const Statement kind = which;
    api.get(std::string("/analytics/financial/{code}/") + path, Guard::Access, [kind, &clock, &history](Request& req) -> Response {
      const auto g = req.query.count("granularity") ? req.query["granularity"] : std::string("annually");
      if (g != "annually" && g != "quarterly") return fail(400, "Invalid granularity");
      // The day is taken from the clock on each request, so advancing it into a new quarter or
      // year shifts the periods without registering anything again.
      const Json data = statement(catalog::normalizeCode(req.params["code"]), kind,
                                  g == "annually" ? Granularity::Annually : Granularity::Quarterly,
                                  market::jakartaDay(clock.wallNow()), history);
      if (data.is_null()) return fail(404, "Company not found");
      return ok(data);
    });
  }
}

}  // namespace sim::financials
