// The catalog, misc and movers endpoints through HTTP.
#include <gtest/gtest.h>

#include <set>

#include "sim_harness.hpp"

namespace {

using simtest::Json;
using simtest::SimHarness;

// GoogleTest builds a new fixture for each TEST_F, so every test gets its own harness and token,
// and changes to status or clock do not reach the next test.
class Catalog : public ::testing::Test {
protected:
  SimHarness sim;
  // Declared after sim because the sign-in goes through it. Not const, as a test that moves the
  // clock has to replace it.
  std::string access = sim.accessToken("budi", "Budi@2025");
  simtest::Answer get(const std::string& path) { return sim.call("GET", "/api" + path, std::nullopt, access); }
};

// Checks the shape of a quote and that it belongs to the expected code. changeP must be zero or
// more here, so a fall cannot be read from its sign.
void expectPrice(const Json& p, const std::string& code) {
  for (const char* k : {"current", "prev", "open", "high", "low", "change", "changeP", "ara", "arb"})
    EXPECT_TRUE(p[k].is_number()) << code << " " << k;
  EXPECT_EQ(p["code"], code);
  EXPECT_GE(p["changeP"].get<double>(), 0) << code;
}

// Checks the shape of a company row. Flags must be present as real booleans even when they are
// false, and the nested price must carry the same code as the company.
void expectCompany(const Json& c) {
  const std::string code = c["code"];
  for (const char* k : {"name", "logo", "notationCodes", "sector", "subSector"}) EXPECT_TRUE(c[k].is_string()) << code << k;
  for (const char* k : {"corpAction", "uma", "suspend", "syariah", "accel", "dbx", "fca"})
    EXPECT_TRUE(c[k].is_boolean()) << code << k;
  EXPECT_TRUE(c["notations"].is_array()) << code;
  expectPrice(c["price"], code);
}

TEST_F(Catalog, EveryEndpointWantsTheAccessToken) {
  for (const char* path : {"/catalog/company/search?q=b", "/catalog/company/BKNU", "/catalog/company/BKNU/price",
                           "/catalog/company/price?codes=BKNU", "/catalog/company/BKNU/order-book",
                           "/catalog/company/BKNU/profile", "/catalog/company/special/uma", "/catalog/misc/market-status",
                           "/catalog/misc/server-time", "/catalog/domestic/sector", "/catalog/domestic/index",
                           "/trade-book/mover/top-value"}) {
    // The same path is tried without and with the token. The 200 shows that the route exists, so
    // the 401 can only be due to the missing token.
    EXPECT_EQ(sim.call("GET", std::string("/api") + path).status, 401u) << path;
    EXPECT_EQ(get(path).status, 200u) << path;
  }
}

TEST_F(Catalog, CompaniesCoverEveryTickBandAndFlag) {
  // A page size of 200 is meant to bring the whole composite in one answer, as only the first page
  // is read.
  const auto all = get("/catalog/company/special/index?index=IHSG&s=200");
  ASSERT_EQ(all.status, 200u);
  std::set<int> bands;
  for (const auto& c : all.data()) {
    expectCompany(c);
    const auto prev = c["price"]["prev"].get<std::int64_t>();
    // Maps the previous price to its tick size, with each upper bound included: 200 gives 1, 201
    // gives 2, 500 gives 2, 2,000 gives 5, 5,000 gives 10 and 5,001 gives 25.
    bands.insert(prev <= 200 ? 1 : prev <= 500 ? 2 : prev <= 2000 ? 5 : prev <= 5000 ? 10 : 25);
    // Four characters exactly, which keeps hyphenated codes such as rights and warrants out of the
    // index.
    EXPECT_EQ(c["code"].get<std::string>().size(), 4u);
  }
  EXPECT_GE(all.data().size(), 30u);
  // Comparing whole sets requires at least one stock in each of the five bands.
  EXPECT_EQ(bands, (std::set<int>{1, 2, 5, 10, 25}));

  const auto one = get("/catalog/company/srkt");  // codes match without regard to case
  ASSERT_EQ(one.status, 200u);
  expectCompany(one.data());
  EXPECT_EQ(one.data()["notationCodes"], "E");
  EXPECT_EQ(one.data()["notations"].size(), 1u);
  EXPECT_TRUE(one.data()["accel"].get<bool>());
  // The logo is an absolute URL, while call takes a path, so the base URL is cut off the front. It
  // is fetched without a token.
  const auto logo = sim.call("GET", one.data()["logo"].get<std::string>().substr(sim.baseUrl().size()));
  EXPECT_EQ(logo.status, 200u);
  EXPECT_EQ(logo.header("content-type"), "image/svg+xml");
}

TEST_F(Catalog, PricesSinglyAndInBatches) {
  expectPrice(get("/catalog/company/BKNU/price?board=TN").data(), "BKNU");
  const auto ihsg = get("/catalog/company/IHSG/price").data();
  expectPrice(ihsg, "IHSG");
  // With that scale the bound of 10,000,000 means 1,000 index points, so an unscaled value would
  // fail.
  EXPECT_GT(ihsg["current"].get<std::int64_t>(), 10000000);  // scaled by 10,000
  // Lower case is accepted, while the unknown code and the empty entry after the last comma are
  // dropped without an error. Two keys remain, both in upper case.
  const auto many = get("/catalog/company/price?codes=BKNU,arsa,NOPE,").data();
  ASSERT_TRUE(many.is_object());
  EXPECT_EQ(many.size(), 2u);
  expectPrice(many["BKNU"], "BKNU");
  expectPrice(many["ARSA"], "ARSA");
}

TEST_F(Catalog, OrderBookSnapshotIsSortedAndTotalled) {
  const auto a = get("/catalog/company/BKNU/order-book");
  ASSERT_EQ(a.status, 200u);
  const auto& b = a.data();
  ASSERT_FALSE(b["bids"].empty());
  ASSERT_FALSE(b["offers"].empty());
  std::int64_t bidLots = 0;
  // One pass adds up the lots and checks that prices fall strictly, so two levels at the same
  // price would fail as well.
  for (std::size_t i = 0; i < b["bids"].size(); ++i) {
    bidLots += b["bids"][i]["lot"].get<std::int64_t>();
    if (i) {
      EXPECT_LT(b["bids"][i]["price"], b["bids"][i - 1]["price"]);
    }
  }
  // Offers run the other way, from the lowest price upwards, again without repeats.
  for (std::size_t i = 1; i < b["offers"].size(); ++i) EXPECT_GT(b["offers"][i]["price"], b["offers"][i - 1]["price"]);
  // The first entries are the best bid and best offer; the book must not be crossed or locked.
  EXPECT_LT(b["bids"][0]["price"], b["offers"][0]["price"]);
  // The total has to match the levels that were sent, so a book cut to fewer levels than it totals
  // would fail.
  EXPECT_EQ(b["totalBidLot"], bidLots);
  for (const char* k : {"price", "volume", "bbPrice", "bbVolume", "boPrice", "boVolume"}) EXPECT_TRUE(b["theo"][k].is_number());
  for (const char* k : {"open", "high", "low", "prev", "vol", "val", "avg"}) EXPECT_TRUE(b["summary"][k].is_number());
  // An index has its summary and no levels.
  const auto ihsg = get("/catalog/company/IHSG/order-book").data();
  EXPECT_TRUE(ihsg["bids"].empty());
  EXPECT_GT(ihsg["summary"]["prev"].get<std::int64_t>(), 0);
}

TEST_F(Catalog, SpecialBoardsListTheirStocks) {
  struct Case {
    const char* board;
    // With nullptr the rows are checked for their shape only, apart from the notations board,
    // which has its own check in the loop.
    const char* flag;  // the Company flag every row carries, or nullptr
  } cases[] = {{"uma", "uma"},   {"suspended", "suspend"}, {"unsuspended", nullptr}, {"fca", "fca"},
               {"fca_out", nullptr}, {"notations", nullptr}, {"day_trade", nullptr},  {"accel", "accel"},
               {"dbx", "dbx"}};
  for (const auto& c : cases) {
    // Pages count from zero, so p=0 is the first.
    const auto a = get(std::string("/catalog/company/special/") + c.board + "?p=0&s=50");
    ASSERT_EQ(a.status, 200u) << c.board;
    EXPECT_FALSE(a.data().empty()) << c.board;
    for (const auto& row : a.data()) {
      expectCompany(row);
      EXPECT_TRUE(row["specialBoardToday"].is_boolean()) << c.board;
      if (c.flag) {
        EXPECT_TRUE(row[c.flag].get<bool>()) << c.board;
      }
      // This board has no boolean flag to test, so its text field is checked instead. The
      // std::string makes this a comparison of text, not of pointers.
      if (std::string(c.board) == "notations") {
        EXPECT_FALSE(row["notationCodes"].get<std::string>().empty());
      }
    }
    // Every board fits into one page of 50, and a page past the end is an empty list with no
    // error.
    EXPECT_TRUE(get(std::string("/catalog/company/special/") + c.board + "?p=1&s=50").data().empty()) << c.board;
  }
  // The second page of ten, rows 11 to 20, must be full.
  const auto page = get("/catalog/company/special/index?index=IHSG&p=1&s=10").data();
  EXPECT_EQ(page.size(), 10u);
  const auto energy = get("/catalog/company/special/index?index=IDXENERGY").data();
  for (const auto& row : energy) EXPECT_EQ(row["sector"], "Energy");
  // An unknown index is a bad query value and gives 400, while an unknown board is part of the
  // path and gives 404.
  EXPECT_EQ(get("/catalog/company/special/index?index=NOPE").status, 400u);
  EXPECT_EQ(get("/catalog/company/special/elsewhere").status, 404u);
}

TEST_F(Catalog, MoversAreOrderedByTheirFigure) {
  struct Case {
    const char* type;
    const char* field;
    // False for the losers alone: their list starts with the lowest changeP and rises.
    bool descending;
  } cases[] = {{"top-gainers", "changeP", true}, {"top-losers", "changeP", false}, {"top-value", "val", true},
               {"top-volume", "vol", true},     {"top-freq", "freq", true}};
  for (const auto& c : cases) {
    const auto a = get(std::string("/trade-book/mover/") + c.type + "?count=20");
    ASSERT_EQ(a.status, 200u) << c.type;
    ASSERT_EQ(a.data().size(), 20u) << c.type;
    for (std::size_t i = 0; i < a.data().size(); ++i) {
      const auto& m = a.data()[i];
      expectCompany(m["detail"]);
      for (const char* k : {"val", "vol", "freq", "curr", "change", "changeP"}) EXPECT_TRUE(m[k].is_number()) << c.type;
      // Suspended stocks must not show up in any of the rankings.
      EXPECT_FALSE(m["detail"]["suspend"].get<bool>());
      // The first row has no neighbour to compare with, but its shape has been checked by now.
      if (i == 0) continue;
      // Neighbours may be out of order by up to 0.01: after 5.00 a descending list may show 5.005,
      // but not 5.02.
      const double prev = a.data()[i - 1][c.field].get<double>(), cur = m[c.field].get<double>();
      if (c.descending) {
        EXPECT_LE(cur, prev + 0.01) << c.type;
      } else {
        EXPECT_GE(cur, prev - 0.01) << c.type;
      }
    }
  }
  // Without a count the list has ten rows.
  EXPECT_EQ(get("/trade-book/mover/top-value").data().size(), 10u);
  EXPECT_EQ(get("/trade-book/mover/top-nothing").status, 404u);
}

TEST(CatalogMorning, BeforeTheFirstTradeThereAreNoMoversThenTheTradedStocksOnly) {
  sim::SimOptions o;
  o.startTime = sim::parseWallTime("2026-12-16T08:30:00+07:00");
  // The single row expected further down depends on no stock trading on its own while the test
  // runs.
  o.marketIntervalMs = 0;
  SimHarness sim(o);
  const auto access = sim.accessToken("budi", "Budi@2025");
  const auto movers = [&](const char* type) { return sim.call("GET", std::string("/api/trade-book/mover/") + type + "?count=50", std::nullopt, access); };
  // Before trading, a ranking is a normal 200 with an empty list.
  for (const char* type : {"top-gainers", "top-losers", "top-value", "top-volume", "top-freq"}) {
    const auto a = movers(type);
    ASSERT_EQ(a.status, 200u) << type;
    EXPECT_EQ(a.data().size(), 0u) << type;
  }
  ASSERT_EQ(sim.control("/market/status", {{"current", 3}}).status, 200u);
  const auto quote = sim.call("GET", "/api/catalog/company/BKNU", std::nullopt, access).data()["price"];
  // The trade is made at the previous close, so the change is zero. The stock must still be
  // listed, even among the gainers, which shows that having traded is what counts, not having
  // moved.
  ASSERT_EQ(sim.control("/market/price", {{"code", "BKNU"}, {"price", quote["prev"]}}).status, 200u);
  for (const char* type : {"top-gainers", "top-value", "top-freq"}) {
    const auto a = movers(type).data();
    ASSERT_EQ(a.size(), 1u) << type;
    EXPECT_EQ(a[0]["detail"]["code"], "BKNU") << type;
  }
}

TEST_F(Catalog, StatusClockSectorsIndicesSearchAndProfile) {
  // Two changes in a row make the expected prev known, whatever status the harness started with.
  ASSERT_EQ(sim.control("/market/status", {{"current", 2}}).status, 200u);
  ASSERT_EQ(sim.control("/market/status", {{"current", 3}}).status, 200u);
  const auto st = get("/catalog/misc/market-status").data();
  EXPECT_EQ(st, (Json{{"current", 3}, {"prev", 2}}));

  const auto before = get("/catalog/misc/server-time").data()["millis"].get<std::int64_t>();
  ASSERT_EQ(sim.control("/clock", {{"advance", 3600}}).status, 200u);
  access = sim.accessToken("budi", "Budi@2025");  // the earlier one expired with the hour
  const auto after = get("/catalog/misc/server-time").data()["millis"].get<std::int64_t>();
  // 3,600 seconds are 3,600,000 ms. It is a lower bound because time may also pass between the two
  // reads.
  EXPECT_GE(after - before, 3600000);

  const auto sectors = get("/catalog/domestic/sector").data();
  EXPECT_EQ(sectors.size(), 11u);
  for (const auto& s : sectors) {
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(s["code"].get<std::string>().rfind("IDX", 0), 0u);
    expectPrice(s["price"], s["code"]);
  }
  const auto indices = get("/catalog/domestic/index").data();
  ASSERT_FALSE(indices.empty());
  // The composite must come first in the list.
  EXPECT_EQ(indices[0]["code"], "IHSG");

  const auto byCode = get("/catalog/company/search?q=bn").data();
  ASSERT_FALSE(byCode.empty());
  // A query that begins codes is matched without regard to case, and every hit here has to start
  // with it.
  for (const auto& c : byCode) EXPECT_EQ(c["code"].get<std::string>().rfind("BN", 0), 0u);
  // The query is found in the company's name, since the code it leads to does not contain it.
  const auto byName = get("/catalog/company/search?q=farma").data();
  ASSERT_EQ(byName.size(), 1u);
  EXPECT_EQ(byName[0]["code"], "KSMA");
  // An empty query finds nothing, rather than everything.
  EXPECT_TRUE(get("/catalog/company/search?q=").data().empty());

  const auto p = get("/catalog/company/KSMA/profile");
  ASSERT_EQ(p.status, 200u);
  for (const char* k : {"about", "website", "address", "phone", "fax", "code", "sector", "businessSector",
                        "commPresident", "dirPresident"})
    EXPECT_TRUE(p.data()[k].is_string()) << k;
  for (const auto& h : p.data()["shareholders"]) {
    EXPECT_TRUE(h["psp"].is_boolean());
    EXPECT_TRUE(h["amountP"].is_number());
  }
  for (const char* path : {"/catalog/company/NOPE", "/catalog/company/NOPE/price", "/catalog/company/NOPE/order-book",
                           "/catalog/company/NOPE/profile"})
    EXPECT_EQ(get(path).status, 404u) << path;
}

TEST_F(Catalog, EveryListedStockHasAStableProfile) {
  const auto all = get("/catalog/company/special/index?index=IHSG&s=200").data();
  std::vector<std::string> codes;
  for (const auto& c : all) codes.push_back(c["code"]);
  codes.push_back("WNDU");  // suspended, so outside the composite
  // Filled over all the codes and compared after the loop, because no single profile can show
  // every kind.
  std::set<std::string> websiteKinds;
  bool someSingleEmpty = false;
  for (const auto& code : codes) {
    const auto p = get("/catalog/company/" + code + "/profile");
    ASSERT_EQ(p.status, 200u) << code;
    const Json& d = p.data();
    EXPECT_EQ(d["code"], code);
    EXPECT_GT(d["about"].get<std::string>().size(), 80u) << code;
    EXPECT_GE(d["tags"].size(), 2u) << code;
    const auto& holders = d["shareholders"];
    EXPECT_GE(holders.size(), 3u) << code;
    EXPECT_LE(holders.size(), 6u) << code;
    int psp = 0;
    double percent = 0;
    for (const auto& h : holders) {
      psp += h["psp"].get<bool>() ? 1 : 0;
      percent += h["amountP"].get<double>();
      EXPECT_GT(h["amount"].get<double>(), 0) << code;
    }
    // Exactly one holder carries the psp mark, neither none nor several.
    EXPECT_EQ(psp, 1) << code;
    // The shares must add up to the whole; the small margin allows for rounding in the
    // floating-point sum.
    EXPECT_NEAR(percent, 100.0, 1e-6) << code;
    for (const char* k : {"commCommissioners", "commCommissionersInde", "dirDirectors"}) EXPECT_FALSE(d[k].empty()) << code << k;
    for (const char* k : {"commPresident", "dirPresident"}) EXPECT_FALSE(d[k].get<std::string>().empty()) << code << k;
    // Unlike the two presidents above, these fields may be empty, and at least one profile must
    // have such a gap.
    for (const char* k : {"fax", "commVicePresident", "commVicePresidentInde", "dirVicePresident"})
      someSingleEmpty = someSingleEmpty || d[k].get<std::string>().empty();
    const std::string site = d["website"];
    websiteKinds.insert(site.empty() ? "empty"
                        : site.rfind("www.", 0) == 0 && site.size() > 10 && site.substr(site.size() - 6) == ".co.id" ? "host"
                        : site.rfind("https://", 0) == 0 ? "https"
                                                          : "odd");
    // The entire profile is compared, so no field may vary from call to call.
    EXPECT_EQ(get("/catalog/company/" + code + "/profile").data(), d) << code;  // the same on every call
  }
  // All four kinds must occur, so readers of a profile cannot count on website being a usable
  // address.
  EXPECT_EQ(websiteKinds, (std::set<std::string>{"empty", "host", "https", "odd"}));
  EXPECT_TRUE(someSingleEmpty);
  EXPECT_EQ(get("/catalog/company/GRTA/profile").data()["website"], "javascript:alert(1)");
  EXPECT_EQ(get("/catalog/company/IHSG/profile").status, 404u);  // an index has no profile
  // A 404 still has a body that can be read, with null as its data.
  EXPECT_EQ(get("/catalog/company/NOPE/profile").data().is_null(), true);
}

TEST_F(Catalog, ListingsCarryNotationsAndEveryFlag) {
  const auto wndu = get("/catalog/company/WNDU").data();
  // Two letters here go with two entries in notations, one text for each.
  EXPECT_EQ(wndu["notationCodes"], "LY");
  EXPECT_EQ(wndu["notations"], (Json::array({"Late submission of the financial statement", "Annual general meeting not held"})));
  EXPECT_EQ(get("/catalog/company/PKJA").data()["notations"].size(), 1u);
  std::set<std::string> flags;
  std::vector<std::string> codes;
  const auto all = get("/catalog/company/special/index?index=IHSG&s=200").data();
  for (const auto& c : all) codes.push_back(c["code"]);
  // Needed for the suspend flag, which no member of the composite can supply.
  codes.push_back("WNDU");
  for (const auto& code : codes) {
    const auto c = get("/catalog/company/" + code).data();
    // Gathers the flags seen on any stock. fca is not among them; its board is checked in
    // SpecialBoardsListTheirStocks.
    for (const char* k : {"corpAction", "uma", "suspend", "syariah", "accel", "dbx"})
      if (c[k].get<bool>()) flags.insert(k);
    EXPECT_FALSE(c["sector"].get<std::string>().empty()) << code;
    EXPECT_FALSE(c["subSector"].get<std::string>().empty()) << code;
  }
  // Each of the six flags must be set on at least one listed stock.
  EXPECT_EQ(flags, (std::set<std::string>{"corpAction", "uma", "suspend", "syariah", "accel", "dbx"}));
}

}  // namespace
