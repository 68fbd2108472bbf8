// The news feed through HTTP: paging by the last item's id, filters, pictures.
#include <gtest/gtest.h>

#include <set>

#include "sim_harness.hpp"

namespace {

using simtest::Json;
using simtest::SimHarness;

class Feed : public ::testing::Test {
protected:
  SimHarness sim;
  std::string access = sim.accessToken("budi", "Budi@2025");
  // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
  Json page(const std::string& query) {
    const auto answer = sim.call("GET", "/api/analytics/feed" + query, std::nullopt, access);
    EXPECT_EQ(answer.status, 200u) << query;
    return answer.data();
  }
};

TEST_F(Feed, WantsTheAccessTokenAndRefusesABadCursor) {
  EXPECT_EQ(sim.call("GET", "/api/analytics/feed").status, 401u);
  EXPECT_EQ(sim.call("GET", "/api/analytics/feed?c=1;2", std::nullopt, access).status, 400u);
}

TEST_F(Feed, PagesFollowTheLastIdUntilAShortPage) {
  std::set<std::int64_t> seen;
  std::string cursor;
  std::vector<std::size_t> sizes;
  // The limit of ten rounds ends the test even if the cursor never moves on.
  for (int i = 0; i < 10; ++i) {
    const Json items = page(cursor.empty() ? "" : "?c=" + cursor);
    sizes.push_back(items.size());
    for (const auto& it : items) {
      // The insert reports false for an id seen before, so an item repeated across two pages fails
      // here.
      EXPECT_TRUE(seen.insert(it["id"].get<std::int64_t>()).second);
      for (const char* k : {"title", "content", "imageUrl", "feedDate", "source", "feedUrl", "stockCode"})
        EXPECT_TRUE(it[k].is_string()) << k;
      EXPECT_TRUE(it["idea"].is_boolean());
    }
    // A page with fewer than ten items is the last. The 25 items arrive as 10, 10 and 5.
    if (items.size() < 10) break;
    cursor = std::to_string(items.back()["id"].get<std::int64_t>());
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 10, 5}));
}

TEST_F(Feed, NewsOfOneStockAndSearch) {
  const Json first = page("?keywords=bknu");
  ASSERT_EQ(first.size(), 10u);
  for (const auto& it : first) EXPECT_EQ(it["stockCode"], "BKNU");
  // The stock filter must be sent again with the cursor. BKNU has 14 items, so four remain after
  // the first ten.
  const Json second = page("?keywords=BKNU&c=" + std::to_string(first.back()["id"].get<std::int64_t>()));
  EXPECT_EQ(second.size(), 4u);
  for (const auto& it : second) EXPECT_EQ(it["stockCode"], "BKNU");
  // The search ignores case: the title contains "Rupiah".
  const Json found = page("?q=RUPIAH");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["title"], "Rupiah menguat tipis terhadap dolar AS");
  EXPECT_TRUE(page("?keywords=NOPE").empty());
}

TEST_F(Feed, PicturesAreServedAndSomeItemsHaveNone) {
  bool none = false;
  for (const auto& it : page("")) {
    const std::string url = it["imageUrl"];
    if (url.empty()) {
      none = true;
      continue;
    }
    // The item holds a full address, but call() takes a path, so the base address is cut off.
    // Pictures need no token.
    const auto pic = sim.call("GET", url.substr(sim.baseUrl().size()));
    EXPECT_EQ(pic.status, 200u) << url;
    EXPECT_EQ(pic.header("content-type"), "image/svg+xml");
  }
  EXPECT_TRUE(none);
  EXPECT_EQ(sim.call("GET", "/__sim/media/feed/9.svg").status, 404u);
}

}  // namespace
