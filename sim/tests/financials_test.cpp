// Financial statements through HTTP: every figure adds up and the ratios follow from the statements.
#include <gtest/gtest.h>

#include <cmath>

#include "sim_harness.hpp"

namespace {

using simtest::Json;
using simtest::SimHarness;

class Financials : public ::testing::Test {
protected:
  SimHarness sim;  // today is 2026-12-16 in Jakarta
  std::string access = sim.accessToken("budi", "Budi@2025");
  Json get(const std::string& code, const std::string& which, const std::string& granularity) {
    const auto answer =
        sim.call("GET", "/api/analytics/financial/" + code + "/" + which + "?granularity=" + granularity, std::nullopt, access);
    EXPECT_EQ(answer.status, 200u) << code << " " << which;
    return answer.data();
  }
};

std::int64_t sum(const Json& r, std::initializer_list<const char*> keys) {
  std::int64_t s = 0;
  for (const char* k : keys) s += r[k].get<std::int64_t>();
  return s;
}
double num(const Json& r, const char* k) { return r[k].get<double>(); }

TEST_F(Financials, RefusesWithoutTokenUnknownCodesAndGranularities) {
  EXPECT_EQ(sim.call("GET", "/api/analytics/financial/BKNU/balance-sheet").status, 401u);
  EXPECT_EQ(sim.call("GET", "/api/analytics/financial/NOPE/balance-sheet", std::nullopt, access).status, 404u);
  EXPECT_EQ(sim.call("GET", "/api/analytics/financial/IHSG/balance-sheet", std::nullopt, access).status, 404u);
  EXPECT_EQ(sim.call("GET", "/api/analytics/financial/BKNU/balance-sheet?granularity=daily", std::nullopt, access).status, 400u);
  EXPECT_EQ(sim.call("GET", "/api/analytics/financial/bknu/cash-flow", std::nullopt, access).data().size(), 5u);
}

TEST_F(Financials, PeriodsAreFiveYearsOrEightQuartersOldestFirst) {
  const Json years = get("BKNU", "income-statement", "annually");
  std::vector<std::string> labels;
  for (const auto& r : years) labels.push_back(r["label"]);
  EXPECT_EQ(labels, (std::vector<std::string>{"2021", "2022", "2023", "2024", "2025"}));
  const Json quarters = get("BKNU", "market-info", "quarterly");
  ASSERT_EQ(quarters.size(), 8u);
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
      ASSERT_EQ(inc.size(), bal.size());
      ASSERT_EQ(inc.size(), cf.size());
      for (std::size_t i = 0; i < inc.size(); ++i) {
        SCOPED_TRACE(std::string(code) + " " + g + " " + inc[i]["label"].get<std::string>());
        const Json &in = inc[i], &b = bal[i], &c = cf[i], &r = fr[i], &m = mi[i];
        EXPECT_EQ(in["label"], b["label"]);
        EXPECT_EQ(in["grossProfit"], in["totalSales"].get<std::int64_t>() - in["cogs"].get<std::int64_t>());
        EXPECT_GE(in["operatingCost"].get<std::int64_t>(), in["generalAndAdministrativeExpenses"].get<std::int64_t>());
        EXPECT_EQ(in["operatingProfit"], in["grossProfit"].get<std::int64_t>() - in["operatingCost"].get<std::int64_t>());
        EXPECT_EQ(in["ebt"], sum(in, {"operatingProfit", "financeIncome", "gainLossOnForeignExchange",
                                      "sharesOfNetIncomeLossInAssociatesAndJointVenture", "otherIncome"}) -
                                 sum(in, {"financeCost", "otherExpenses"}));
        EXPECT_EQ(in["netIncome"], in["ebt"].get<std::int64_t>() - in["tax"].get<std::int64_t>());
        EXPECT_EQ(in["netIncome"], sum(in, {"profitAttributableToOwnersOfTheParent", "profitAttributableToNonControllingInterest"}));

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
        EXPECT_GT(b["totalEquity"].get<std::int64_t>(), 0);

        EXPECT_EQ(c["endingCashAndCashEquivalent"], b["cashAndEquivalent"]);
        EXPECT_EQ(c["netIncreaseInCashAndCash"],
                  c["endingCashAndCashEquivalent"].get<std::int64_t>() - c["beginningCashAndCashEquivalent"].get<std::int64_t>());
        EXPECT_EQ(c["netIncreaseInCashAndCash"], sum(c, {"cashFlowFromOperatingActivities", "cashFlowFromInvestingActivities",
                                                         "cashFlowFromFinancingActivities"}));
        if (i > 0) {
          EXPECT_EQ(c["beginningCashAndCashEquivalent"], cf[i - 1]["endingCashAndCashEquivalent"]);
        }

        const double shares = m["listedShares"].get<double>();
        const double sales = in["totalSales"].get<double>(), ni = in["netIncome"].get<double>();
        const double ta = b["totalAsset"].get<double>(), te = b["totalEquity"].get<double>(), tl = b["totalLiabilities"].get<double>();
        const double cl = b["currentLiabilities"].get<double>(), ca = b["currentAsset"].get<double>();
        const double ebit = in["ebt"].get<double>() + in["financeCost"].get<double>();
        const double ev = num(r, "enterpriseValue");
        const std::pair<const char*, double> expected[] = {
            {"earningPerShares", ni / shares},
            {"bookValuePerShare", te / shares},
            {"evEbit", ev / ebit},
            {"evRevenue", ev / sales},
            {"cashRatio", b["cashAndEquivalent"].get<double>() / cl},
            {"currentRatio", ca / cl},
            {"quickRatio", (ca - b["inventories"].get<double>()) / cl},
            {"debtToAssetRatio", tl / ta},
            {"debtToEquityRatio", tl / te},
            {"returnOnAsset", 100 * ni / ta},
            {"returnOnEquity", 100 * ni / te},
            {"netProfitMargin", 100 * ni / sales},
            {"operatingProfitMargin", 100 * in["operatingProfit"].get<double>() / sales},
            {"ebitMargin", 100 * ebit / sales},
            {"grossProfitMarginPercentage", 100 * in["grossProfit"].get<double>() / sales},
            {"totalAssetTurnover", sales / ta},
        };
        for (const auto& [k, v] : expected) EXPECT_NEAR(num(r, k), v, 0.006) << k;
        EXPECT_LT(num(r, "evEbitda"), num(r, "evEbit"));
        // Enterprise value: market capitalisation plus loans less cash.
        EXPECT_NEAR(ev, m["marketCapitalization"].get<double>() + b["shortTermLoans"].get<double>() +
                            b["longTermLoansNetOfCurrentMaturitiesBankLoans"].get<double>() - b["cashAndEquivalent"].get<double>(), 1.0);
        EXPECT_GT(num(m, "highest52Price"), num(m, "lowest52Price"));
        const int haircut = m["haircut"].get<int>();
        EXPECT_TRUE(haircut >= 0 && haircut <= 100 && haircut % 25 == 0) << haircut;
      }
    }
  }
}

}  // namespace
