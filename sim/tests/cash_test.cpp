// Cash movements and the exercise of rights and warrants, on the trading token.
#include <chrono>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/clock.hpp"
#include "sim_harness.hpp"

namespace {

namespace fs = std::filesystem;
using simtest::Answer;
using simtest::Json;
using simtest::SimHarness;

// agus holds 1,500 units of BKNU-R; its offer runs from five days before the harness's start to nine after.
struct Agus {
  // Held by reference, so the harness must outlive this object. Agus{sim} supplies just this
  // member; the two tokens are then filled by their default initialisers in declaration order.
  SimHarness& sim;
  std::string access = sim.accessToken("agus", "Agus@2025");
  // Must stay declared after access, because its initialiser reads it.
  std::string trading = sim.tradingToken(access, "345678");
  // Paths are given without the /api prefix, and the trading token goes with every request. Tests
  // that need the weaker access token call sim directly instead.
  Answer get(const std::string& path) { return sim.call("GET", "/api" + path, std::nullopt, trading); }
  Answer send(const std::string& method, const std::string& path, const Json& body) {
    return sim.call(method, "/api" + path, body, trading);
  }
  // Tokens do not outlive a clock moved by hours or days.
  void signInAgain() {
    // The access token has to be renewed first, since the trading token is obtained with it.
    access = sim.accessToken("agus", "Agus@2025");
    trading = sim.tradingToken(access, "345678");
  }
  // Reads the simulator's own state route, which is called with no token, so a balance can be read
  // even when the tokens have expired.
  double balance(const char* field) {
    return sim.call("GET", "/__sim/portfolio/state?username=agus").data()["balance"][field].get<double>();
  }
};

// Builds a request that agrees with itself: orderTotal follows from qty and price, so
// exerciseBody(id, 100, 700) carries 70,000 and can only be refused for its price. Cases that need
// another field wrong overwrite it afterwards.
Json exerciseBody(std::int64_t codeId, std::int64_t qty, std::int64_t price = 800) {
  return {{"accNo", "1000557"}, {"email", "agus.wijaya@mail.example"}, {"codeId", codeId},
          {"orderPrice", price}, {"orderQty", qty}, {"orderTotal", qty * price}};
}

TEST(Cash, WithdrawalRefusals) {
  SimHarness sim;
  Agus agus{sim};
  const double rdn = agus.balance("rdnCash");
  // The last case works out to one rupiah too many: the fee is 6,500, so an amount of rdn - 6,500
  // + 1 needs rdn + 1 in total.
  const struct {
    Json body;
    unsigned status;
    const char* message;
  } cases[] = {
      {{{"amount", 5000}}, 400, "Minimal penarikan dana adalah sebesar Rp10.000."},
      {{{"amount", 10000.5}}, 400, "amount must be a whole number of rupiah"},
      {{{"amount", "20000"}}, 400, "amount must be a whole number of rupiah"},
      {Json::object(), 400, "amount must be a whole number of rupiah"},
      // The fee must fit as well.
      {{{"amount", static_cast<std::int64_t>(rdn) - 6500 + 1}}, 400, "Insufficient withdrawable cash"},
  };
  // All cases share one harness, so each must be refused without changing the balance that the
  // next one, and the checks after the loop, depend on.
  for (const auto& c : cases) {
    const auto r = agus.send("POST", "/portfolio/cash/withdrawal", c.body);
    EXPECT_EQ(r.status, c.status) << c.body.dump();
    EXPECT_EQ(r.message(), c.message) << c.body.dump();
  }
  // A refused withdrawal leaves no trace: the balance is exactly as before and no history row was
  // written.
  EXPECT_EQ(agus.balance("rdnCash"), rdn);
  EXPECT_TRUE(agus.get("/portfolio/cash/history").data().empty());
  // The access token is not enough.
  EXPECT_EQ(sim.call("POST", "/api/portfolio/cash/withdrawal", Json{{"amount", 20000}}, agus.access).status, 401u);
  EXPECT_EQ(sim.call("GET", "/api/portfolio/cash/history", std::nullopt, agus.access).status, 401u);
}

TEST(Cash, WithdrawalLowersTheCashAndIsProcessedOnTheClock) {
  SimHarness sim;
  Agus agus{sim};
  const double cash = agus.balance("cash"), rdn = agus.balance("rdnCash");
  ASSERT_EQ(agus.send("POST", "/portfolio/cash/withdrawal", {{"amount", 250000}}).status, 200u);
  // Amount and fee leave together, 250,000 + 6,500 = 256,500, and they leave both figures at once,
  // although the withdrawal itself is still being processed.
  EXPECT_EQ(agus.balance("cash"), cash - 256500);
  EXPECT_EQ(agus.balance("rdnCash"), rdn - 256500);
  ASSERT_EQ(sim.control("/cash/deposit", {{"username", "agus"}, {"amount", 1000000}}).status, 200u);
  // A deposit is credited whole, with no fee taken off.
  EXPECT_EQ(agus.balance("rdnCash"), rdn - 256500 + 1000000);

  auto all = agus.get("/portfolio/cash/history").data();
  ASSERT_EQ(all.size(), 2u);
  // Newest first.
  EXPECT_EQ(all[0]["deposit"], true);
  // A deposit is complete as soon as it is made, whereas the withdrawal below still waits for the
  // clock.
  EXPECT_EQ(all[0]["status"], "DONE");
  EXPECT_EQ(all[1]["deposit"], false);
  // The history shows the amount asked for, without the fee that was also taken from the balance.
  EXPECT_EQ(all[1]["amount"], 250000);
  EXPECT_EQ(all[1]["status"], "PROC");
  // Stamped when it was made: at sim's start, or a moment later on a loaded machine.
  const auto start = *sim::parseWallTime(simtest::kDefaultStart);
  const auto madeAt = sim::parseWallTime(all[1]["updatedAt"].get<std::string>().c_str());
  // Has to be an ASSERT: the value is dereferenced on the next lines, and again near the end of
  // the test.
  ASSERT_TRUE(madeAt) << all[1]["updatedAt"];
  EXPECT_GE(*madeAt, start);
  EXPECT_LT(*madeAt, start + std::chrono::seconds(30));
  EXPECT_EQ(all[1]["note"], "Transfer ke Bank Negara Samudra 0987654321");

  // Each filter value must leave exactly the one row of its own kind out of the two.
  for (const auto& [type, deposit] : {std::pair{"deposit", true}, std::pair{"withdraw", false}}) {
    const auto only = agus.get(std::string("/portfolio/cash/history?type=") + type).data();
    ASSERT_EQ(only.size(), 1u) << type;
    EXPECT_EQ(only[0]["deposit"], deposit) << type;
  }
  // An unknown type is an error, not an empty list or an unfiltered one.
  EXPECT_EQ(agus.get("/portfolio/cash/history?type=other").status, 400u);

  // The clock control counts in seconds, so this is ten minutes, enough to make the earlier tokens
  // useless.
  ASSERT_EQ(sim.control("/clock", {{"advance", 10 * 60}}).status, 200u);
  agus.signInAgain();
  const auto later = agus.get("/portfolio/cash/history?type=withdraw").data();
  EXPECT_EQ(later[0]["status"], "DONE");
  // Processed ten minutes of sim's clock after it was made.
  const auto doneAt = sim::parseWallTime(later[0]["updatedAt"].get<std::string>().c_str());
  ASSERT_TRUE(doneAt) << later[0]["updatedAt"];
  // Exact equality works because the stamp is the creation time plus ten minutes, not the moment
  // at which the history was read.
  EXPECT_EQ(*doneAt, *madeAt + std::chrono::minutes(10));
  // Nobody else sees it.
  const auto access = sim.accessToken("budi", "Budi@2025");
  EXPECT_TRUE(sim.call("GET", "/api/portfolio/cash/history", std::nullopt, sim.tradingToken(access, "123456")).data().empty());
}

TEST(Cash, DepositControlChecksItsInput) {
  SimHarness sim;
  // An unknown user is 404, while an amount that is zero or not whole is 400.
  EXPECT_EQ(sim.control("/cash/deposit", {{"username", "nobody"}, {"amount", 1000}}).status, 404u);
  EXPECT_EQ(sim.control("/cash/deposit", {{"username", "agus"}, {"amount", 0}}).status, 400u);
  EXPECT_EQ(sim.control("/cash/deposit", {{"username", "agus"}, {"amount", 10.5}}).status, 400u);
}

TEST(Exercise, PlacedAmendedAndRefusedAfterThePeriod) {
  SimHarness sim;
  Agus agus{sim};
  auto offer = agus.get("/portfolio/exercise?code=BKNU-R");
  ASSERT_EQ(offer.status, 200u);
  EXPECT_EQ(offer.data()["redeemPrice"], 800);
  EXPECT_EQ(offer.data()["startDate"], "2026-12-11");
  EXPECT_EQ(offer.data()["expireDate"], "2026-12-25");
  EXPECT_EQ(offer.data()["company"]["code"], "BKNU-R");
  // The order key is absent, not null, until a request has been placed.
  EXPECT_FALSE(offer.data().contains("order"));
  const auto id = offer.data()["id"].get<std::int64_t>();

  // Each body breaks one rule only, so the expected message shows which check refused it. For
  // example 1,501 is one unit above the 1,500 held, and its total is still right.
  const struct {
    Json body;
    unsigned status;
    const char* message;
  } refused[] = {
      {exerciseBody(999, 100), 404, "Exercise not found"},
      {[&] { auto b = exerciseBody(id, 100); b["accNo"] = "1000231"; return b; }(), 403, "Account number does not match"},
      {exerciseBody(id, 100, 700), 400, "orderPrice must be the exercise price"},
      {exerciseBody(id, 0), 400, "orderQty must be at least 1"},
      {exerciseBody(id, 1501), 400, "Exercise quantity exceeds the units held"},
      {[&] { auto b = exerciseBody(id, 100); b["orderTotal"] = 1; return b; }(), 400,
       "orderTotal must be orderQty x the exercise price"},
  };
  for (const auto& c : refused) {
    const auto r = agus.send("POST", "/portfolio/exercise", c.body);
    EXPECT_EQ(r.status, c.status) << c.body.dump();
    EXPECT_EQ(r.message(), c.message) << c.body.dump();
  }

  // This also proves that none of the refusals above left an order behind, since a second request
  // for the same offer would get 409.
  const auto placed = agus.send("POST", "/portfolio/exercise", exerciseBody(id, 500));
  ASSERT_EQ(placed.status, 200u) << placed.body;
  // The order has an id of its own, separate from the offer's codeId; amendments are addressed by
  // this one.
  const auto orderId = placed.data()["id"].get<std::int64_t>();
  offer = agus.get("/portfolio/exercise?code=BKNU-R");
  EXPECT_EQ(offer.data()["order"], (Json{{"id", orderId}, {"orderQty", 500}, {"redeemPrice", 800}}));
  // A second request for the same offer is refused: it must be amended.
  EXPECT_EQ(agus.send("POST", "/portfolio/exercise", exerciseBody(id, 600)).status, 409u);

  const auto path = "/portfolio/exercise/" + std::to_string(orderId);
  // The total matches the quantity, 2,000 x 800 = 1,600,000, so only the holding can be the reason
  // for refusal.
  EXPECT_EQ(agus.send("PUT", path, {{"orderId", orderId}, {"orderQty", 2000}, {"orderTotal", 1600000}}).message(),
            "Exercise quantity exceeds the units held");
  // A well-formed amendment to an order that does not exist: 600 x 800 = 480,000 is right, so the
  // 404 comes from the id.
  EXPECT_EQ(agus.send("PUT", "/portfolio/exercise/77", {{"orderId", 77}, {"orderQty", 600}, {"orderTotal", 480000}}).status, 404u);
  ASSERT_EQ(agus.send("PUT", path, {{"orderId", orderId}, {"orderQty", 600}, {"orderTotal", 480000}}).status, 200u);
  EXPECT_EQ(agus.get("/portfolio/exercise?code=BKNU-R").data()["order"]["orderQty"], 600);

  // The last day takes requests only until the end of Session I; the day after, none.
  ASSERT_EQ(sim.control("/clock", {{"advance", (8 * 24 + 16.5) * 3600}}).status, 200u);  // 2026-12-25 12:00
  agus.signInAgain();
  // 700 units are within the holding and 700 x 800 = 560,000, so the date alone decides the
  // refusal.
  EXPECT_EQ(agus.send("PUT", path, {{"orderId", orderId}, {"orderQty", 700}, {"orderTotal", 560000}}).message(),
            "On the last exercise date, requests are accepted only during Session I");
  // Twelve hours on from noon is midnight, the first moment of 2026-12-26.
  ASSERT_EQ(sim.control("/clock", {{"advance", 12 * 3600}}).status, 200u);
  agus.signInAgain();
  const auto late = agus.send("PUT", path, {{"orderId", orderId}, {"orderQty", 700}, {"orderTotal", 560000}});
  EXPECT_EQ(late.status, 400u);
  EXPECT_EQ(late.message(), "The exercise period has ended");
  // Both late amendments left the order at 600, and the offer can still be read after its period
  // has ended.
  EXPECT_EQ(agus.get("/portfolio/exercise?code=BKNU-R").data()["order"]["orderQty"], 600);
  EXPECT_EQ(sim.call("GET", "/api/portfolio/exercise?code=BKNU-R", std::nullopt, agus.access).status, 401u);
}

TEST(Exercise, TheSeedHoldsRightsAndWarrants) {
  SimHarness sim;
  // Collects a user's positions as code to total units. Looking up a code that is not held gives 0
  // through the map's operator[], so a missing position fails the comparisons below.
  const auto held = [&](const std::string& user) {
    std::map<std::string, std::int64_t> out;
    const auto state = sim.call("GET", "/__sim/portfolio/state?username=" + user);
    for (const auto& p : state.data()["positions"]) out[p["code"]] = p["total"];
    return out;
  };
  EXPECT_EQ(held("agus")["BKNU-R"], 1500);
  EXPECT_EQ(held("agus")["ARSA-W"], 2000);
  EXPECT_EQ(held("dewi")["ARSA-W"], 1000);
  // Rights and warrants are told apart by the hyphen in their codes; this user must hold none.
  for (const auto& [code, n] : held("budi")) EXPECT_EQ(code.find('-'), std::string::npos) << code;
  // Listed, but outside the indices.
  const auto access = sim.accessToken("budi", "Budi@2025");
  EXPECT_EQ(sim.call("GET", "/api/catalog/company/ARSA-W", std::nullopt, access).status, 200u);
}

TEST(Cash, KeptInTheDataFolderAcrossRestarts) {
  std::string tmpl = (fs::temp_directory_path() / "vantrel-sim-cash-XXXXXX").string();
  // mkdtemp overwrites the XXXXXX in place, so it needs the string's writable buffer, and the path
  // can be taken from tmpl only after this call.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  sim::SimOptions o;
  o.dataDir = dir.string();
  // Declared outside the blocks so that values seen by the first harness can be compared with what
  // later ones load.
  double rdn = 0;
  std::int64_t orderId = 0;
  {
    // Each block destroys its harness before the next one starts on the same folder, which is what
    // makes it a restart.
    SimHarness sim(o);
    Agus agus{sim};
    rdn = agus.balance("rdnCash");
    ASSERT_EQ(agus.send("POST", "/portfolio/cash/withdrawal", {{"amount", 100000}}).status, 200u);
    const auto id = agus.get("/portfolio/exercise?code=BKNU-R").data()["id"].get<std::int64_t>();
    orderId = agus.send("POST", "/portfolio/exercise", exerciseBody(id, 300)).data()["id"].get<std::int64_t>();
  }
  {
    SimHarness sim(o);
    Agus agus{sim};
    // 100,000 plus the 6,500 fee, read back by a new harness.
    EXPECT_EQ(agus.balance("rdnCash"), rdn - 106500);
    EXPECT_EQ(agus.get("/portfolio/cash/history").data().size(), 1u);
    EXPECT_EQ(agus.get("/portfolio/exercise?code=BKNU-R").data()["order"]["id"], orderId);
    // A reset goes back to the seed, on disk too.
    ASSERT_EQ(sim.control("/reset", Json::object()).status, 200u);
  }
  {
    // The third start tells a reset written to the folder from one made only in memory.
    SimHarness sim(o);
    Agus agus{sim};
    EXPECT_EQ(agus.balance("rdnCash"), rdn);
    EXPECT_TRUE(agus.get("/portfolio/cash/history").data().empty());
  }
  fs::remove_all(dir);
}

}  // namespace
