// Quantity shortcut sets: each user's own, validated, and kept in the data folder across restarts.
#include <filesystem>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "sim_harness.hpp"

namespace {

namespace fs = std::filesystem;
using simtest::Json;
using simtest::SimHarness;

const std::string kApi = "/api/workspace/shortcut";
// A delta may be negative while a fixed value may not, so -10 passes here and the refusals test
// below sends a fixed -3.
const Json kItems = Json::array({{{"type", "fixed"}, {"value", 5}}, {{"type", "delta"}, {"value", -10}}});

TEST(Shortcuts, CreateUpdateListAndDeletePerUser) {
  SimHarness sim;
  const auto budi = sim.accessToken("budi", "Budi@2025");
  const auto siti = sim.accessToken("siti", "Siti@2025");
  // Answer::data() gives null when the answer has no "data", so comparing with an empty array also
  // proves that the field is there.
  EXPECT_EQ(sim.call("GET", kApi, std::nullopt, budi).data(), Json::array());

  const auto made = sim.call("POST", kApi, Json{{"name", "Small Price"}, {"items", kItems}}, budi);
  ASSERT_EQ(made.status, 200u) << made.body;
  const std::string id = made.data()["id"];
  // Ids never meet the client's built-in "1" and "2".
  EXPECT_GE(std::stoi(id), 101);
  EXPECT_EQ(made.data()["isDefault"], false);
  EXPECT_EQ(made.data()["items"], kItems);

  // Swaps the two items and appends a third. JSON arrays compare in order, so the check on the
  // list passes only if PUT replaces the whole set and keeps the order given.
  const Json reordered = Json::array({kItems[1], kItems[0], {{"type", "percent_sell"}, {"value", 50}}});
  const auto updated = sim.call("PUT", kApi + "/" + id, Json{{"name", "Renamed"}, {"items", reordered}}, budi);
  ASSERT_EQ(updated.status, 200u) << updated.body;
  const auto list = sim.call("GET", kApi, std::nullopt, budi).data();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "Renamed");
  EXPECT_EQ(list[0]["items"], reordered);

  // Another user neither sees nor changes it.
  EXPECT_EQ(sim.call("GET", kApi, std::nullopt, siti).data(), Json::array());
  // The body is a valid one, so the 404 comes from ownership and not from validation. It is the
  // same answer budi gets below for a set that is already deleted.
  EXPECT_EQ(sim.call("PUT", kApi + "/" + id, Json{{"name", "X"}, {"items", kItems}}, siti).status, 404u);
  EXPECT_EQ(sim.call("DELETE", kApi + "/" + id, std::nullopt, siti).status, 404u);

  EXPECT_EQ(sim.call("DELETE", kApi + "/" + id, std::nullopt, budi).status, 200u);
  EXPECT_EQ(sim.call("DELETE", kApi + "/" + id, std::nullopt, budi).status, 404u);
  EXPECT_EQ(sim.call("GET", kApi, std::nullopt, budi).data(), Json::array());
  // With an empty bearer callRaw sends no Authorization header at all, which makes this the
  // signed-out case.
  EXPECT_EQ(sim.call("GET", kApi, std::nullopt, "").status, 401u);
}

TEST(Shortcuts, RefusesBadSetsWithTheReason) {
  SimHarness sim;
  const auto budi = sim.accessToken("budi", "Budi@2025");
  const struct {
    Json body;
    // A fragment that the refusal's message must contain; the rest of the wording is free to
    // change.
    const char* reason;
  } cases[] = {
      {Json{{"items", kItems}}, "name"},
      {Json{{"name", "  "}, {"items", kItems}}, "name"},
      {Json{{"name", "A"}, {"items", Json::array()}}, "items"},
      {Json{{"name", "A"}, {"items", Json::array({{{"type", "bogus"}, {"value", 1}}})}}, "type"},
      {Json{{"name", "A"}, {"items", Json::array({{{"type", "fixed"}, {"value", 0}}})}}, "other than 0"},
      {Json{{"name", "A"}, {"items", Json::array({{{"type", "fixed"}, {"value", "5"}}})}}, "numeric"},
      {Json{{"name", "A"}, {"items", Json::array({{{"type", "percent_buy"}, {"value", 150}}})}}, "percentage"},
      {Json{{"name", "A"}, {"items", Json::array({{{"type", "fixed"}, {"value", -3}}})}}, "above 0"},
  };
  for (const auto& c : cases) {
    const auto a = sim.call("POST", kApi, c.body, budi);
    EXPECT_EQ(a.status, 400u) << c.body.dump();
    EXPECT_NE(a.json["message"].get<std::string>().find(c.reason), std::string::npos) << a.body;
  }
  // None of the eight refused sets may have been stored, not even in part.
  EXPECT_EQ(sim.call("GET", kApi, std::nullopt, budi).data(), Json::array());
}

TEST(Shortcuts, KeptInTheDataFolderAcrossRestarts) {
  // mkdtemp writes the final name over the six X characters in place, so it needs a writable
  // string that ends in them.
  std::string tmpl = (fs::temp_directory_path() / "vantrel-sim-shortcuts-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  sim::SimOptions o;
  o.dataDir = dir.string();
  std::string first;
  {
    // The block's end destroys the harness, which joins the sim's thread. The first sim is
    // therefore gone before the second one opens the same folder.
    SimHarness sim(o);
    const auto budi = sim.accessToken("budi", "Budi@2025");
    first = sim.call("POST", kApi, Json{{"name", "Kept"}, {"items", kItems}}, budi).data()["id"];
  }
  {
    SimHarness sim(o);
    const auto budi = sim.accessToken("budi", "Budi@2025");
    const auto list = sim.call("GET", kApi, std::nullopt, budi).data();
    ASSERT_EQ(list.size(), 1u);
    // Both sims get the same options and share nothing else but the folder, so an equal id must
    // have been read back from there.
    EXPECT_EQ(list[0]["id"], first);
    EXPECT_EQ(list[0]["items"], kItems);
    // A new set after the restart gets a fresh id.
    EXPECT_NE(sim.call("POST", kApi, Json{{"name", "New"}, {"items", kItems}}, budi).data()["id"], first);
  }
  fs::remove_all(dir);
}

}  // namespace
