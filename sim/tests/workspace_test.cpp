// Trading preferences and the trade sounds of the workspace area.
#include <gtest/gtest.h>

#include "sim_harness.hpp"
#include "workspace/settings_api.hpp"

namespace {

using simtest::Json;
using simtest::SimHarness;

// A complete, valid record of twelve fields. Those whose defaults the first test checks all differ
// here, so reading it back can't be mistaken for the defaults. The refusal test uses it as its
// base.
const Json kSaved = {{"cancelConfirm", false},   {"doubleClickFastOrder", false}, {"orderConfirm", false},
                     {"tradeNotif", "Silent"},   {"autoLogoutTime", -1},          {"audioMatchUrl", ""},
                     {"audioBadUrl", ""},        {"disableTradeAudio", true},     {"audioGeneralUrl", "https://example.test/a.mp3"},
                     {"disableBadAudio", true},  {"disableMatchAudio", true},     {"hideAmount", true}};

// One form part in the wire format: headers, an empty line, the bytes, then the closing boundary
// with two extra dashes. The boundary XyZ must match the one in upload().
std::string multipart(const std::string& field, const std::string& type, const std::string& bytes) {
  return "--XyZ\r\nContent-Disposition: form-data; name=\"" + field + "\"; filename=\"s\"\r\nContent-Type: " + type +
         "\r\n\r\n" + bytes + "\r\n--XyZ--\r\n";
}
// The length 16 is given because the header holds zero bytes, at which a plain literal would end.
// With the 40 filler bytes the sample is 56 long.
const std::string kWav = std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(40, '\x01');

// The simulation is new for each test, and sim stands before the token because logging in needs
// it.
class Workspace : public ::testing::Test {
protected:
  SimHarness sim;
  std::string budi = sim.accessToken("budi", "Budi@2025");
  // Sent raw because the body is a form and not JSON. The key is part of the path, so an unknown
  // one can be tried as well.
  simtest::Answer upload(const std::string& key, const std::string& body, const std::string& token) {
    return sim.callRaw("PUT", "/api/workspace/settings/trade-audio/" + key, "multipart/form-data; boundary=XyZ", body, token);
  }
};

TEST_F(Workspace, DefaultsUntilSavedThenThePerUserRecord) {
  const auto first = sim.call("GET", "/api/workspace/settings", std::nullopt, budi);
  ASSERT_EQ(first.status, 200u);
  const Json& d = first.data();
  // The record is complete before anything has been saved; a client need not fill in fields
  // itself.
  EXPECT_EQ(d.size(), 12u);
  EXPECT_EQ(d["orderConfirm"], true);
  EXPECT_EQ(d["cancelConfirm"], true);
  EXPECT_EQ(d["doubleClickFastOrder"], true);
  EXPECT_EQ(d["disableTradeAudio"], false);
  EXPECT_EQ(d["tradeNotif"], "All");
  EXPECT_EQ(d["autoLogoutTime"], 5);
  EXPECT_EQ(d["hideAmount"], false);
  for (const char* f : {"audioMatchUrl", "audioBadUrl", "audioGeneralUrl"})
    EXPECT_NE(d[f].get<std::string>().find("default"), std::string::npos) << f;

  const auto put = sim.call("PUT", "/api/workspace/settings", kSaved, budi);
  ASSERT_EQ(put.status, 200u) << put.body;
  // Compares the whole record, so a field that was dropped, added or changed on the way would
  // show.
  EXPECT_EQ(sim.call("GET", "/api/workspace/settings", std::nullopt, budi).data(), kSaved);
  // Another user still has the defaults.
  const auto siti = sim.accessToken("siti", "Siti@2025");
  EXPECT_EQ(sim.call("GET", "/api/workspace/settings", std::nullopt, siti).data()["autoLogoutTime"], 5);
  // A trading token is not a session token.
  EXPECT_EQ(sim.call("GET", "/api/workspace/settings", std::nullopt, sim.tradingToken(budi, "123456")).status, 401u);
  EXPECT_EQ(sim.call("GET", "/api/workspace/settings").status, 401u);
}

TEST_F(Workspace, RefusesRecordsOfTheWrongShape) {
  struct Case { const char* field; Json value; };
  // The values around the allowed range of autoLogoutTime: -1 is accepted in kSaved, while 0, -2
  // and 1441 are refused, as are a fraction and a number sent as text.
  const Case cases[] = {
      {"orderConfirm", "yes"},        {"hideAmount", nullptr},     {"tradeNotif", "Loud"},
      {"tradeNotif", 1},              {"autoLogoutTime", 0},       {"autoLogoutTime", -2},
      {"autoLogoutTime", 1441},       {"autoLogoutTime", 2.5},     {"autoLogoutTime", "5"},
      {"audioBadUrl", 7},             {"audioBadUrl", "javascript:alert(1)"},
      {"audioMatchUrl", "file:///etc/passwd"},
  };
  for (const auto& c : cases) {
    // Starts from the valid record each time and changes one field, so the 400 can only be due to
    // that field.
    Json body = kSaved;
    body[c.field] = c.value;
    const auto a = sim.call("PUT", "/api/workspace/settings", body, budi);
    EXPECT_EQ(a.status, 400u) << c.field << " " << c.value;
    EXPECT_FALSE(a.message().empty());
  }
  // One absent field is enough for a refusal: a save replaces the whole record and is not merged
  // into the old one.
  Json missing = kSaved;
  missing.erase("disableMatchAudio");
  EXPECT_EQ(sim.call("PUT", "/api/workspace/settings", missing, budi).status, 400u);
  EXPECT_EQ(sim.call("PUT", "/api/workspace/settings", Json::array(), budi).status, 400u);
  // Nothing of the refused records was kept.
  EXPECT_EQ(sim.call("GET", "/api/workspace/settings", std::nullopt, budi).data()["orderConfirm"], true);
}

TEST_F(Workspace, UploadedSoundIsServedBackAndResetRestoresTheDefault) {
  const auto up = upload("match", multipart("file", "audio/wav", kWav), budi);
  ASSERT_EQ(up.status, 200u) << up.body;
  const std::string url = up.data()["audioMatchUrl"];
  EXPECT_EQ(url.find("default"), std::string::npos);
  // Must hold before the base address is cut off below to get the path.
  ASSERT_EQ(url.rfind(sim.baseUrl(), 0), 0u);
  EXPECT_EQ(sim.call("GET", "/api/workspace/settings", std::nullopt, budi).data()["audioMatchUrl"], url);

  // Fetched without a token: the sound's address alone is enough.
  const auto file = sim.call("GET", url.substr(sim.baseUrl().size()));
  EXPECT_EQ(file.status, 200u);
  EXPECT_EQ(file.body, kWav);
  EXPECT_EQ(file.header("content-type"), "audio/wav");

  const auto reset = sim.call("PUT", "/api/workspace/settings/trade-audio/match/reset", std::nullopt, budi);
  ASSERT_EQ(reset.status, 200u);
  // The reset answers with the settings, which point to the default sound again.
  const std::string def = reset.data()["audioMatchUrl"];
  EXPECT_NE(def.find("default"), std::string::npos);
  const auto tone = sim.call("GET", def.substr(sim.baseUrl().size()));
  EXPECT_EQ(tone.status, 200u);
  EXPECT_EQ(tone.body.substr(0, 4), "RIFF");
}

TEST_F(Workspace, UploadRefusals) {
  struct Case { const char* name; std::string key; std::string body; unsigned status; };
  // 400 stands for a request of the wrong shape, 415 for content that isn't the declared audio,
  // and 413 for size. The large sample is the 56-byte sound plus 1 MiB of zeros.
  const Case cases[] = {
      {"unknown key", "beep", multipart("file", "audio/wav", kWav), 400},
      {"other field", "bad", multipart("sound", "audio/wav", kWav), 400},
      {"not audio", "bad", multipart("file", "text/html", "<script>alert(1)</script>"), 415},
      {"type and content disagree", "bad", multipart("file", "audio/mpeg", kWav), 415},
      {"empty file", "bad", multipart("file", "audio/wav", ""), 400},
      {"too large", "bad", multipart("file", "audio/wav", kWav + std::string(1024 * 1024, '\0')), 413},
  };
  for (const auto& c : cases) EXPECT_EQ(upload(c.key, c.body, budi).status, c.status) << c.name;
  // The same path with a JSON body: refused because it is no form at all.
  EXPECT_EQ(sim.callRaw("PUT", "/api/workspace/settings/trade-audio/bad", "application/json", "{}", budi).status, 400u);
  EXPECT_EQ(sim.call("PUT", "/api/workspace/settings/trade-audio/beep/reset", std::nullopt, budi).status, 400u);
  EXPECT_EQ(sim.call("GET", "/__sim/media/audio/9.wav").status, 404u);
}

TEST(AudioSniff, DeclaredTypeMustAgreeWithTheContent) {
  using sim::workspace::sniffAudio;
  // The answer is the one name used for the format, so "audio/mp3" also gives "audio/mpeg". An
  // empty or general declared type leaves the decision to the content.
  EXPECT_EQ(sniffAudio("audio/mpeg", "ID3\x03rest"), "audio/mpeg");
  EXPECT_EQ(sniffAudio("audio/mp3", "\xff\xfbxx"), "audio/mpeg");
  EXPECT_EQ(sniffAudio("", "OggSxxxx"), "audio/ogg");
  EXPECT_EQ(sniffAudio("application/octet-stream", "fLaCxxxx"), "audio/flac");
  // The literal is split after \x20 because the f of "ftyp" is a hex digit and would be read as
  // part of the escape. The length 12 keeps the leading zeros.
  EXPECT_EQ(sniffAudio("audio/x-m4a", std::string("\0\0\0\x20" "ftypM4A ", 12)), "audio/mp4");
  // Recognisable content under another format's name is refused, not corrected.
  EXPECT_EQ(sniffAudio("audio/ogg", "ID3xxxx"), std::nullopt);
  EXPECT_EQ(sniffAudio("audio/wav", "plain text"), std::nullopt);
}

}  // namespace
