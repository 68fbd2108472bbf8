// Watchlists: the user's own lists with live prices, and the built-in Portfolio list on the trading token.
#include <algorithm>

#include <gtest/gtest.h>

#include "sim_harness.hpp"

namespace {

using simtest::Answer;
using simtest::Json;
using simtest::SimHarness;

const std::string kApi = "/api/workspace/watchlist";

// Keeps the order of the answer, which the sort checks depend on. The list must carry "items": the
// answers of the list of lists do not.
std::vector<std::string> codes(const Json& list) {
  std::vector<std::string> out;
  for (const auto& c : list["items"]) out.push_back(c["code"]);
  return out;
}

// GoogleTest builds a new fixture for each test, so each starts from a fresh simulation with the
// seeded lists. sim has to be declared before the tokens, since their initialisers log in through
// it.
class Watchlists : public ::testing::Test {
protected:
  SimHarness sim;
  std::string budi = sim.accessToken("budi", "Budi@2025");
  std::string siti = sim.accessToken("siti", "Siti@2025");

  // The token decides whose list is meant. The id "portfolio" goes through the same two helpers
  // but needs a trading token.
  Answer get(const std::string& id, const std::string& token) { return sim.call("GET", kApi + "/" + id, std::nullopt, token); }
  Answer put(const std::string& id, const Json& body, const std::string& token) { return sim.call("PUT", kApi + "/" + id, body, token); }
};

TEST_F(Watchlists, SeededListsPerUserWithoutItemsInTheListOfLists) {
  const auto all = sim.call("GET", kApi, std::nullopt, budi);
  ASSERT_EQ(all.status, 200u);
  ASSERT_EQ(all.data().size(), 2u);
  EXPECT_EQ(all.data()[0]["name"], "Favorit");
  EXPECT_EQ(all.data()[1]["name"], "Perbankan");
  for (const auto& w : all.data()) {
    EXPECT_EQ(w["userId"], 1000231);
    EXPECT_EQ(w["sortBy"], "");
    EXPECT_EQ(w["freeze"], false);
    EXPECT_EQ(w["itemFreeze"], false);
    EXPECT_EQ(w["porto"], false);
    // Items come only with a single list fetched by its id.
    EXPECT_FALSE(w.contains("items"));
  }
  // Each demo user has lists of his own, and never another's.
  for (const auto& [user, password] : std::vector<std::pair<std::string, std::string>>{
           {"siti", "Siti@2025"}, {"agus", "Agus@2025"}, {"dewi", "Dewi@2025"}, {"rina", "Rina@2025"}}) {
    const auto theirs = sim.call("GET", kApi, std::nullopt, sim.accessToken(user, password));
    // Guards the loop below, which would pass without checking anything if the user had no lists.
    ASSERT_GE(theirs.data().size(), 1u) << user;
    for (const auto& w : theirs.data()) EXPECT_NE(w["id"], all.data()[0]["id"]) << user;
  }
  // No token at all.
  EXPECT_EQ(sim.call("GET", kApi).status, 401u);
}

TEST_F(Watchlists, CreateRenameUpdateSortAndDeleteRoundTrip) {
  // Two spellings of one code: "arsa" becomes ARSA, BKNU follows, and the second ARSA is dropped,
  // which leaves ARSA, BKNU.
  const auto made = sim.call("POST", kApi, Json{{"name", "Baru"}, {"items", {"arsa", "BKNU", "ARSA"}}, {"sortBy", ""}}, budi);
  ASSERT_EQ(made.status, 200u) << made.body;
  const std::string id = made.data()["id"];
  EXPECT_EQ(made.data()["name"], "Baru");
  // Codes are upper-cased and kept once, in the order given.
  EXPECT_EQ(codes(made.data()), (std::vector<std::string>{"ARSA", "BKNU"}));
  // Each item is the company with the market's current price.
  for (const auto& item : made.data()["items"]) {
    const auto price = sim.call("GET", "/api/catalog/company/" + item["code"].get<std::string>() + "/price", std::nullopt, budi);
    // The two prices come from separate requests, so they agree only while the market stands
    // still. That is why this runs before the market is stepped further down.
    EXPECT_EQ(item["price"], price.data());
    EXPECT_FALSE(item["name"].get<std::string>().empty());
    EXPECT_TRUE(item.contains("logo") && item.contains("syariah") && item.contains("notations"));
  }
  // The two seeded lists and the new one.
  EXPECT_EQ(sim.call("GET", kApi, std::nullopt, budi).data().size(), 3u);

  const auto renamed = sim.call("PUT", kApi + "/" + id + "/rename", Json{{"name", "Lama"}}, budi);
  ASSERT_EQ(renamed.status, 200u);
  EXPECT_EQ(renamed.data()["name"], "Lama");
  EXPECT_EQ(codes(renamed.data()), (std::vector<std::string>{"ARSA", "BKNU"}));

  // An update carries the whole list; the answer comes in the list's sort order.
  const auto sorted = put(id, {{"items", {"TMBR", "ARSA", "CIPT", "BKNU"}}, {"name", "Lama"}, {"sortBy", "alphabet_desc"}}, budi);
  ASSERT_EQ(sorted.status, 200u) << sorted.body;
  EXPECT_EQ(codes(sorted.data()), (std::vector<std::string>{"TMBR", "CIPT", "BKNU", "ARSA"}));
  // A later read gives the same answer as the update, so both the items and the sort order were
  // stored.
  EXPECT_EQ(get(id, budi).data(), sorted.data());
  EXPECT_EQ(codes(put(id, {{"items", {"TMBR", "ARSA"}}, {"name", "Lama"}, {"sortBy", ""}}, budi).data()),
            (std::vector<std::string>{"TMBR", "ARSA"}));

  // Sorted by price change: move the market so that changes differ, then check the order against the prices.
  sim.control("/market/status", {{"current", 3}});
  sim.control("/market/step", {{"count", 40}});
  const std::vector<std::string> many = {"TMBR", "ARSA", "CIPT", "BKNU", "KSMA", "BHRI", "AMTR", "KRNG"};
  for (const char* sort : {"change_asc", "change_desc"}) {
    const auto byChange = put(id, {{"items", many}, {"name", "Lama"}, {"sortBy", sort}}, budi);
    ASSERT_EQ(byChange.status, 200u);
    // The change is relative to the previous price, worked out here independently of the server:
    // from 1000 to 1050 gives 0.05. Comparing plain differences would favour expensive stocks.
    std::vector<double> changes;
    for (const auto& item : byChange.data()["items"])
      changes.push_back((item["price"]["current"].get<double>() - item["price"]["prev"].get<double>()) / item["price"]["prev"].get<double>());
    // Has to hold before the next line, which dereferences the smallest and the largest element
    // and needs a list that isn't empty.
    ASSERT_EQ(changes.size(), many.size());
    // If all changes were equal, any order would count as sorted and the check below would prove
    // nothing.
    ASSERT_NE(*std::min_element(changes.begin(), changes.end()), *std::max_element(changes.begin(), changes.end()));
    // Descending order is checked as ascending order read from the back. Equal neighbours are
    // allowed in both directions.
    if (std::string(sort) == "change_asc") EXPECT_TRUE(std::is_sorted(changes.begin(), changes.end())) << sort;
    else EXPECT_TRUE(std::is_sorted(changes.rbegin(), changes.rend())) << sort;
  }

  // Another user can neither read nor change it.
  EXPECT_EQ(get(id, siti).status, 404u);
  EXPECT_EQ(put(id, {{"items", Json::array()}, {"name", "x"}, {"sortBy", ""}}, siti).status, 404u);
  EXPECT_EQ(sim.call("PUT", kApi + "/" + id + "/rename", Json{{"name", "x"}}, siti).status, 404u);
  // Asked while the list still exists, so the 404 comes from whose list it is. The owner's own
  // delete right after succeeds.
  EXPECT_EQ(sim.call("DELETE", kApi + "/" + id, std::nullopt, siti).status, 404u);

  EXPECT_EQ(sim.call("DELETE", kApi + "/" + id, std::nullopt, budi).status, 200u);
  EXPECT_EQ(get(id, budi).status, 404u);
  EXPECT_EQ(sim.call("GET", kApi, std::nullopt, budi).data().size(), 2u);
}

TEST_F(Watchlists, RefusesBadListsWithTheReason) {
  // Budi's first seeded list serves as the target of the refused updates, and its content is kept
  // for comparison at the end.
  const std::string id = sim.call("GET", kApi, std::nullopt, budi).data()[0]["id"];
  const Json before = get(id, budi).data();
  struct Case {
    const char* what;
    Json body;
  };
  // Each body has one thing wrong, named by its label; it is sent both as a new list and as an
  // update.
  const Case cases[] = {
      {"no name", {{"items", Json::array()}, {"sortBy", ""}}},
      {"blank name", {{"name", " "}, {"items", Json::array()}}},
      {"unknown code", {{"name", "x"}, {"items", {"BKNU", "ZZZZ"}}}},
      {"an index", {{"name", "x"}, {"items", {"IHSG"}}}},
      {"items not a list", {{"name", "x"}, {"items", "BKNU"}}},
      {"item not a code", {{"name", "x"}, {"items", {7}}}},
      {"unknown sort", {{"name", "x"}, {"items", Json::array()}, {"sortBy", "price_up"}}},
  };
  for (const auto& c : cases) {
    const auto made = sim.call("POST", kApi, c.body, budi);
    EXPECT_EQ(made.status, 400u) << c.what << ": " << made.body;
    EXPECT_FALSE(made.message().empty()) << c.what;
    // The nameless body is tried only as a new list. The update below this loop covers the
    // opposite gap, a name without items.
    if (std::string(c.what) != "no name") {
      EXPECT_EQ(put(id, c.body, budi).status, 400u) << c.what << " (update)";
    }
  }
  EXPECT_EQ(put(id, Json{{"name", "x"}}, budi).status, 400u);  // an update sends the whole list
  EXPECT_EQ(get(id, budi).data(), before);
  // Still the two seeded lists, so no refused POST left a list behind.
  EXPECT_EQ(sim.call("GET", kApi, std::nullopt, budi).data().size(), 2u);
  EXPECT_EQ(get("999", budi).status, 404u);
}

TEST_F(Watchlists, PortfolioListIsTheHeldStocksOnTheTradingTokenOnly) {
  // The trading token is derived from the access token and a code, so it stands for the same user.
  const std::string trading = sim.tradingToken(budi, "123456");
  // The access token is refused for it, and the trading token for everything else.
  EXPECT_EQ(get("portfolio", budi).status, 401u);
  EXPECT_EQ(sim.call("GET", kApi, std::nullopt, trading).status, 401u);

  const auto porto = get("portfolio", trading);
  ASSERT_EQ(porto.status, 200u) << porto.body;
  const Json& p = porto.data();
  EXPECT_EQ(p["id"], "portfolio");
  EXPECT_EQ(p["name"], "Portfolio");
  EXPECT_EQ(p["userId"], 0);
  EXPECT_EQ(p["freeze"], true);
  EXPECT_EQ(p["itemFreeze"], true);
  EXPECT_EQ(p["porto"], true);
  // The expected codes are read from the stock positions, so the list has to match them in content
  // and in order.
  std::vector<std::string> held;
  const auto stock = sim.call("GET", "/api/portfolio/stock", std::nullopt, trading);
  for (const auto& pos : stock.data()) held.push_back(pos["code"]);
  // Without this, two empty lists would pass as equal.
  ASSERT_FALSE(held.empty());
  EXPECT_EQ(codes(p), held);
  for (const auto& item : p["items"]) EXPECT_TRUE(item["price"].is_object());

  // Positions change the list: a new holding shows up at once.
  ASSERT_EQ(sim.control("/portfolio/account", {{"username", "budi"}, {"positions", {{"KSMA", 500}}}}).status, 200u);
  const auto after = codes(get("portfolio", trading).data());
  EXPECT_NE(std::find(after.begin(), after.end(), "KSMA"), after.end());

  // Only its order is the user's; the items sent do not replace the positions.
  const auto sorted = put("portfolio", {{"items", {"BKNU"}}, {"name", "Mine"}, {"sortBy", "alphabet_desc"}}, trading);
  ASSERT_EQ(sorted.status, 200u) << sorted.body;
  EXPECT_EQ(sorted.data()["name"], "Portfolio");
  EXPECT_EQ(sorted.data()["sortBy"], "alphabet_desc");
  // Starts from the positions with KSMA added, not from the one code sent. Sorting through reverse
  // iterators gives descending order.
  auto expected = after;
  std::sort(expected.rbegin(), expected.rend());
  EXPECT_EQ(codes(sorted.data()), expected);
  EXPECT_EQ(get("portfolio", trading).data()["sortBy"], "alphabet_desc");
  // An unknown sort is refused here just as for the user's own lists.
  EXPECT_EQ(put("portfolio", {{"items", Json::array()}, {"sortBy", "up"}}, trading).status, 400u);
  EXPECT_EQ(put("portfolio", {{"items", Json::array()}, {"sortBy", ""}}, budi).status, 401u);

  // It is never renamed or deleted.
  EXPECT_EQ(sim.call("PUT", kApi + "/portfolio/rename", Json{{"name", "x"}}, budi).status, 400u);
  EXPECT_EQ(sim.call("DELETE", kApi + "/portfolio", std::nullopt, budi).status, 400u);
  // Another user's trading token gives that user's holdings.
  const std::string sitiTrading = sim.tradingToken(siti, "234567");
  EXPECT_NE(codes(get("portfolio", sitiTrading).data()), codes(get("portfolio", trading).data()));
}

}  // namespace
