// Financial statements through HTTP: every figure adds up and the ratios follow from the statements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "market/daily_history.hpp"
#include "market/instruments.hpp"
#include "market/ticks.hpp"
#include "sim_harness.hpp"

namespace {

using simtest::Json;
using simtest::SimHarness;

class Financials : public ::testing::Test {
protected:
  SimHarness sim;  // today is 2026-12-16 in Jakarta
  std::string access = sim.accessToken("budi", "Budi@2025");
  // Fetches one kind of statement as a list of periods. A wrong status is reported with the code
  // and the kind, and the test goes on.
  Json get(const std::string& code, const std::string& which, const std::string& granularity) {
    const auto answer =
        sim.call("GET", "/api/analytics/financial/" + code + "/" + which + "?granularity=" + granularity, std::nullopt, access);
    EXPECT_EQ(answer.status, 200u) << code << " " << which;
    return answer.data();
  }
};

// Adds whole amounts as 64-bit integers, so the totals below can be compared exactly, with no
// allowance for rounding.
std::int64_t sum(const Json& r, std::initializer_list<const char*> keys) {
  std::int64_t s = 0;
  for (const char* k : keys) s += r[k].get<std::int64_t>();
  return s;
}
double num(const Json& r, const char* k) { return r[k].get<double>(); }

TEST_F(Financials, RefusesWithoutTokenUnknownCodesAndGranularities) {
  EXPECT_EQ(sim.call("GET", "/api/analytics/financial/BKNU/balance-sheet").status, 401u);
  EXPECT_EQ(sim.call("GET", "/api/analytics/financial/NOPE/balance-sheet", std::nullopt, access).status, 404u);
  // The index is known to the market but isn't a company, so it has no statements and answers like
  // an unknown code.
  EXPECT_EQ(sim.call("GET", "/api/analytics/financial/IHSG/balance-sheet", std::nullopt, access).status, 404u);
  EXPECT_EQ(sim.call("GET", "/api/analytics/financial/BKNU/balance-sheet?granularity=daily", std::nullopt, access).status, 400u);
  // A lower-case code works, and without a granularity the answer is yearly: five periods.
  EXPECT_EQ(sim.call("GET", "/api/analytics/financial/bknu/cash-flow", std::nullopt, access).data().size(), 5u);
}

TEST_F(Financials, PeriodsAreFiveYearsOrEightQuartersOldestFirst) {
  const Json years = get("BKNU", "income-statement", "annually");
  std::vector<std::string> labels;
  for (const auto& r : years) labels.push_back(r["label"]);
  // Today is in December 2026, so that year isn't over and the list ends with 2025.
  EXPECT_EQ(labels, (std::vector<std::string>{"2021", "2022", "2023", "2024", "2025"}));
  const Json quarters = get("BKNU", "market-info", "quarterly");
  ASSERT_EQ(quarters.size(), 8u);
  // The fourth quarter of 2026 is still running, so Q3 2026 is the newest. Counting eight quarters
  // back from there gives Q4 2024.
  EXPECT_EQ(quarters.front()["label"], "Q4 2024");
  EXPECT_EQ(quarters.back()["label"], "Q3 2026");
  // The oldest period carries no market-capitalisation rank; the others do.
  EXPECT_FALSE(quarters.front().contains("marketCapitalizationRank"));
  EXPECT_GE(quarters.back()["marketCapitalizationRank"].get<int>(), 1);
}

TEST_F(Financials, EveryStatementAddsUp) {
  for (const char* code : {"BKNU", "KRNG", "GDNG", "NSRA"}) {
    for (const char* g : {"annually", "quarterly"}) {
      const Json inc = get(code, "income-statement", g);
      const Json bal = get(code, "balance-sheet", g);
      const Json cf = get(code, "cash-flow", g);
      const Json fr = get(code, "financial-ratio", g);
      const Json mi = get(code, "market-info", g);
      // The loop reads the lists side by side by index, so differing lengths must stop the test
      // before anything is read.
      ASSERT_EQ(inc.size(), bal.size());
      ASSERT_EQ(inc.size(), cf.size());
      for (std::size_t i = 0; i < inc.size(); ++i) {
        SCOPED_TRACE(std::string(code) + " " + g + " " + inc[i]["label"].get<std::string>());
        // The same index means the same period in each of the five lists.
        const Json &in = inc[i], &b = bal[i], &c = cf[i], &r = fr[i], &m = mi[i];
        EXPECT_EQ(in["label"], b["label"]);
        EXPECT_EQ(in["grossProfit"], in["totalSales"].get<std::int64_t>() - in["cogs"].get<std::int64_t>());
        // General and administrative expenses are a part of the operating cost, so they can't
        // exceed it.
        EXPECT_GE(in["operatingCost"].get<std::int64_t>(), in["generalAndAdministrativeExpenses"].get<std::int64_t>());
        EXPECT_EQ(in["operatingProfit"], in["grossProfit"].get<std::int64_t>() - in["operatingCost"].get<std::int64_t>());
        // Everything that adds to the result comes first, then finance cost and other expenses are
        // taken off. Tax follows only in the next step.
        EXPECT_EQ(in["ebt"], sum(in, {"operatingProfit", "financeIncome", "gainLossOnForeignExchange",
                                      "sharesOfNetIncomeLossInAssociatesAndJointVenture", "otherIncome"}) -
                                 sum(in, {"financeCost", "otherExpenses"}));
        EXPECT_EQ(in["netIncome"], in["ebt"].get<std::int64_t>() - in["tax"].get<std::int64_t>());
        EXPECT_EQ(in["netIncome"], sum(in, {"profitAttributableToOwnersOfTheParent", "profitAttributableToNonControllingInterest"}));

        // The balance sheet is checked from the bottom up: single items to subtotals, subtotals to
        // totals, and finally assets against liabilities plus equity. A failure therefore points
        // to the lowest level that is wrong.
        EXPECT_EQ(b["currentAsset"], sum(b, {"cashAndEquivalent", "accountReceivablesThirdParties", "accountReceivablesRelatedParties",
                                             "otherAccountReceivablesThirdParties", "otherAccountReceivablesRelatedParties",
                                             "inventories", "advancePayment", "prepaidTaxes", "otherCurrentAsset"}));
        EXPECT_EQ(b["nonCurrentAssets"], sum(b, {"otherNonCurrentReceivables", "investmentsInAssociatesAndJointVenture",
                                                 "deferredTaxAsset", "goodwill", "fixedAsset", "otherNonCurrentAsset"}));
        EXPECT_EQ(b["totalAsset"], sum(b, {"currentAsset", "nonCurrentAssets"}));
        EXPECT_EQ(b["currentLiabilities"],
                  sum(b, {"shortTermLoans", "accountPayablesThirdParties", "accountPayablesRelatedParties",
                          "otherAccountPayablesThirdParties", "otherAccountPayablesRelatedParties",
                          "currentAdvancesFromCustomersThirdParties", "currentAdvancesFromCustomersRelatedParties", "accruals",
                          "shortTermPostEmploymentBenefitsObligation", "taxesPayables"}));
        EXPECT_EQ(b["longTermLiabilities"], sum(b, {"deferredTaxLiabilities", "longTermLoansNetOfCurrentMaturitiesBankLoans",
                                                    "longTermPostEmploymentBenefitsObligation", "otherLongTermLiabilities"}));
        EXPECT_EQ(b["totalLiabilities"], sum(b, {"currentLiabilities", "longTermLiabilities"}));
        EXPECT_EQ(b["totalAsset"], sum(b, {"totalLiabilities", "totalEquity"}));
        EXPECT_EQ(b["totalEquity"], sum(b, {"paidUpCapital", "retainedEarningAppropriated", "retainedEarningUnappropriated"}));
        // Equity is a divisor in the ratios below, so it must be above zero.
        EXPECT_GT(b["totalEquity"].get<std::int64_t>(), 0);

        // Ties the cash flow to the balance sheet: the cash at the end of the period is the cash
        // the balance sheet shows.
        EXPECT_EQ(c["endingCashAndCashEquivalent"], b["cashAndEquivalent"]);
        EXPECT_EQ(c["netIncreaseInCashAndCash"],
                  c["endingCashAndCashEquivalent"].get<std::int64_t>() - c["beginningCashAndCashEquivalent"].get<std::int64_t>());
        EXPECT_EQ(c["netIncreaseInCashAndCash"], sum(c, {"cashFlowFromOperatingActivities", "cashFlowFromInvestingActivities",
                                                         "cashFlowFromFinancingActivities"}));
        // Each period starts with the cash the one before ended with. The oldest has no
        // predecessor in the list.
        if (i > 0) {
          EXPECT_EQ(c["beginningCashAndCashEquivalent"], cf[i - 1]["endingCashAndCashEquivalent"]);
        }

        const double shares = m["listedShares"].get<double>();
        const double sales = in["totalSales"].get<double>(), ni = in["netIncome"].get<double>();
        const double ta = b["totalAsset"].get<double>(), te = b["totalEquity"].get<double>(), tl = b["totalLiabilities"].get<double>();
        const double cl = b["currentLiabilities"].get<double>(), ca = b["currentAsset"].get<double>();
        // Earnings before interest and tax: the finance cost, already deducted in ebt, is added
        // back.
        const double ebit = in["ebt"].get<double>() + in["financeCost"].get<double>();
        // Taken from the ratios as they were served, so evEbit and evRevenue are tested against
        // the published value. That value is itself checked further down.
        const double ev = num(r, "enterpriseValue");
        // Every ratio is on a yearly basis: a quarter's flows count four times.
        const double k = std::string(g) == "quarterly" ? 4 : 1;
        // The factor k appears only where a flow meets a balance or a market value. Margins divide
        // two flows of the same period, so it would cancel out, and ratios such as currentRatio
        // use balances alone. A quarter earning 5 on equity of 100 thus has a return of 20
        // percent, not 5.
        const std::pair<const char*, double> expected[] = {
            {"earningPerShares", k * ni / shares},
            {"bookValuePerShare", te / shares},
            {"evEbit", ev / (k * ebit)},
            {"evRevenue", ev / (k * sales)},
            {"cashRatio", b["cashAndEquivalent"].get<double>() / cl},
            {"currentRatio", ca / cl},
            {"quickRatio", (ca - b["inventories"].get<double>()) / cl},
            {"debtToAssetRatio", tl / ta},
            {"debtToEquityRatio", tl / te},
            {"returnOnAsset", 100 * k * ni / ta},
            {"returnOnEquity", 100 * k * ni / te},
            {"netProfitMargin", 100 * ni / sales},
            {"operatingProfitMargin", 100 * in["operatingProfit"].get<double>() / sales},
            {"ebitMargin", 100 * ebit / sales},
            {"grossProfitMarginPercentage", 100 * in["grossProfit"].get<double>() / sales},
            {"totalAssetTurnover", k * sales / ta},
        };
        // The tolerance is just above 0.005, the most that rounding to two decimals can change a
        // value. Inside this loop k is the name of the ratio and hides the factor of the same
        // name.
        for (const auto& [k, v] : expected) EXPECT_NEAR(num(r, k), v, 0.006) << k;
        // Adding depreciation back makes the divisor larger, so the multiple must be smaller.
        EXPECT_LT(num(r, "evEbitda"), num(r, "evEbit"));
        // Enterprise value: market capitalisation plus loans less cash.
        EXPECT_NEAR(ev, m["marketCapitalization"].get<double>() + b["shortTermLoans"].get<double>() +
                            b["longTermLoansNetOfCurrentMaturitiesBankLoans"].get<double>() - b["cashAndEquivalent"].get<double>(), 1.0);
        // The price-earnings ratio of the market information is the price over the same earnings per share.
        const double price = m["marketCapitalization"].get<double>() / shares;
        // Despite its name, this field of the market information holds a price-earnings ratio. At
        // a price of 1500 and earnings of 100 per share it is 15, with 0.16 allowed either way,
        // because the earnings used here may be rounded already.
        EXPECT_NEAR(num(m, "earningPerShares"), price / num(r, "earningPerShares"), std::abs(num(m, "earningPerShares")) * 0.01 + 0.01);
        EXPECT_GT(num(m, "highest52Price"), num(m, "lowest52Price"));
        // The period's price must lie between the year's low and high. The factor leaves one part
        // in ten thousand for the division that recovers the price from the market capitalisation.
        EXPECT_GE(num(m, "highest52Price") * 1.0001, price);
        EXPECT_LE(num(m, "lowest52Price") * 0.9999, price);
        // A percentage in steps of 25, so only 0, 25, 50, 75 and 100 pass.
        const int haircut = m["haircut"].get<int>();
        EXPECT_TRUE(haircut >= 0 && haircut <= 100 && haircut % 25 == 0) << haircut;
      }
    }
  }
}

// Compares 2025 with the third quarter of 2026. These are different periods, so the figures
// needn't match, only lie within a factor of 1.6: for a yearly 16, between 10 and 25.6. A quarter
// that wasn't scaled to a year would be off by about four and fall outside.
TEST_F(Financials, QuarterlyAndYearlyRatiosReadAlike) {
  const Json years = get("BKNU", "financial-ratio", "annually");
  const Json quarters = get("BKNU", "financial-ratio", "quarterly");
  for (const char* k : {"evEbit", "evRevenue", "returnOnEquity", "returnOnAsset", "totalAssetTurnover", "earningPerShares"}) {
    const double y = num(years.back(), k), q = num(quarters.back(), k);
    EXPECT_GT(q, y / 1.6) << k;
    EXPECT_LT(q, y * 1.6) << k;
  }
}

TEST_F(Financials, TheYearsHighAndLowComeFromTheDailyHistoryOnThePriceGrid) {
  using namespace std::chrono;
  const sys_days today{year{2026} / December / 16};
  // Rebuilds the history independently of the server. The figures can agree only if the harness
  // runs with the same seed, 42, and the same day.
  const sim::market::DailyHistory history(42);
  for (const char* code : {"BKNU", "KRNG"}) {
    const auto& listings = sim::market::listings();
    const auto l = std::find_if(listings.begin(), listings.end(), [&](const auto& x) { return x.code == code; });
    ASSERT_NE(l, listings.end());
    // The length must cover the oldest period: 2021 needs prices from the start of that year, and
    // 2000 weekdays reach back into 2019. The floor follows the listing, 1 for accel stocks and 50
    // for the others, since another floor could change the prices.
    const auto days = history.past(code, l->prevClose, false, l->accel ? 1 : 50, today, 2000);
    // The chart holds only its default length, a little over a year, so it overlaps just the later
    // periods.
    const Json chart = sim.call("GET", std::string("/api/chart/history?symbol=IDX:") + code, std::nullopt, access).data()["candles"];
    for (const char* g : {"annually", "quarterly"}) {
      const Json mi = get(code, "market-info", g);
      for (const auto& m : mi) {
        // The label gives the period's end. For "Q3 2026" the digit 3 times 3 is month 9, and the
        // text from position 3 is the year, which makes 30 September 2026. A yearly label such as
        // "2025" ends on 31 December.
        const std::string label = m["label"];
        SCOPED_TRACE(std::string(code) + " " + label);
        // The period's last day.
        const sys_days end = label[0] == 'Q'
                                 ? sys_days{year{std::stoi(label.substr(3))} / month{static_cast<unsigned>((label[1] - '0') * 3)} / last}
                                 : sys_days{year{std::stoi(label)} / December / last};
        // Zero means that no low has been seen yet; real prices are at least 1, so it can't be
        // mistaken for one.
        std::int64_t hi = 0, lo = 0;
        for (const auto& d : days) {
          // The window is 364 days long. It includes the period's last day and leaves out the day
          // exactly 52 weeks before it.
          if (d.day > end || d.day <= end - weeks{52}) continue;
          hi = std::max(hi, d.high);
          lo = lo == 0 ? d.low : std::min(lo, d.low);
        }
        const auto high = m["highest52Price"].get<std::int64_t>(), low = m["lowest52Price"].get<std::int64_t>();
        EXPECT_EQ(high, hi);
        EXPECT_EQ(low, lo);
        // Both are prices of actual days, so they must be ones the exchange's tick sizes allow; an
        // average or a scaled value would fail here.
        EXPECT_TRUE(sim::market::onTick(high)) << high;
        EXPECT_TRUE(sim::market::onTick(low)) << low;
        // What the chart shows of those weeks lies within them.
        for (const auto& c : chart) {
          const std::string date = c["date"];
          // The same window as above, compared as ISO text. The newest period ends in September,
          // so today's unfinished candle never falls into it.
          if (date > sim::market::isoDate(end) || date <= sim::market::isoDate(end - weeks{52})) continue;
          // Catches a chart and a market information that draw on different histories.
          EXPECT_LE(c["high"].get<std::int64_t>(), high) << date;
          EXPECT_GE(c["low"].get<std::int64_t>(), low) << date;
        }
      }
    }
  }
}

// These codes are known, so the answer is 200 with an empty list, unlike the 404 for an unknown
// code or the index. It holds for each kind of statement at both granularities.
TEST_F(Financials, RightsAndWarrantsPublishNoStatements) {
  for (const char* code : {"BKNU-R", "ARSA-W"}) {
    for (const char* which : {"income-statement", "balance-sheet", "cash-flow", "market-info", "financial-ratio"}) {
      for (const char* g : {"annually", "quarterly"}) {
        const Json records = get(code, which, g);
        EXPECT_TRUE(records.is_array()) << code << " " << which;
        EXPECT_TRUE(records.empty()) << code << " " << which << " " << g;
      }
    }
  }
}

}  // namespace
