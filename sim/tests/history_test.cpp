// The account's history: realized gain and loss by month with cursor paging, its total, and the cash ledger.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "sim_harness.hpp"

namespace {

using simtest::Json;
using simtest::SimHarness;

// Reads an account's history over HTTP and checks that its figures agree with each other, with the
// day's orders and with the cash balance. The fixture logs in, turns the access token into a
// trading token and sets the market status before each test. The realized list mixes month
// headings, which have no code, with the detail rows under them, so the tests tell the two apart
// before adding up. Paging walks that list by cursor, and a sale made during a test shows how new
// fills enter both the list and the ledger.
class History : public ::testing::Test {
protected:
  SimHarness sim;
  std::string access = sim.accessToken("budi", "Budi@2025");
  // Made from access, so it must stay below it. The plain access token is kept because one test
  // shows that it is not enough for these paths.
  std::string trading = sim.tradingToken(access, "123456");

  void SetUp() override { ASSERT_EQ(sim.control("/market/status", {{"current", 3}}).status, 200u); }

  simtest::Answer get(const std::string& path) { return sim.call("GET", "/api" + path, std::nullopt, trading); }

  // Every row of the realized list, page after page.
  Json allRows(const std::string& query, std::size_t pageSize, int* pages = nullptr) {
    Json out = Json::array();
    std::string cursor;
    // The limit ends the walk after 99 pages, so a cursor that stops advancing cannot hang the
    // test.
    for (int n = 1; n < 100; ++n) {
      // The first request sends an empty cursor. As s and c are already in place, query has to
      // begin with an ampersand.
      const auto page = get("/analytics/transaction/profit?s=" + std::to_string(pageSize) + "&c=" + cursor + query);
      EXPECT_EQ(page.status, 200u) << page.body;
      for (const auto& r : page.data()) out.push_back(r);
      // A page that is not full is the last. With 60 rows and a size of 50 the pages hold 50 and
      // 10; with 100 rows a third, empty page ends the walk, and the break comes before back()
      // would be called on it.
      if (page.data().size() < pageSize) {
        if (pages) *pages = n;
        break;
      }
      // Headings carry createdAt as well, so a page may end on either kind of row.
      cursor = page.data().back()["createdAt"];
    }
    return out;
  }

  // Sells `lots` of a held stock now at the market's price, matched at once.
  void sellHeld(std::int64_t lots) {
    const auto held = get("/portfolio/stock").data()[0];
    const std::string code = held["code"];
    const std::int64_t price = held["price"].get<std::int64_t>();
    Json body = {{"qty", lots}, {"gtc", false}, {"isBuy", false}, {"price", price}, {"useLimit", true}, {"code", code},
                 {"split", 0}, {"splitMin", 0}, {"splitMax", 0}, {"expire", "day"}, {"orderType", "limit"}, {"isTn", false}};
    // ASSERT needs a function that returns void, and on failure it leaves only this helper, not
    // the test that called it.
    ASSERT_EQ(sim.call("POST", "/api/portfolio/order", body, trading, {{"X-APP-FORM", "ro"}}).status, 200u);
    sim.control("/portfolio/match", {{"username", "budi"}, {"code", code}});
    ASSERT_EQ(get("/portfolio/order").data()[0]["done"], lots);
  }
};

TEST_F(History, RealizedRowsComeByMonthAndPageByCursor) {
  int pages = 0;
  const Json rows = allRows("", 50, &pages);
  ASSERT_GT(rows.size(), 60u);
  EXPECT_GE(pages, 2);
  // The same rows whatever the page size.
  EXPECT_EQ(allRows("", 7), rows);

  std::set<std::string> months, createdAt;
  // Starts above any timestamp of this millennium in text order, so the first row passes the
  // descending check.
  std::string month, lastCreated = "9";
  double groupProfit = 0, sum = 0, total = 0;
  // Captures by reference, so it compares the heading's profit with the details added up at the
  // moment of the call.
  auto closeMonth = [&] { EXPECT_NEAR(groupProfit, sum, 0.011) << month; };
  for (const auto& r : rows) {
    const std::string created = r["createdAt"];
    // Strictly descending, not merely sorted: createdAt is the cursor, and two rows sharing one
    // value could not be told apart at a page border.
    EXPECT_LT(created, lastCreated);
    lastCreated = created;
    if (!r.contains("code")) {
      // At the first heading no month is open yet, so there is nothing to compare.
      if (!month.empty()) closeMonth();
      month = r["group"];
      EXPECT_TRUE(months.insert(month).second) << "month " << month << " twice";
      EXPECT_EQ(r["date"], month + "-01");
      groupProfit = r["profit"];
      sum = 0;
      continue;
    }
    EXPECT_EQ(r["group"], month);
    EXPECT_EQ(r["date"].get<std::string>().substr(0, 7), month);
    const std::string source = r["source"];
    EXPECT_TRUE(source == "trade" || source == "dividen") << source;
    // A percentage belongs to trades only; a dividen row must leave the field out.
    EXPECT_EQ(r.contains("profitP"), source == "trade");
    sum += r["profit"].get<double>();
    total += r["profit"].get<double>();
  }
  // No heading follows the last month, so its sum is checked here.
  closeMonth();
  EXPECT_GE(months.size(), 10u);
  EXPECT_NEAR(get("/analytics/transaction/profit/total").data().get<double>(), total, 0.05);
}

TEST_F(History, PeriodsFilterTheRowsAndTheTotal) {
  // The harness's day is 2026-12-16.
  const struct {
    // Both dates are inclusive. Three months back from 2026-12-16 gives 2026-09-16, the same day
    // of the month.
    std::string query, from, to;
  } cases[] = {
      {"&timeType=ytd", "2026-01-01", "2026-12-16"},
      {"&timeType=3month", "2026-09-16", "2026-12-16"},
      {"&timeType=custom&start=2026-03-01&end=2026-05-31", "2026-03-01", "2026-05-31"},
      // The range counts only for a custom period.
      {"&timeType=6month&start=2026-03-01&end=2026-03-02", "2026-06-16", "2026-12-16"},
  };
  for (const auto& c : cases) {
    double total = 0;
    std::size_t details = 0;
    for (const auto& r : allRows(c.query, 50)) {
      // Headings are skipped because they would count the profit twice and because they are dated
      // on the first: 2026-09-01 would fall before a period that starts on 2026-09-16.
      if (!r.contains("code")) continue;
      ++details;
      // Dates written year, month, day compare correctly as text.
      EXPECT_GE(r["date"].get<std::string>(), c.from) << c.query;
      EXPECT_LE(r["date"].get<std::string>(), c.to) << c.query;
      total += r["profit"].get<double>();
    }
    EXPECT_GT(details, 0u) << c.query;
    // substr(1) drops the leading ampersand, since here the query directly follows the question
    // mark.
    EXPECT_NEAR(get("/analytics/transaction/profit/total?" + c.query.substr(1)).data().get<double>(), total, 0.05) << c.query;
  }
  // Unknown period, missing end, a day that does not exist, start after end, a cursor that is no
  // timestamp, and page sizes of zero and of letters.
  for (const char* bad : {"?timeType=week", "?timeType=custom&start=2026-01-01", "?timeType=custom&start=2026-02-30&end=2026-03-01",
                          "?timeType=custom&start=2026-03-02&end=2026-03-01", "?c=yesterday", "?s=0", "?s=abc"}) {
    EXPECT_EQ(get(std::string("/analytics/transaction/profit") + bad).status, 400u) << bad;
  }
  EXPECT_EQ(get("/analytics/transaction/profit/total?timeType=week").status, 400u);
  for (const char* path : {"/api/analytics/transaction/profit", "/api/analytics/transaction/profit/total",
                           "/api/analytics/transaction/trx-history?start=2026-01-01&end=2026-12-16"})
    EXPECT_EQ(sim.call("GET", path, std::nullopt, access).status, 401u) << path;
}

TEST_F(History, TheLedgerAddsUpAndEndsOnTodaysCash) {
  auto ledger = [this](const std::string& start, const std::string& end) {
    const auto a = get("/analytics/transaction/trx-history?start=" + start + "&end=" + end);
    EXPECT_EQ(a.status, 200u) << a.body;
    return a.data();
  };
  const double cash = get("/portfolio/balance").data()["cash"];
  const Json year = ledger("2026-01-01", "2026-12-16");
  EXPECT_NEAR(year["finalBalance"].get<double>(), cash, 0.011);
  EXPECT_GT(year["items"].size(), 20u);
  double credit = 0, debet = 0;
  for (const auto& i : year["items"]) {
    // The sign picks the column, and both columns add positive amounts: 500 and -200 give a credit
    // of 500 and a debet of 200.
    const double amount = i["amount"];
    (amount >= 0 ? credit : debet) += std::fabs(amount);
    EXPECT_GE(i["settleDate"].get<std::string>(), i["tradeDate"].get<std::string>());
    EXPECT_FALSE(i["notes"].get<std::string>().empty());
  }
  EXPECT_NEAR(year["totalCredit"].get<double>(), credit, 0.05);
  EXPECT_NEAR(year["totalDebet"].get<double>(), debet, 0.05);
  // Starting from 1000, those two amounts would have to end on 1300.
  EXPECT_NEAR(year["initialBalance"].get<double>() + credit - debet, year["finalBalance"].get<double>(), 0.05);
  // Two adjacent ranges meet on the same balance.
  EXPECT_NEAR(ledger("2026-01-01", "2026-06-30")["finalBalance"].get<double>(),
              ledger("2026-07-01", "2026-12-16")["initialBalance"].get<double>(), 0.011);
  // Nothing before the account opened.
  EXPECT_NEAR(ledger("2020-01-01", "2020-12-31")["initialBalance"].get<double>(), 0, 0.011);

  for (const char* bad : {"?start=2026-01-01", "?start=2026-13-01&end=2026-12-01", "?start=2026-12-02&end=2026-12-01"})
    EXPECT_EQ(get(std::string("/analytics/transaction/trx-history") + bad).status, 400u) << bad;
}

TEST_F(History, TodaysFillsJoinTheLedgerAndTheRealizedList) {
  // The figures from before the sale have to be read first, as everything below is a difference
  // against them.
  const Json before = get("/analytics/transaction/trx-history?start=2026-12-16&end=2026-12-16").data();
  const double totalBefore = get("/analytics/transaction/profit/total").data();
  sellHeld(2);
  const Json after = get("/analytics/transaction/trx-history?start=2026-12-16&end=2026-12-16").data();
  // Two lots sold in one match make one ledger line, not one per lot.
  ASSERT_EQ(after["items"].size(), before["items"].size() + 1);
  const Json& move = after["items"].back();
  EXPECT_EQ(move["tradeDate"], "2026-12-16");
  // Settlement comes two days after the trade and so outside the range asked for; the line is
  // listed all the same, because the range goes by trade date.
  EXPECT_EQ(move["settleDate"], "2026-12-18");
  EXPECT_GT(move["amount"].get<double>(), 0);
  EXPECT_NE(move["notes"].get<std::string>().find('\n'), std::string::npos);
  EXPECT_NEAR(after["finalBalance"].get<double>(), get("/portfolio/balance").data()["cash"].get<double>(), 0.011);
  EXPECT_NEAR(after["initialBalance"].get<double>(), before["initialBalance"].get<double>(), 0.011);

  const Json first = get("/analytics/transaction/profit").data();
  ASSERT_GE(first.size(), 2u);
  // Newest first: the heading of the current month leads, and the sale just made is the first
  // detail under it.
  EXPECT_EQ(first[0]["group"], "2026-12");
  EXPECT_EQ(first[1]["date"], "2026-12-16");
  EXPECT_EQ(first[1]["source"], "trade");
  const double realized = first[1]["profit"];
  EXPECT_NEAR(get("/analytics/transaction/profit/total").data().get<double>(), totalBefore + realized, 0.05);
  // The day's done sells tell the same result.
  EXPECT_NEAR(get("/portfolio/order/done?type=SELL").data()["vantrel"].get<double>(), realized, 0.05);
}

}  // namespace
