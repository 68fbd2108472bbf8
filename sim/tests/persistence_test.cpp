// The data folder: workspaces, templates, thumbnails and watchlists across restarts.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "sim_harness.hpp"

namespace {

namespace fs = std::filesystem;
using simtest::Json;
using simtest::SimHarness;

// The length 16 is given because the bytes contain zeros, at which a plain C string would end.
// Filler follows instead of picture data, as the tests compare bytes and never draw the image.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string(300, '\x07');

// Binary mode keeps the bytes exact for the comparisons. A missing file reads as an empty string.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The temporary stream is closed at the end of the statement, so the text is on disk before a
// simulator is started on the folder.
void writeAll(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Gives each test an empty folder of its own. The helpers take the simulator as an argument
// because a restart is played by two harnesses in turn on the same folder.
class DataFolder : public ::testing::Test {
protected:
  fs::path dir;
  void SetUp() override {
    // mkdtemp replaces the six X characters in place and creates the folder, so it needs a
    // writable string, and the final name is known only after the call.
    std::string tmpl = (fs::temp_directory_path() / "vantrel-sim-data-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  sim::SimOptions options() const {
    sim::SimOptions o;
    o.dataDir = dir.string();
    return o;
  }
  static Json list(SimHarness& sim, const std::string& token, const std::string& path) {
    return sim.call("GET", "/api/workspace/" + path, std::nullopt, token).data();
  }
  // Keeps the order of the answer, so comparing names also checks how the records are sorted.
  static std::vector<std::string> names(const Json& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r["name"]);
    return out;
  }
};

TEST_F(DataFolder, EverythingSavedSurvivesARestart) {
  // Declared outside the block, as they must outlive the first simulator to be compared with what
  // the second one loads.
  Json workspaces, templates, watchlists, portfolio;
  std::string templateId;
  {
    // The block ends this simulator before the next starts, so whatever the second one knows must
    // have come from the folder.
    SimHarness sim(options());
    const auto budi = sim.accessToken("budi", "Budi@2025");
    const auto rina = sim.accessToken("rina", "Rina@2025");
    const Json widget = {{"id", "w1"}, {"name", "order_book"}, {"x", 1}, {"y", 2}, {"w", 325}, {"h", 396}, {"z", 12}, {"data", {{"share", "ARSA"}}}};
    ASSERT_EQ(sim.call("POST", "/api/workspace/workspaces", Json{{"name", "Pagi"}, {"widgets", {widget}}}, budi).status, 200u);
    const auto tpl = sim.call("POST", "/api/workspace/workspaces/template",
                              Json{{"name", "Riset"}, {"widgets", {widget}}, {"description", "d"}, {"viewFlag", "syariah"}}, rina);
    ASSERT_EQ(tpl.status, 200u);
    templateId = tpl.data()["id"];
    // The separator B must match the boundary in the content type. The image is joined as
    // std::string, which keeps its zero bytes.
    const std::string form = "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\nContent-Type: image/png\r\n\r\n" +
                             kPng + "\r\n--B--\r\n";
    ASSERT_EQ(sim.callRaw("POST", "/api/workspace/workspaces/template/" + templateId + "/thumbnail",
                          "multipart/form-data; boundary=B", form, rina).status, 200u);
    ASSERT_EQ(sim.call("POST", "/api/workspace/watchlist", Json{{"name", "Simpan"}, {"items", {"KSMA", "ARSA"}}, {"sortBy", "alphabet_asc"}}, budi).status, 200u);
    // The portfolio watchlist is reached with a trading token, obtained from the access token and
    // a PIN, and not with the access token itself.
    const auto trading = sim.tradingToken(budi, "123456");
    ASSERT_EQ(sim.call("PUT", "/api/workspace/watchlist/portfolio", Json{{"items", Json::array()}, {"sortBy", "alphabet_desc"}}, trading).status, 200u);
    workspaces = list(sim, budi, "workspaces");
    watchlists = list(sim, budi, "watchlist");
  }
  // Written whole each time: no temporary file stays behind.
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();

  SimHarness again(options());
  const auto budi = again.accessToken("budi", "Budi@2025");
  const Json after = list(again, budi, "workspaces");
  ASSERT_EQ(after.size(), workspaces.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    Json a = after[i], b = workspaces[i];
    // The picture's address follows the server's address of the day; everything else is as it was.
    a.erase("image");
    b.erase("image");
    EXPECT_EQ(a, b) << i;
  }
  // The order survives as well: the user's own new workspace first, then the seeded ones, then the
  // template saved by the other user.
  EXPECT_EQ(names(after), (std::vector<std::string>{"Pagi", "Quick Trade", "Two Order Books", "Riset"}));
  const std::string image = after[3]["image"];
  // rfind with position 0 tests for a prefix. The address must start with that of the second
  // server, so it cannot be one stored by the first.
  ASSERT_EQ(image.rfind(again.baseUrl() + "/__sim/media/thumbnail/", 0), 0u) << image;
  // call takes a path, so the server's address is cut off. No token is sent: the picture is served
  // without one.
  const auto picture = again.call("GET", image.substr(again.baseUrl().size()));
  EXPECT_EQ(picture.status, 200u);
  EXPECT_EQ(picture.body, kPng);
  EXPECT_EQ(picture.header("content-type"), "image/png");
  EXPECT_EQ(list(again, budi, "watchlist"), watchlists);
  const auto trading = again.tradingToken(budi, "123456");
  EXPECT_EQ(again.call("GET", "/api/workspace/watchlist/portfolio", std::nullopt, trading).data()["sortBy"], "alphabet_desc");
  // New records get fresh ids after a restart.
  const auto fresh = again.call("POST", "/api/workspace/workspaces", Json{{"name", "Sore"}, {"widgets", Json::array()}}, budi);
  for (const auto& w : workspaces) EXPECT_NE(w["id"], fresh.data()["id"]);

  // A reset goes back to the seed, on disk too.
  ASSERT_EQ(again.control("/reset", Json::object()).status, 200u);
  const auto budi2 = again.accessToken("budi", "Budi@2025");
  EXPECT_EQ(names(list(again, budi2, "workspaces")), (std::vector<std::string>{"Quick Trade", "Two Order Books"}));
  EXPECT_EQ(names(list(again, budi2, "watchlist")), (std::vector<std::string>{"Favorit", "Perbankan"}));
  // The thumbnail goes with its template, so the old address no longer finds a picture.
  EXPECT_EQ(again.call("GET", image.substr(again.baseUrl().size())).status, 404u);
}

// Saves a workspace first, so that a reset done in memory alone would show up after the restart as
// three workspaces instead of the seeded two.
TEST_F(DataFolder, AResetIsKeptAcrossARestartToo) {
  {
    SimHarness sim(options());
    const auto budi = sim.accessToken("budi", "Budi@2025");
    ASSERT_EQ(sim.call("POST", "/api/workspace/workspaces", Json{{"name", "Pagi"}, {"widgets", Json::array()}}, budi).status, 200u);
    ASSERT_EQ(sim.control("/reset", Json::object()).status, 200u);
  }
  SimHarness again(options());
  EXPECT_EQ(list(again, again.accessToken("budi", "Budi@2025"), "workspaces").size(), 2u);
}

// The harness gets no options here, hence no folder, and the second one must start from the seed
// without the list saved in the first.
TEST_F(DataFolder, WithoutADataFolderNothingIsKept) {
  {
    SimHarness sim;
    const auto budi = sim.accessToken("budi", "Budi@2025");
    ASSERT_EQ(sim.call("POST", "/api/workspace/watchlist", Json{{"name", "Sekali"}, {"items", Json::array()}}, budi).status, 200u);
  }
  SimHarness again;
  EXPECT_EQ(names(list(again, again.accessToken("budi", "Budi@2025"), "watchlist")),
            (std::vector<std::string>{"Favorit", "Perbankan"}));
}

TEST_F(DataFolder, ACorruptFileIsReportedKeptAsideAndTheSeedUsed) {
  // Three ways to be unusable: text that does not parse, JSON with fields of the wrong type such
  // as a number as name, and valid JSON whose top level is not an object.
  struct Case {
    const char* what;
    std::string workspaces;
    std::string watchlists;
  };
  const Case cases[] = {
      {"not JSON", "{\"workspaces\": [", "\x89PNG garbage"},
      {"wrong shape", R"({"version":1,"nextId":3,"nextThumbnail":1,"workspaces":[{"id":"1","name":7}]})",
       R"({"version":1,"nextId":"x","lists":[]})"},
      {"a JSON list", "[]", "null"},
  };
  for (const auto& c : cases) {
    // Clears what the previous case left, above all its .corrupt copies, which could otherwise
    // pass for copies made in this round.
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    writeAll(dir / "workspaces.json", c.workspaces);
    writeAll(dir / "watchlists.json", c.watchlists);
    // Has to start before the simulator does, because the files are loaded and reported at its
    // start.
    testing::internal::CaptureStderr();
    std::string budi;
    {
      SimHarness sim(options());
      budi = sim.accessToken("budi", "Budi@2025");
      EXPECT_EQ(names(list(sim, budi, "workspaces")), (std::vector<std::string>{"Quick Trade", "Two Order Books"})) << c.what;
      EXPECT_EQ(names(list(sim, budi, "watchlist")), (std::vector<std::string>{"Favorit", "Perbankan"})) << c.what;
      // Nothing was deleted: the files are where they were, and a copy of each is kept aside.
      EXPECT_EQ(readAll(dir / "workspaces.json"), c.workspaces) << c.what;
      EXPECT_EQ(readAll(dir / "workspaces.json.corrupt"), c.workspaces) << c.what;
      EXPECT_EQ(readAll(dir / "watchlists.json.corrupt"), c.watchlists) << c.what;
      // The next save writes a good file; the copy stays.
      ASSERT_EQ(sim.call("POST", "/api/workspace/workspaces", Json{{"name", "Pagi"}, {"widgets", Json::array()}}, budi).status, 200u);
      // With exceptions off, a failed parse gives a discarded value, for which is_object is false,
      // so a bad file fails the check instead of throwing.
      EXPECT_TRUE(Json::parse(readAll(dir / "workspaces.json"), nullptr, false).is_object()) << c.what;
      EXPECT_EQ(readAll(dir / "workspaces.json.corrupt"), c.workspaces) << c.what;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // The report must name each of the two files and say that the seed is used, so the user can
    // tell why saved data is not shown.
    EXPECT_NE(err.find("workspaces.json"), std::string::npos) << c.what << ": " << err;
    EXPECT_NE(err.find("watchlists.json"), std::string::npos) << c.what << ": " << err;
    EXPECT_NE(err.find("starting from the seed"), std::string::npos) << c.what << ": " << err;
  }
}

TEST_F(DataFolder, AFileThatCannotBeCopiedAsideIsLeftAlone) {
  // A folder where the file should be: unreadable as a file, and no copy can be made of it.
  fs::create_directory(dir / "watchlists.json");
  testing::internal::CaptureStderr();
  {
    SimHarness sim(options());
    const auto budi = sim.accessToken("budi", "Budi@2025");
    EXPECT_EQ(list(sim, budi, "watchlist").size(), 2u);
    // The save still succeeds for the client though the file cannot be written: the new list lives
    // in memory, making three with the two seeded ones.
    EXPECT_EQ(sim.call("POST", "/api/workspace/watchlist", Json{{"name", "Baru"}, {"items", Json::array()}}, budi).status, 200u);
    EXPECT_EQ(list(sim, budi, "watchlist").size(), 3u);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("watchlists.json"), std::string::npos) << err;
  // Neither loading nor saving may remove or replace what stands at that path.
  EXPECT_TRUE(fs::is_directory(dir / "watchlists.json"));
}

}  // namespace
