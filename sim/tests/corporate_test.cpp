// Corporate actions and their agenda through HTTP.
#include <gtest/gtest.h>

#include <set>

#include "corporate/corporate_api.hpp"
#include "sim_harness.hpp"

namespace {

using simtest::Json;
using simtest::SimHarness;

// Escapes blanks only, which is all that the type names in this test need in a query.
std::string server_escape(std::string text) {
  std::string out;
  for (char c : text) out += c == ' ' ? std::string("%20") : std::string(1, c);
  return out;
}

class Corporate : public ::testing::Test {
protected:
  SimHarness sim;  // today is 2026-12-16 in Jakarta
  std::string access = sim.accessToken("budi", "Budi@2025");
  simtest::Answer get(const std::string& path) { return sim.call("GET", "/api" + path, std::nullopt, access); }
};

TEST_F(Corporate, EndpointsWantTheAccessToken) {
  for (const char* path : {"/catalog/corporate_action", "/catalog/corporate_action/agenda/2026-12-16",
                           "/catalog/corporate_action/agenda/2026-12-16/map"}) {
    // The same path is asked for twice, so a 401 is known to come from the missing token and not
    // from a wrong address.
    EXPECT_EQ(sim.call("GET", std::string("/api") + path).status, 401u) << path;
    EXPECT_EQ(get(path).status, 200u) << path;
  }
}

TEST_F(Corporate, EveryKindIsAnnouncedWithItsMemberAndDatesAroundToday) {
  // Each pair holds the type as the query spells it and the JSON member that carries its details.
  // The two follow no common rule, so they are listed.
  const std::vector<std::pair<std::string, std::string>> kinds = {
      {"Dividen", "dividend"},      {"Stock Split", "stockSplit"},   {"Reverse Stock", "reverseSplit"},
      {"HMETD", "rightIssue"},      {"WARAN", "warrant"},            {"Saham Bonus", "bonus"},
      {"Tender Offer Wajib", "tenderOffer"}, {"Public Expose", "pubex"}, {"rups", "rups"}};
  bool past = false, future = false;
  // The two flags collect over all kinds, so a single kind may lie wholly in the past or in the
  // future.
  for (const auto& [wire, member] : kinds) {
    const auto answer = get("/catalog/corporate_action?type=" + server_escape(wire));
    ASSERT_EQ(answer.status, 200u) << wire;
    ASSERT_FALSE(answer.data().empty()) << wire;
    for (const auto& a : answer.data()) {
      EXPECT_TRUE(a[member].is_object()) << wire;
      EXPECT_TRUE(a["code"].is_string() && a["type"].is_string());
      for (const auto& [field, value] : a[member].items()) {
        // Date fields are recognised by their names; amounts and ratios are skipped because they
        // wouldn't parse as a day.
        if (field.find("Date") == std::string::npos && field.find("Start") == std::string::npos &&
            field.find("End") == std::string::npos)
          continue;
        const auto day = sim::corporate::parseIsoDay(value.get<std::string>());
        ASSERT_TRUE(day) << field;
        const std::chrono::weekday wd{*day};
        EXPECT_NE(wd, std::chrono::Saturday);
        EXPECT_NE(wd, std::chrono::Sunday);
        // ISO dates sort as text in calendar order, so no conversion is needed: "2026-12-09" is
        // less than "2026-12-16". Today itself sets neither flag.
        past = past || value.get<std::string>() < "2026-12-16";
        future = future || value.get<std::string>() > "2026-12-16";
      }
    }
  }
  EXPECT_TRUE(past && future);
  EXPECT_EQ(get("/catalog/corporate_action?type=Nope").status, 400u);
}

TEST_F(Corporate, PerStockOnlyTheFlaggedStocksHoldActions) {
  // The filter accepts a lower-case code, while the answers carry the upper-case one.
  const auto nsra = get("/catalog/corporate_action?code=nsra").data();
  ASSERT_GE(nsra.size(), 3u);
  for (const auto& a : nsra) EXPECT_EQ(a["code"], "NSRA");
  // One announcement holds both a dividend and its meeting.
  EXPECT_TRUE(nsra[0]["dividend"].is_object() && nsra[0]["rups"].is_object());
  // A listed stock without actions gives an empty list and not an error.
  EXPECT_TRUE(get("/catalog/corporate_action?code=BKNU").data().empty());
  std::set<std::string> codes;
  const auto all = get("/catalog/corporate_action");
  for (const auto& a : all.data()) codes.insert(a["code"]);
  // Without a filter the set of codes must match exactly, so giving another stock actions means
  // extending this list.
  EXPECT_EQ(codes, (std::set<std::string>{"NSRA", "PRWA", "SMTA"}));
}

TEST_F(Corporate, TheMonthMapNamesExactlyTheDaysWithAnAgenda) {
  // The map is asked for with the first of the month and answers for the whole of December.
  const auto days = get("/catalog/corporate_action/agenda/2026-12-01/map").data();
  ASSERT_TRUE(days.is_array());
  std::set<std::string> marked;
  for (const auto& d : days) marked.insert(d.get<std::string>());
  EXPECT_TRUE(marked.count("2026-12-16"));  // today's dividend cum date
  for (int day = 1; day <= 31; ++day) {
    // Ten characters for the date and one for the terminating zero.
    char date[11];
    std::snprintf(date, sizeof date, "2026-12-%02d", day);
    const auto groups = get(std::string("/catalog/corporate_action/agenda/") + date).data();
    // Checks both directions: a marked day must have an agenda, and an unmarked day must have
    // none.
    EXPECT_EQ(!groups.empty(), marked.count(date) == 1) << date;
    for (const auto& g : groups) {
      EXPECT_TRUE(g["type"].is_string());
      for (const auto& i : g["items"]) {
        EXPECT_TRUE(i["code"].is_string() && i["agenda"].is_string());
        // These figures are numbers on every item, whatever its kind, so a reader needn't test
        // whether they exist.
        for (const char* k : {"dividend", "rightPrice", "warrantPrice"}) EXPECT_TRUE(i[k].is_number()) << k;
      }
    }
  }
  const auto today = get("/catalog/corporate_action/agenda/2026-12-16").data();
  ASSERT_FALSE(today.empty());
  EXPECT_EQ(today[0]["type"], "Dividend");
  EXPECT_EQ(today[0]["items"][0]["code"], "SMTA");
  EXPECT_EQ(today[0]["items"][0]["dividend"], 87.75);
  // A day that doesn't exist, a word, and a month without its leading zero are all refused.
  for (const char* bad : {"2026-02-30", "yesterday", "2026-1-01"})
    EXPECT_EQ(get(std::string("/catalog/corporate_action/agenda/") + bad).status, 400u) << bad;
}

}  // namespace
