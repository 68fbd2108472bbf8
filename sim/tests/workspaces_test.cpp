// Workspaces, templates and template thumbnails.
#include <gtest/gtest.h>

#include "sim_harness.hpp"
#include "workspace/workspaces_api.hpp"

namespace {

using simtest::Answer;
using simtest::Json;
using simtest::SimHarness;

const std::string kApi = "/api/workspace/workspaces";

// A widget that passes all checks. Only id and x vary, so tests can compare whole widgets after a
// round trip and spoil a single field for the refusals.
Json book(const std::string& id, int x = 10) {
  return Json{{"id", id}, {"name", "order_book"}, {"x", x}, {"y", 20}, {"w", 325}, {"h", 396}, {"z", 10},
              {"data", {{"share", "BKNU"}, {"channel", "1"}}}};
}

// Gives a copy, so it may be called on the list of a temporary answer. An id that isn't there
// gives JSON null, which the tests use as "not visible to this user".
Json byId(const Json& list, const std::string& id) {
  for (const auto& w : list)
    if (w["id"] == id) return w;
  return nullptr;
}

// Changes its own copy, so a shared body such as tpl stays as it is.
Json with(Json j, const std::string& key, const Json& value) {
  j[key] = value;
  return j;
}

// Keeps the order of the answer, which one test compares.
std::vector<std::string> names(const Json& list) {
  std::vector<std::string> out;
  for (const auto& w : list) out.push_back(w["name"]);
  return out;
}

// Builds a complete form with one part. Both upload() and chunkedPost() announce the boundary XyZ,
// so it can't be changed here alone. The empty line ends the part's headers; what follows is taken
// as the file, byte for byte.
std::string multipart(const std::string& field, const std::string& type, const std::string& bytes) {
  return "--XyZ\r\nContent-Disposition: form-data; name=\"" + field + "\"; filename=\"t\"\r\nContent-Type: " + type +
         "\r\n\r\n" + bytes + "\r\n--XyZ--\r\n";
}
// These samples have only the leading bytes of their format, followed by filler; no picture could
// be drawn from them. The explicit lengths (16, 10 and 16) keep the zero bytes inside the
// literals, and the full sizes are 80, 74 and 80 bytes.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string(64, '\x02');
const std::string kJpeg = std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10) + std::string(64, '\x03');
const std::string kWebp = std::string("RIFF\x40\0\0\0WEBPVP8 ", 16) + std::string(64, '\x04');

// Each test gets its own simulation with two seeded templates. Budi and siti are ordinary users,
// while rina may change templates. The tokens are fetched through sim, which therefore has to be
// declared first.
class Workspaces : public ::testing::Test {
protected:
  SimHarness sim;
  std::string budi = sim.accessToken("budi", "Budi@2025");
  std::string siti = sim.accessToken("siti", "Siti@2025");
  std::string rina = sim.accessToken("rina", "Rina@2025");

  Answer list(const std::string& token) { return sim.call("GET", kApi, std::nullopt, token); }
  // One call for two jobs: without an id in the body it creates a workspace, with an id it
  // replaces that workspace.
  Answer saveAs(const std::string& token, const Json& body) { return sim.call("POST", kApi, body, token); }
  // Saves a workspace with the single widget w1 and gives its id. EXPECT is used because
  // GoogleTest's ASSERT macros can't be used in a function that returns a value.
  std::string create(const std::string& token, const std::string& name) {
    const auto a = saveAs(token, {{"name", name}, {"widgets", Json::array({book("w1")})}});
    EXPECT_EQ(a.status, 200u) << a.body;
    return a.data()["id"];
  }
  // Templates appear in each user's list, so any of the tokens will do. An empty id means there
  // was none, and the paths built from it then lead to no template.
  std::string firstTemplate(const std::string& token) {
    const auto all = list(token);
    for (const auto& w : all.data())
      if (w["isTemplate"] == true) return w["id"];
    return "";
  }
  // Takes the finished form body, so a test can send one that is malformed or too large.
  Answer upload(const std::string& id, const std::string& body, const std::string& token) {
    return sim.callRaw("POST", kApi + "/template/" + id + "/thumbnail", "multipart/form-data; boundary=XyZ", body, token);
  }
};

TEST_F(Workspaces, OwnWorkspacesRoundTripPerUserBesideTheSeededTemplates) {
  const auto start = list(budi);
  ASSERT_EQ(start.status, 200u);
  // Nothing of the user's own yet, only the two seeded templates; the counts further down build on
  // this.
  ASSERT_EQ(start.data().size(), 2u);
  for (const auto& t : start.data()) {
    EXPECT_EQ(t["isTemplate"], true);
    EXPECT_FALSE(t["description"].get<std::string>().empty());
    // Seeded templates use only kinds the client draws today.
    for (const auto& w : t["widgets"]) EXPECT_TRUE(w["name"] == "order_book" || w["name"] == "order") << w;
  }

  // The blanks around the name are cut off by the server, so "  Pagi  " comes back as "Pagi". The
  // widgets have to come back exactly as sent.
  const auto made = saveAs(budi, {{"name", "  Pagi  "}, {"widgets", Json::array({book("w1"), book("w2", 400)})}});
  ASSERT_EQ(made.status, 200u) << made.body;
  const Json rec = made.data();
  const std::string id = rec["id"];
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(rec["name"], "Pagi");
  EXPECT_EQ(rec["isTemplate"], false);
  EXPECT_EQ(rec["widgets"], Json::array({book("w1"), book("w2", 400)}));
  const std::string first = rec["updatedAt"];
  // The prefix ends within the minutes, so anything from 12:30 to 12:39 passes on a slow machine.
  EXPECT_EQ(first.rfind("2026-12-16T12:3", 0), 0u) << first;  // sim's clock, in UTC
  EXPECT_EQ(first.back(), 'Z');
  // Own workspaces come first, then every template.
  EXPECT_EQ(names(list(budi).data()), (std::vector<std::string>{"Pagi", "Quick Trade", "Two Order Books"}));

  // A later save of the same id replaces name and widgets and moves updatedAt.
  sim.control("/clock", {{"advance", 90}});
  const auto again = saveAs(budi, {{"id", id}, {"name", "Pagi"}, {"widgets", Json::array({book("w2", 5)})}});
  ASSERT_EQ(again.status, 200u) << again.body;
  EXPECT_EQ(again.data()["id"], id);
  EXPECT_GT(again.data()["updatedAt"].get<std::string>(), first);
  // The widget list is replaced and not merged: w1 is gone, and w2 has its new position.
  EXPECT_EQ(byId(list(budi).data(), id)["widgets"], Json::array({book("w2", 5)}));

  // An empty description and flag are accepted along with the new name.
  const auto renamed = sim.call("PUT", kApi + "/" + id + "/rename", Json{{"name", "Siang"}, {"description", ""}, {"flag", ""}}, budi);
  ASSERT_EQ(renamed.status, 200u) << renamed.body;
  EXPECT_EQ(byId(list(budi).data(), id)["name"], "Siang");

  // Another user neither sees it nor can reach it: "not found", as if it did not exist.
  EXPECT_TRUE(byId(list(siti).data(), id).is_null());
  // Naming a foreign id must not create a workspace under it either, so this save is refused and
  // not treated as a new one.
  EXPECT_EQ(saveAs(siti, {{"id", id}, {"name", "x"}, {"widgets", Json::array()}}).status, 404u);
  EXPECT_EQ(sim.call("PUT", kApi + "/" + id + "/rename", Json{{"name", "x"}}, siti).status, 404u);
  EXPECT_EQ(sim.call("DELETE", kApi + "/" + id, std::nullopt, siti).status, 404u);

  EXPECT_EQ(sim.call("DELETE", kApi + "/" + id, std::nullopt, budi).status, 200u);
  EXPECT_EQ(list(budi).data().size(), 2u);
  // The second delete finds nothing, so deleting is not silently repeatable.
  EXPECT_EQ(sim.call("DELETE", kApi + "/" + id, std::nullopt, budi).status, 404u);
  // Ids are given out by the server; a save with an id it doesn't know is refused.
  EXPECT_EQ(saveAs(budi, {{"id", "no-such"}, {"name", "x"}, {"widgets", Json::array()}}).status, 404u);

  // Only the session's access token opens the area.
  EXPECT_EQ(sim.call("GET", kApi).status, 401u);
  EXPECT_EQ(list(sim.tradingToken(budi, "123456")).status, 401u);
}

TEST_F(Workspaces, TwoWindowsSavingOneWorkspaceTheLastSaveWins) {
  const std::string id = create(budi, "Shared");
  // The revision both windows are taken to have read. If it is 1, A's save answers 2 and B's
  // answers 3.
  const auto read = byId(list(budi).data(), id)["revision"].get<unsigned long long>();
  // Neither save sends the revision it started from, so the server has nothing to refuse. A window
  // notices another's save only by an answer more than one past its own reading.
  const auto a = saveAs(budi, {{"id", id}, {"name", "From A"}, {"widgets", Json::array({book("a")})}});
  ASSERT_EQ(a.status, 200u);
  EXPECT_EQ(a.data()["revision"], read + 1) << "nobody saved between the read and A's save";
  const auto b = saveAs(budi, {{"id", id}, {"name", "From B"}, {"widgets", Json::array({book("b"), book("c")})}});
  ASSERT_EQ(b.status, 200u);
  // B read the same revision as A: its save answers two past it.
  EXPECT_EQ(b.data()["revision"], read + 2);
  const Json w = byId(list(budi).data(), id);
  EXPECT_EQ(w["name"], "From B");
  // Only B's two widgets are left; A's widget is not merged in.
  EXPECT_EQ(w["widgets"].size(), 2u);
  EXPECT_EQ(w["revision"], read + 2);
}

TEST_F(Workspaces, RefusesBadRecordsWithTheReasonAndKeepsTheOldOne) {
  const std::string id = create(budi, "Keep");
  // Builds a body with a valid name and one widget that the callback has altered, so that a
  // refusal is due to that change.
  auto withWidget = [](const std::function<void(Json&)>& change) {
    Json w = book("w1");
    change(w);
    return Json{{"name", "x"}, {"widgets", Json::array({w})}};
  };
  struct Case {
    const char* what;
    Json body;
  };
  // Most cases spoil one field of a valid body. Some mark limits: a name of 101 characters, a
  // height of 0, and sizes or positions far beyond any screen.
  const Case cases[] = {
      {"no name", {{"widgets", Json::array()}}},
      {"blank name", {{"name", "   "}, {"widgets", Json::array()}}},
      {"name not text", {{"name", 5}, {"widgets", Json::array()}}},
      {"long name", {{"name", std::string(101, 'a')}, {"widgets", Json::array()}}},
      {"no widgets", {{"name", "x"}}},
      {"widgets not a list", {{"name", "x"}, {"widgets", Json::object()}}},
      {"widget not an object", {{"name", "x"}, {"widgets", Json::array({"order_book"})}}},
      {"no id", withWidget([](Json& w) { w.erase("id"); })},
      {"no kind", withWidget([](Json& w) { w.erase("name"); })},
      {"no x", withWidget([](Json& w) { w.erase("x"); })},
      {"y as text", withWidget([](Json& w) { w["y"] = "20"; })},
      {"no w", withWidget([](Json& w) { w.erase("w"); })},
      {"zero height", withWidget([](Json& w) { w["h"] = 0; })},
      {"absurd width", withWidget([](Json& w) { w["w"] = 1e9; })},
      {"far away", withWidget([](Json& w) { w["x"] = -1e7; })},
      {"z not whole", withWidget([](Json& w) { w["z"] = 1.5; })},
      {"data not an object", withWidget([](Json& w) { w["data"] = "ANTM"; })},
      {"id repeated", {{"name", "x"}, {"widgets", Json::array({book("w1"), book("w1")})}}},
      {"too many widgets", {{"name", "x"}, {"widgets", Json(std::vector<Json>(101, book("w")))}}},
  };
  for (const auto& c : cases) {
    // Each body is sent as a new workspace and as an update of "Keep", since one call handles both
    // and must check both alike.
    for (const bool update : {false, true}) {
      Json body = c.body;
      if (update) body["id"] = id;
      const auto a = saveAs(budi, body);
      EXPECT_EQ(a.status, 400u) << c.what << (update ? " (update)" : "") << ": " << a.body;
      EXPECT_FALSE(a.message().empty()) << c.what;
    }
  }
  // The body itself has to be an object, whatever it contains.
  EXPECT_EQ(saveAs(budi, Json::array()).status, 400u);
  EXPECT_EQ(sim.call("PUT", kApi + "/" + id + "/rename", Json{{"name", ""}}, budi).status, 400u);
  // Nothing refused was kept: the one workspace is as it was.
  const Json mine = list(budi).data();
  // The two templates and "Keep": none of the refused creations left a workspace behind.
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(byId(mine, id)["name"], "Keep");
  EXPECT_EQ(byId(mine, id)["widgets"], Json::array({book("w1")}));
  // Unknown kinds and negative positions are kept as sent; the client places and skips them.
  const auto odd = saveAs(budi, withWidget([](Json& w) {
                            w["name"] = "not_a_kind";
                            w["x"] = -40;
                            w["isNew"] = true;
                          }));
  ASSERT_EQ(odd.status, 200u) << odd.body;
  EXPECT_EQ(odd.data()["widgets"][0]["x"], -40);
  EXPECT_EQ(odd.data()["widgets"][0]["isNew"], true);
}

TEST_F(Workspaces, OnlyResearchUsersChangeTemplatesAndEveryoneSeesThem) {
  // A seeded template is the target, so a refusal can't be explained by a missing id.
  const std::string seeded = firstTemplate(budi);
  const std::string mine = create(budi, "Mine");
  const Json tpl = {{"name", "Scalping"}, {"widgets", Json::array({book("t1")})}, {"description", "Fast"}, {"viewFlag", "regular"}};
  // A null body stands for a request without one, as the DELETE needs.
  struct Call {
    const char* method;
    std::string path;
    Json body;
  };
  const Call refused[] = {
      {"POST", kApi + "/template", tpl},
      {"POST", kApi + "/template", with(tpl, "id", seeded)},
      {"PUT", kApi + "/template/" + seeded + "/meta", {{"name", "x"}, {"description", "y"}, {"flag", ""}}},
      {"DELETE", kApi + "/template/" + seeded, nullptr},
      {"POST", kApi + "/" + mine + "/to-template", {{"name", "x"}, {"description", "y"}, {"flag", ""}}},
  };
  for (const auto& c : refused) {
    // Turns the null into "no body". Both branches have to name a common type, hence the explicit
    // optional.
    const auto a = sim.call(c.method, c.path, c.body.is_null() ? std::nullopt : std::optional<Json>(c.body), budi);
    // Budi's session is valid and the bodies are well formed, so 403 is about his rights alone.
    EXPECT_EQ(a.status, 403u) << c.method << " " << c.path << ": " << a.body;
    EXPECT_FALSE(a.message().empty());
  }
  // Sent separately because the thumbnail is a form and doesn't fit the table of JSON calls.
  EXPECT_EQ(upload(seeded, multipart("file", "image/png", kPng), budi).status, 403u);
  // Two templates and "Mine": the refused calls neither added nor removed anything.
  EXPECT_EQ(list(budi).data().size(), 3u);
  // A template is not saved or renamed as an own workspace either.
  EXPECT_EQ(saveAs(budi, {{"id", seeded}, {"name", "x"}, {"widgets", Json::array()}}).status, 400u);
  EXPECT_EQ(sim.call("PUT", kApi + "/" + seeded + "/rename", Json{{"name", "x"}}, budi).status, 400u);
  EXPECT_EQ(sim.call("DELETE", kApi + "/" + seeded, std::nullopt, budi).status, 404u);

  // The research user creates one, updates it, changes its marks; every user sees the result.
  const auto made = sim.call("POST", kApi + "/template", tpl, rina);
  ASSERT_EQ(made.status, 200u) << made.body;
  const std::string id = made.data()["id"];
  EXPECT_EQ(made.data()["isTemplate"], true);
  // The same body with the id added becomes an update, as with own workspaces.
  Json update = tpl;
  update["id"] = id;
  update["widgets"] = Json::array({book("t1"), book("t2")});
  ASSERT_EQ(sim.call("POST", kApi + "/template", update, rina).status, 200u);
  // Changes name, description and flag without sending the widgets; the loop below finds the two
  // from the update still there.
  const auto meta = sim.call("PUT", kApi + "/template/" + id + "/meta",
                             Json{{"name", "Scalping Pro"}, {"description", "Faster"}, {"flag", "regular|syariah"}}, rina);
  ASSERT_EQ(meta.status, 200u) << meta.body;
  for (const auto& token : {budi, siti, rina}) {
    const Json t = byId(list(token).data(), id);
    EXPECT_EQ(t["name"], "Scalping Pro");
    EXPECT_EQ(t["description"], "Faster");
    // The marks were sent as "regular|syariah" and come back in the server's own fixed order.
    EXPECT_EQ(t["viewFlag"], "syariah|regular");
    EXPECT_EQ(t["widgets"].size(), 2u);
  }
  // One unknown mark makes the whole change fail.
  EXPECT_EQ(sim.call("PUT", kApi + "/template/" + id + "/meta", Json{{"name", "x"}, {"flag", "halal"}}, rina).status, 400u);
  // An unknown id is refused here too, and no template is created under it.
  EXPECT_EQ(sim.call("POST", kApi + "/template", with(update, "id", "999"), rina).status, 404u);

  // Converting copies the widgets of the research user's own workspace into a new template.
  const std::string own = create(rina, "Desk");
  // The name of 41 characters has to come back in full, without being shortened.
  const auto conv = sim.call("POST", kApi + "/" + own + "/to-template", Json{{"name", std::string(41, 'n')}, {"description", "d"}, {"flag", "syariah"}}, rina);
  ASSERT_EQ(conv.status, 200u) << conv.body;
  EXPECT_EQ(conv.data()["isTemplate"], true);
  EXPECT_EQ(conv.data()["name"], std::string(41, 'n'));
  EXPECT_EQ(conv.data()["widgets"], Json::array({book("w1")}));
  // The template gets an id of its own, and the workspace it was made from stays an own workspace.
  EXPECT_NE(conv.data()["id"], own);
  EXPECT_EQ(byId(list(rina).data(), own)["isTemplate"], false);
  // Even a user who may change templates can't convert another user's workspace; it is reported as
  // not found.
  EXPECT_EQ(sim.call("POST", kApi + "/" + mine + "/to-template", Json{{"name", "x"}}, rina).status, 404u);

  ASSERT_EQ(sim.call("DELETE", kApi + "/template/" + id, std::nullopt, rina).status, 200u);
  // The deletion holds for all users, since there is one shared template and not a copy for each.
  EXPECT_TRUE(byId(list(budi).data(), id).is_null());
  EXPECT_EQ(sim.call("DELETE", kApi + "/template/" + id, std::nullopt, rina).status, 404u);
  // The template paths never reach an own workspace.
  EXPECT_EQ(sim.call("DELETE", kApi + "/template/" + own, std::nullopt, rina).status, 404u);
}

TEST_F(Workspaces, ThumbnailIsAnImageCheckedByItsBytesAndServedBack) {
  // Rina's token is used throughout, so the refusals here concern the file and not her rights.
  const std::string id = firstTemplate(rina);
  struct Case {
    const char* what;
    std::string body;
    unsigned status;
  };
  // The declared type counts only if the bytes agree, and it may be a general one. The size cases
  // subtract the 80 bytes of the sample: 10485680 zeros make a file of exactly 10485760 bytes,
  // which passes even though the form around it makes the body longer, and one more byte is
  // refused.
  const Case cases[] = {
      {"png", multipart("file", "image/png", kPng), 200},
      {"jpeg as image/jpg", multipart("file", "image/jpg", kJpeg), 200},
      {"webp without a type", multipart("file", "application/octet-stream", kWebp), 200},
      {"jpeg said to be png", multipart("file", "image/png", kJpeg), 415},
      {"svg", multipart("file", "image/svg+xml", "<svg xmlns='http://www.w3.org/2000/svg'><script>alert(1)</script></svg>"), 415},
      {"html said to be png", multipart("file", "image/png", "<html><script>alert(1)</script>"), 415},
      {"gif", multipart("file", "image/gif", "GIF89a" + std::string(32, '\0')), 415},
      {"other field", multipart("image", "image/png", kPng), 400},
      {"empty file", multipart("file", "image/png", ""), 400},
      {"one byte over 10 MB", multipart("file", "image/png", kPng + std::string(10 * 1024 * 1024 + 1 - kPng.size(), '\0')), 413},
      {"exactly 10 MB", multipart("file", "image/png", kPng + std::string(10 * 1024 * 1024 - kPng.size(), '\0')), 200},
  };
  // All cases go to the same template, and each accepted one replaces its picture.
  for (const auto& c : cases) {
    const auto a = upload(id, c.body, rina);
    // The answer is cut to 200 characters to keep a failure message readable.
    EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body.substr(0, 200);
    if (c.status != 200) {
      EXPECT_FALSE(a.message().empty()) << c.what;
    }
  }
  // Not a form at all: refused as a bad request and not as a wrong picture type.
  EXPECT_EQ(sim.callRaw("POST", kApi + "/template/" + id + "/thumbnail", "application/json", "{}", rina).status, 400u);
  EXPECT_EQ(upload("999", multipart("file", "image/png", kPng), rina).status, 404u);

  // The last accepted case left a 10 MB picture, so the plain sample is uploaded again to have
  // known content for the comparison below.
  const auto up = upload(id, multipart("file", "image/png", kPng), rina);
  ASSERT_EQ(up.status, 200u);
  // The answer's data is the address itself, not an object that contains it.
  ASSERT_TRUE(up.data().is_string());
  const std::string url = up.data();
  // Has to hold before the base address is cut off below to get the path.
  ASSERT_EQ(url.rfind(sim.baseUrl() + "/__sim/media/thumbnail/", 0), 0u) << url;
  // The template carries the address for every user, and the address serves the picture as sent.
  EXPECT_EQ(byId(list(budi).data(), id)["image"], url);
  const auto file = sim.call("GET", url.substr(sim.baseUrl().size()));
  EXPECT_EQ(file.status, 200u);
  EXPECT_EQ(file.body, kPng);
  EXPECT_EQ(file.header("content-type"), "image/png");
  // Tells browsers to keep to the given content type and not to guess another from the bytes.
  EXPECT_EQ(file.header("x-content-type-options"), "nosniff");
  EXPECT_EQ(sim.call("GET", "/__sim/media/thumbnail/77.png").status, 404u);
}

// One request written by hand on a fresh connection, its body in chunks of 64 KiB (no Content-Length);
// answers the status line.
std::string chunkedPost(const std::string& baseUrl, const std::string& path, const std::string& token,
                        const std::string& body) {
  GSocketClient* client = g_socket_client_new();
  GError* err = nullptr;
  // The base address brings its own port; 80 would apply only if it had none. The connection stays
  // usable after the client object is released.
  GSocketConnection* conn = g_socket_client_connect_to_uri(client, baseUrl.c_str(), 80, nullptr, &err);
  g_object_unref(client);
  if (!conn) {
    std::string text = err->message;
    // The message is copied before the error is freed. The "connect: " text can't be taken for a
    // status line, so the test shows what went wrong.
    g_clear_error(&err);
    return "connect: " + text;
  }
  // The streams belong to the connection and go with it, so they are not released on their own.
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(conn));
  // Connection: close matters: the reading loop below runs until the server ends the connection
  // and would otherwise wait for more.
  std::string head = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                     "\r\nContent-Type: multipart/form-data; boundary=XyZ\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  bool written = g_output_stream_write_all(out, head.data(), head.size(), nullptr, nullptr, nullptr);
  // Sends whole pieces of 65536 bytes and a shorter last one. A body a little over 300 KiB takes
  // four full pieces and a fifth with the rest.
  for (std::size_t at = 0; written && at < body.size(); at += 65536) {
    const std::string piece = body.substr(at, 65536);
    char size[32];
    // Each chunk begins with its length in hexadecimal, so a full piece is announced as "10000".
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    const std::string chunk = size + piece + "\r\n";
    // The server may answer and close before the last chunk: that is its right.
    written = g_output_stream_write_all(out, chunk.data(), chunk.size(), nullptr, nullptr, nullptr);
  }
  // A chunk of length zero ends the body. It is left out when an earlier write failed, since the
  // server has then stopped listening.
  if (written) g_output_stream_write_all(out, "0\r\n\r\n", 5, nullptr, nullptr, nullptr);
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(conn));
  // Read even after a failed write, because an early refusal may already be waiting. The loop ends
  // when the connection closes or the read fails.
  std::string answer;
  char buf[4096];
  gssize n;
  while ((n = g_input_stream_read(in, buf, sizeof buf, nullptr, nullptr)) > 0) answer.append(buf, static_cast<std::size_t>(n));
  g_object_unref(conn);
  // Only the first line is wanted. If nothing arrived, this gives an empty string.
  return answer.substr(0, answer.find("\r\n"));
}

TEST_F(Workspaces, OversizedUploadsAreRefusedWithoutBeingKept) {
  const std::string id = firstTemplate(rina);
  const std::string path = kApi + "/template/" + id + "/thumbnail";
  // Far over the cap with a declared length, then the same connection's session goes on working.
  const auto big = upload(id, multipart("file", "image/png", kPng + std::string(12 * 1024 * 1024, '\0')), rina);
  EXPECT_EQ(big.status, 413u);
  EXPECT_EQ(big.message(), "The file is larger than 10 MB");
  // An ordinary request after the refusal shows that the refused body has not left the session in
  // disorder.
  EXPECT_EQ(list(rina).status, 200u);
  // Without a declared length, counted as the chunks come.
  EXPECT_EQ(chunkedPost(sim.baseUrl(), path, rina, multipart("file", "image/png", kPng + std::string(11 * 1024 * 1024, '\0'))),
            "HTTP/1.1 413 Request Entity Too Large");
  // The counterpart to the refusal above: a small body in chunks is accepted, so it was the size
  // and not the missing length that was refused.
  EXPECT_EQ(chunkedPost(sim.baseUrl(), path, rina, multipart("file", "image/png", kPng + std::string(300 * 1024, '\0'))),
            "HTTP/1.1 200 OK");
  EXPECT_TRUE(byId(list(rina).data(), id)["image"].get<std::string>().size() > 0);
  // The cap is on the whole body: a small picture beside a huge other field is refused too.
  const std::string padded = "--XyZ\r\nContent-Disposition: form-data; name=\"pad\"\r\n\r\n" + std::string(11 * 1024 * 1024, 'p') +
                             "\r\n" + multipart("file", "image/png", kPng);
  EXPECT_EQ(upload(id, padded, rina).status, 413u);
}

TEST_F(Workspaces, AnswersOfTheAreaAreGarbledOnRequestWithoutHarmToTheRecords) {
  // Gives the list something of the user's own, so that the damaged answers concern more than the
  // templates.
  create(budi, "Pagi");
  // The exact text is kept, since the last checks compare byte for byte. The list of watchlists
  // holds no items and so no prices that might move in the meantime.
  const std::string clean = list(budi).body;
  const std::string cleanLists = sim.call("GET", "/api/workspace/watchlist", std::nullopt, budi).body;
  // The paths are given without the leading /api; one of them ends in a star.
  ASSERT_EQ(sim.control("/garble", {{"answers", {{"paths", {"/workspace/workspaces", "/workspace/watchlist*"}}}}}).status, 200u);
  // Several rounds, because each answer has to differ from the clean one, not just the first. The
  // body must still be a JSON object: the damage lies within it.
  for (int i = 0; i < 5; ++i) {
    const auto damaged = list(budi);
    ASSERT_TRUE(damaged.json.is_object()) << damaged.body;
    EXPECT_NE(damaged.body, clean);
    EXPECT_NE(sim.call("GET", "/api/workspace/watchlist", std::nullopt, budi).body, cleanLists);
  }
  // In this mode the outer form of the answer is hit, the part that holds data and message.
  ASSERT_EQ(sim.control("/garble", {{"answers", {{"paths", {"/workspace/watchlist"}}, {"mode", "envelope"}}}}).status, 200u);
  const auto broken = sim.call("GET", "/api/workspace/watchlist", std::nullopt, budi);
  // Passes if the answer is no object or lacks either of the two fields.
  EXPECT_FALSE(broken.json.is_object() && broken.json.contains("data") && broken.json.contains("message")) << broken.body;
  // An empty body switches the damage off.
  ASSERT_EQ(sim.control("/garble", Json::object()).status, 200u);
  // The same text as at the start: only the answers were altered on their way out, not the stored
  // records.
  EXPECT_EQ(list(budi).body, clean);
  EXPECT_EQ(sim.call("GET", "/api/workspace/watchlist", std::nullopt, budi).body, cleanLists);
}

TEST(ImageSniff, DeclaredTypeMustAgreeWithTheBytes) {
  using sim::workspace::sniffImage;
  EXPECT_EQ(sniffImage("image/png", kPng), "image/png");
  // Upper case and parameters after the semicolon don't matter in the declared type.
  EXPECT_EQ(sniffImage("IMAGE/PNG; x=1", kPng), "image/png");
  // Without a declared type the bytes decide alone.
  EXPECT_EQ(sniffImage("", kJpeg), "image/jpeg");
  EXPECT_EQ(sniffImage("image/webp", kWebp), "image/webp");
  EXPECT_EQ(sniffImage("image/webp", "RIFF\x40\0\0\0WAVEfmt "), std::nullopt);
  // A real picture under another picture type's name is refused and not renamed.
  EXPECT_EQ(sniffImage("image/jpeg", kPng), std::nullopt);
  // Three bytes are only the beginning of the signature, so a file that breaks off early is not
  // recognised.
  EXPECT_EQ(sniffImage("image/png", "\x89PN"), std::nullopt);
}

}  // namespace
