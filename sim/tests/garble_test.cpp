// Garbled answers and frames: the rules on their own, and the control surface through HTTP and the streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "server/garble.hpp"
#include "sim_harness.hpp"

namespace {

using sim::server::Garbler;
using sim::server::Json;
using simtest::SimHarness;
using simtest::WsClient;

// Checks deliberate damage to answers and stream frames at two levels. The plain tests give a
// Garbler its seed and rules through set, pass answers or frames through it, and compare the
// result with the undamaged original. The control tests post such rules to a running simulator at
// /garble and watch what the HTTP paths and a market socket then deliver. Both levels lean on one
// property: setting a rule again with the same seed restarts the sequence, so a damaged run can be
// replayed exactly.
bool starts(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

TEST(Garble, PathPatternsMatchByPrefixOrGlob) {
  struct Case {
    const char* pattern;
    const char* path;
    bool match;
  } cases[] = {{"*", "/anything/at/all", true},
               {"/catalog/*", "/catalog/company/BKNU", true},
               {"/catalog/*", "/catalogue", false},
               {"/catalog/company/*/price", "/catalog/company/BKNU/price", true},
               {"/catalog/company/*/price", "/catalog/company/BKNU/profile", false},
               {"/portfolio/order", "/portfolio/order", true},
               {"/portfolio/order", "/portfolio/order/done", false},
               {"*/done", "/portfolio/order/done", true},
               {"/a*b*c", "/aXbYbZc", true},
               {"/a*b*c", "/aXbYbZ", false}};
  for (const auto& c : cases) EXPECT_EQ(Garbler::matches(c.pattern, c.path), c.match) << c.pattern << " " << c.path;
}

// Builds a new answer on each call because Garbler::answer damages its argument in place; a shared
// one would carry damage from one round into the next. The data mixes text, numbers, a list, a
// flag and a nested object, so there are several kinds of value to hit.
sim::server::Response sample() {
  return sim::server::ok(Json{{"code", "BKNU"}, {"current", 990}, {"prev", 985}, {"name", "Bank Nusantara"},
                              {"notations", Json::array({"X", "M"})}, {"suspend", false},
                              {"price", {{"ara", 1230}, {"arb", 740}}}});
}

TEST(Garble, AnswersDamagedInsideTheEnvelopeOrBreakingIt) {
  Garbler g(1);
  g.set(7, Garbler::Answers{{"/catalog/*"}, "", Garbler::AnswerMode::Data, 1}, std::nullopt);
  std::vector<std::string> first;
  for (int i = 0; i < 40; ++i) {
    auto r = sample();
    ASSERT_TRUE(g.answer("GET", "/catalog/company/BKNU", r));
    // Here the damage stays inside data: raw is unset, so the body is still the json member, and
    // message keeps its value.
    ASSERT_FALSE(r.raw);
    ASSERT_TRUE(r.json.is_object());
    EXPECT_EQ(r.json["message"], "Success");
    // Each of the 40 draws has to change data; one that happened to leave it equal would fail, and
    // i tells which.
    EXPECT_NE(r.json["data"], sample().json["data"]) << i;
    first.push_back(r.json.dump());
  }
  auto untouched = sample();
  EXPECT_FALSE(g.answer("GET", "/identity/login", untouched));
  EXPECT_EQ(untouched.json, sample().json);
  // The same seed damages the same way.
  g.set(7, Garbler::Answers{{"/catalog/*"}, "", Garbler::AnswerMode::Data, 1}, std::nullopt);
  // Compared by position: the i-th answer must equal the i-th of the first run, so set has to
  // restart the sequence and carry nothing over from the calls in between.
  for (int i = 0; i < 40; ++i) {
    auto r = sample();
    g.answer("GET", "/catalog/company/BKNU", r);
    EXPECT_EQ(r.json.dump(), first[static_cast<std::size_t>(i)]);
  }
  // Envelope mode: no answer keeps a well-formed {data, message}.
  g.set(7, Garbler::Answers{{"*"}, "GET", Garbler::AnswerMode::Envelope, 1}, std::nullopt);
  auto put = sample();
  // The star covers this path, but the rule is for GET, so a PUT passes untouched.
  EXPECT_FALSE(g.answer("PUT", "/catalog/company/BKNU", put));
  for (int i = 0; i < 30; ++i) {
    auto r = sample();
    ASSERT_TRUE(g.answer("GET", "/catalog/company/BKNU", r));
    ASSERT_TRUE(r.raw);
    // With false as its third argument, parse returns a discarded value for broken text and does
    // not throw; is_object is then false, which counts as not well formed.
    const Json parsed = Json::parse(*r.raw, nullptr, false);
    const bool wellFormed = parsed.is_object() && parsed.contains("data") && parsed["message"].is_string();
    EXPECT_FALSE(wellFormed) << *r.raw;
  }
}

TEST(Garble, FramesKeepOrLoseTheirShape) {
  const std::string price = "price$BKNU|990|985|980|995|975", trade = "trade$12|BKNU|S|09:15:02|4|990|+|0.51";
  Garbler g(1);
  // Only price frames are chosen, so the trade frame and the bare pong below must come back
  // character for character.
  g.set(3, std::nullopt, Garbler::Frames{{"price"}, "", Garbler::FrameMode::Fields, 1});
  for (int i = 0; i < 50; ++i) {
    const auto f = g.frame("market", price);
    // Fields mode may spoil what follows the dollar sign but keeps the type before it, so a reader
    // still takes the frame for a price.
    EXPECT_TRUE(starts(f, "price$")) << f;
    EXPECT_NE(f, price);
    EXPECT_EQ(g.frame("market", trade), trade);
    EXPECT_EQ(g.frame("market", "pong"), "pong");
  }
  // With no types listed the endpoint alone decides: the order frame on trade is damaged, the
  // price frame on market is not.
  g.set(3, std::nullopt, Garbler::Frames{{}, "trade", Garbler::FrameMode::Shape, 1});
  EXPECT_EQ(g.frame("market", price), price);
  for (int i = 0; i < 50; ++i) {
    const auto f = g.frame("trade", "order$O|OPEN|1001|x");
    EXPECT_FALSE(starts(f, "order$")) << f;
  }
}

TEST(Garble, RepeatedRowsAndFramesCarryTheSameKeys) {
  Garbler g(1);
  g.set(5, Garbler::Answers{{"/catalog/*"}, "", Garbler::AnswerMode::Repeat, 1}, std::nullopt);
  const Json rows = Json::array({Json{{"seq", "1"}}, Json{{"seq", "2"}}, Json{{"seq", "3"}}});
  auto r = sim::server::ok(Json{{"items", rows}, {"total", 3}});
  ASSERT_TRUE(g.answer("GET", "/catalog/order-queue/BKNU", r));
  const Json& got = r.json["data"]["items"];
  // Three rows went in, so at least four must come out.
  ASSERT_GT(got.size(), rows.size());
  // Every row is kept, in order; the extra ones are copies right after the row they repeat.
  std::vector<std::string> seqs;
  for (const auto& row : got) seqs.push_back(row["seq"].get<std::string>());
  auto unique = seqs;
  // std::unique drops only equal neighbours, which is what proves where the copies stand: 1,1,2,3
  // shrinks to 1,2,3, while 1,2,1,3 stays as it is and fails.
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  EXPECT_EQ(unique, (std::vector<std::string>{"1", "2", "3"}));
  // The total still says 3 although items has grown: repeating touches the list and not the count
  // beside it.
  EXPECT_EQ(r.json["data"]["total"], 3);
  EXPECT_EQ(r.json["message"], "Success");

  const std::string a = "trade$12|BKNU|S|09:15:02|4|990|+|0.51", b = "trade$13|BKNU|B|09:15:03|1|995|+|1.02";
  g.set(5, std::nullopt, Garbler::Frames{{"trade"}, "", Garbler::FrameMode::Repeat, 1});
  EXPECT_EQ(g.frame("market", a), a);  // nothing to repeat yet
  EXPECT_EQ(g.frame("market", b), a);  // the one before, again
  EXPECT_EQ(g.frame("trade", b), b);   // another endpoint keeps its own
  EXPECT_EQ(g.describe()["frames"]["mode"], "repeat");
}

// gtest builds the fixture anew for each test, so each has its own harness and login. Members are
// initialized in the order written, so sim must stay above access.
class GarbleControl : public ::testing::Test {
protected:
  SimHarness sim;
  std::string access = sim.accessToken("budi", "Budi@2025");
  simtest::Answer get(const std::string& path) { return sim.call("GET", "/api" + path, std::nullopt, access); }
};

TEST_F(GarbleControl, ChosenPathsAnswerGarbledRepeatablyUntilStopped) {
  // Both bodies are read before any rule is set and serve as the undamaged originals below.
  const auto clean = get("/catalog/company/BKNU/price");
  const auto status = get("/catalog/misc/market-status");
  const Json scene = {{"seed", 11}, {"answers", {{"paths", {"/catalog/company/*/price"}}}}};
  ASSERT_EQ(sim.control("/garble", scene).status, 200u);
  std::vector<std::string> bodies;
  for (int i = 0; i < 5; ++i) {
    const auto a = get("/catalog/company/BKNU/price");
    EXPECT_EQ(a.status, 200u);
    ASSERT_TRUE(a.json.is_object()) << a.body;
    EXPECT_EQ(a.message(), "Success");
    EXPECT_NE(a.data(), clean.data());
    bodies.push_back(a.body);
  }
  EXPECT_EQ(get("/catalog/misc/market-status").body, status.body);
  // Counts the five damaged price answers; the market-status answer just before matched no pattern
  // and adds nothing.
  EXPECT_EQ(sim.call("GET", "/__sim/garble").data()["answersDamaged"], 5);
  // Set again with the same seed: the same answers again.
  ASSERT_EQ(sim.control("/garble", scene).status, 200u);
  for (const auto& b : bodies) EXPECT_EQ(get("/catalog/company/BKNU/price").body, b);

  ASSERT_EQ(sim.control("/garble", {{"answers", {{"paths", {"/catalog/*"}}, {"mode", "envelope"}}}}).status, 200u);
  for (int i = 0; i < 5; ++i) {
    const auto a = get("/catalog/company/BKNU/price");
    EXPECT_FALSE(a.json.is_object() && a.json.contains("data") && a.json["message"].is_string()) << a.body;
  }
  // An empty object removes the rules, and the body is again the one read at the start.
  ASSERT_EQ(sim.control("/garble", Json::object()).status, 200u);
  EXPECT_EQ(get("/catalog/company/BKNU/price").body, clean.body);
  // A rule is set once more so that the reset has something to clear.
  ASSERT_EQ(sim.control("/garble", scene).status, 200u);
  ASSERT_EQ(sim.control("/reset", Json::object()).status, 200u);
  EXPECT_FALSE(sim.call("GET", "/__sim/garble").data().contains("answers"));
}

TEST_F(GarbleControl, RefusesScenesItCannotRun) {
  // Each entry breaks one rule: the scene must be an object, paths a list with at least one
  // non-empty pattern, the mode a known one, the rate above 0 and not over 1, types a list, the
  // endpoint a known one, and the seed not negative. The mode envelope is accepted for answers but
  // refused for frames.
  const Json bad[] = {
      Json::array(),
      {{"answers", {{"paths", Json::array()}}}},
      {{"answers", {{"paths", {""}}}}},
      {{"answers", {{"paths", {"/x"}}, {"mode", "chaos"}}}},
      {{"answers", {{"paths", {"/x"}}, {"rate", 0}}}},
      {{"answers", {{"paths", {"/x"}}, {"rate", 1.5}}}},
      {{"frames", {{"types", "price"}}}},
      {{"frames", {{"endpoint", "both"}}}},
      {{"frames", {{"mode", "envelope"}}}},
      {{"seed", -1}, {"frames", Json::object()}},
  };
  for (const auto& b : bad) EXPECT_EQ(sim.control("/garble", b).status, 400u) << b.dump();
}

TEST_F(GarbleControl, FramesOfChosenTypesGoOutGarbledAndTheConnectionLives) {
  auto r = WsClient::connect(sim.wsUrl("/market?key=" + sim.socketKey("market", access)));
  ASSERT_TRUE(r.client);
  auto& ws = *r.client;
  ASSERT_EQ(sim.control("/market/status", {{"current", 3}}).status, 200u);
  for (const char* sub : {"sub|market|price|BKNU", "sub|market|trade|ALL"}) ws.send(sub);
  ASSERT_TRUE(ws.sync());
  // regex_match wants the whole frame to fit, so an undamaged price is the code and exactly five
  // numbers. A garbled one must miss this form; merely swapping one number for another would not
  // count as damage here.
  const std::regex price("price\\$BKNU(\\|[0-9]+){5}");
  const std::regex trade("trade\\$[0-9]+\\|[A-Z]{4}\\|[BS]\\|.*");
  struct Case {
    const char* mode;
    bool keepsType;
  } cases[] = {{"fields", true}, {"shape", false}};
  for (const auto& c : cases) {
    ASSERT_EQ(sim.control("/garble", {{"frames", {{"types", {"price"}}, {"mode", c.mode}}}}).status, 200u);
    // Cleared after the rule is set and before the market steps, so the frames examined belong to
    // this mode.
    ws.clearSeen();
    ASSERT_EQ(sim.control("/market/step", {{"count", 80}}).status, 200u);
    ASSERT_TRUE(ws.sync()) << c.mode << ": the keep-alive is never garbled";
    int prices = 0, trades = 0;
    for (const auto& f : ws.seen()) {
      if (f == "pong") continue;
      if (starts(f, "trade$")) {
        EXPECT_TRUE(std::regex_match(f, trade)) << f;
        ++trades;
        continue;
      }
      // What is neither pong nor trade counts as a price, because shape mode loses the very prefix
      // that would name it. Another subscription on this socket would be miscounted here.
      ++prices;
      EXPECT_FALSE(std::regex_match(f, price)) << c.mode << ": " << f;
      EXPECT_EQ(starts(f, "price$"), c.keepsType) << c.mode << ": " << f.substr(0, 80);
    }
    // Without these two counts the loop would also pass on a run that delivered no frames.
    EXPECT_GT(prices, 0) << c.mode;
    EXPECT_GT(trades, 0) << c.mode;
  }
  ASSERT_EQ(sim.control("/garble", Json::object()).status, 200u);
  ws.clearSeen();
  ASSERT_EQ(sim.control("/market/step", {{"count", 80}}).status, 200u);
  ASSERT_TRUE(ws.sync());
  for (const auto& f : ws.seen()) {
    if (starts(f, "price$")) {
      EXPECT_TRUE(std::regex_match(f, price)) << f;
    }
  }
}

}  // namespace
