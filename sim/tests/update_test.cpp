// The HTTPS update endpoint: a manifest signed with the sandbox key, the installer package it names,
// and the control that publishes a release.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <glib.h>
#include <libsoup/soup.h>

#include "sim_harness.hpp"
#include "update/minisign.hpp"
#include "update/update_area.hpp"

namespace {

namespace fs = std::filesystem;
using simtest::Json;

// Comes from the build as a macro. The signing key, its public half, the CA and the server's
// certificate and key are all looked up under this directory, so they have to belong together.
const std::string kConfig = SIM_TEST_CONFIG_DIR;

// Reads in binary mode so bytes arrive unchanged. A file that can't be opened gives an empty
// string, not an error, so a missing log shows up as a failed comparison in the test.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces any earlier content. The stream is flushed and closed when it goes out of scope, so a
// process started after the call sees the whole file.
void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// A fresh directory per object, deleted with everything in it when the object goes. It must
// outlive the processes that work in it.
struct TempDir {
  fs::path path;
  TempDir() {
    // g_mkdtemp writes the chosen name over the six X characters in place, so it needs a writable
    // buffer and not the temporary path string.
    std::string tmpl = (fs::temp_directory_path() / "sim-update-XXXXXX").string();
    path = g_mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

// Waits for the program to end. Gives 0 for a clean exit, 1 for any other ending and -1 when it
// could not be started at all.
int run(const std::vector<std::string>& argv, const fs::path& cwd = fs::current_path()) {
  std::vector<char*> args;
  // The pointers borrow from argv, which stays alive for the whole call. The cast only satisfies
  // GLib's signature.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // GLib finds the end of the argument list by this null pointer.
  args.push_back(nullptr);
  gint status = -1;
  GError* err = nullptr;
  const std::string dir = cwd.string();
  if (!g_spawn_sync(dir.c_str(), args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
                    &status, &err)) {
    g_clear_error(&err);
    return -1;
  }
  // The status is the raw wait status, not the exit code, so GLib has to interpret it.
  return g_spawn_check_wait_status(status, nullptr) ? 0 : 1;
}

bool haveMinisign() { return g_find_program_in_path("minisign") != nullptr; }

// The independent check: the minisign tool with the sandbox public key.
bool minisignAccepts(const std::string& data, const std::string& signatureText) {
  // The files are needed only until run() returns. A tool that can't be started also gives false,
  // so a "not accepted" result means something only after haveMinisign() has said yes.
  TempDir dir;
  writeFile(dir.path / "package", data);
  writeFile(dir.path / "package.minisig", signatureText);
  return run({"minisign", "-V", "-q", "-p", kConfig + "/sandbox-update-key.pub", "-m", (dir.path / "package").string(),
              "-x", (dir.path / "package.minisig").string()}) == 0;
}

// Decodes to raw bytes. The length is passed on explicitly because the result may hold zero bytes,
// as a decoded key does.
std::string unbase64(const std::string& text) {
  gsize n = 0;
  guchar* raw = g_base64_decode(text.c_str(), &n);
  std::string out(reinterpret_cast<char*>(raw), n);
  g_free(raw);
  return out;
}

// A client that trusts only the sandbox CA, as the sandbox host build does.
struct HttpsClient {
  SoupSession* session = soup_session_new();
  HttpsClient() {
    GError* err = nullptr;
    GTlsDatabase* db = g_tls_file_database_new((kConfig + "/sandbox-ca.pem").c_str(), &err);
    if (!db) throw std::runtime_error(err ? err->message : "no CA");
    // The session takes its own reference to the database, so the local one can be dropped right
    // after.
    soup_session_set_tls_database(session, db);
    g_object_unref(db);
  }
  ~HttpsClient() { g_object_unref(session); }
  // Any HTTP answer is returned with its status, a 404 included; only a request that got no
  // answer, such as a failed TLS handshake, throws.
  std::pair<unsigned, std::string> get(const std::string& url) {
    SoupMessage* msg = soup_message_new("GET", url.c_str());
    GError* err = nullptr;
    GBytes* body = soup_session_send_and_read(session, msg, nullptr, &err);
    if (!body) {
      // The text is copied first because clearing the error frees the message.
      std::string text = err ? err->message : "failed";
      g_clear_error(&err);
      g_object_unref(msg);
      throw std::runtime_error(text);
    }
    gsize n = 0;
    // GLib may give a null pointer for an empty body, hence the empty literal below. The bytes
    // belong to the body object and are copied before it is released.
    const char* p = static_cast<const char*>(g_bytes_get_data(body, &n));
    std::pair<unsigned, std::string> out{soup_message_get_status(msg), std::string(p ? p : "", n)};
    g_bytes_unref(body);
    g_object_unref(msg);
    return out;
  }
};

// Port 0 lets the system pick a free port, so a test takes the address from manifestUrl and never
// builds it. A harness made without these options has no update listener.
sim::SimOptions withUpdateEndpoint() {
  sim::SimOptions o;
  o.updatePort = 0;
  o.tlsCertFile = kConfig + "/sandbox-server.pem";
  o.tlsKeyFile = kConfig + "/sandbox-server.key";
  o.updateKeyFile = kConfig + "/sandbox-update-key.sec";
  return o;
}

}  // namespace

TEST(UpdateSigner, SignsWhatMinisignVerifiesAndAFalsifiedSignatureFails) {
  if (!haveMinisign()) GTEST_SKIP() << "the minisign tool is not installed";
  auto signer = sim::update::MinisignSigner::fromFile(kConfig + "/sandbox-update-key.sec");
  // The variant holds either the signer or the reason as text. The streamed part is evaluated only
  // when the check fails, so std::get finds the text there.
  ASSERT_TRUE(std::holds_alternative<sim::update::MinisignSigner>(signer)) << std::get<std::string>(signer);
  auto& s = std::get<sim::update::MinisignSigner>(signer);
  const std::string data = "#!/bin/sh\nexit 0\n";
  EXPECT_TRUE(minisignAccepts(data, s.sign(data, "timestamp:1\tfile:x")));
  EXPECT_FALSE(minisignAccepts(data, s.signFalsely(data, "timestamp:1\tfile:x")));
  // A genuine signature over data that then grows by one space: the refusal comes from the
  // content, not from the form of the signature.
  EXPECT_FALSE(minisignAccepts(data + " ", s.sign(data, "timestamp:1\tfile:x")));
}

TEST(UpdateSigner, RefusesFilesThatAreNoUsableKey) {
  const std::string good = readFile(kConfig + "/sandbox-update-key.sec");
  // The key text is a comment line followed by one base64 line, so everything after the first
  // newline is the key.
  const auto keyLine = good.substr(good.find('\n') + 1);
  std::string raw = unbase64(keyLine);
  // Each copy departs from the good key in one place, so its refusal can be tied to that change:
  // bytes 2 and 3 give "encrypted", one flipped bit in byte 100 "damaged", one in byte 130
  // "checksum".
  std::string encrypted = raw, corrupted = raw, badCheck = raw;
  encrypted[2] = 'S', encrypted[3] = 'c';
  corrupted[100] ^= 0x01;
  badCheck[130] ^= 0x01;
  gchar* enc = g_base64_encode(reinterpret_cast<const guchar*>(encrypted.data()), encrypted.size());
  gchar* cor = g_base64_encode(reinterpret_cast<const guchar*>(corrupted.data()), corrupted.size());
  gchar* chk = g_base64_encode(reinterpret_cast<const guchar*>(badCheck.data()), badCheck.size());
  // The second text is a fragment that has to occur in the refusal, not the whole message.
  const struct {
    std::string text, why;
  } cases[] = {
      {"", "not a minisign secret key"},
      {"untrusted comment: x\nnot base64 at all\n", "not a minisign secret key"},
      {readFile(kConfig + "/sandbox-update-key.pub"), "not a minisign secret key"},
      {std::string("untrusted comment: x\n") + enc + "\n", "encrypted"},
      {std::string("untrusted comment: x\n") + cor + "\n", "damaged"},
      {std::string("untrusted comment: x\n") + chk + "\n", "checksum"},
  };
  // The table above has already copied the encoded text into its own strings, so the buffers can
  // go.
  g_free(enc);
  g_free(cor);
  g_free(chk);
  for (const auto& c : cases) {
    auto out = sim::update::MinisignSigner::fromText(c.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(out)) << c.why;
    EXPECT_NE(std::get<std::string>(out).find(c.why), std::string::npos) << std::get<std::string>(out);
  }
}

TEST(UpdateEndpoint, ServesTheCurrentVersionUntilANewerOneIsPublishedAndResetReturnsToIt) {
  simtest::SimHarness sim(withUpdateEndpoint());
  const auto state = sim.call("GET", "/__sim/update");
  ASSERT_EQ(state.status, 200u);
  const std::string url = state.data()["manifestUrl"].get<std::string>();
  // rfind with position 0 looks only at the start, which makes it a prefix test.
  ASSERT_EQ(url.rfind("https://127.0.0.1:", 0), 0u) << url;
  ASSERT_NE(url.find("/download/vantrel/latest.json"), std::string::npos);

  HttpsClient client;
  auto [status, body] = client.get(url);
  ASSERT_EQ(status, 200u);
  EXPECT_EQ(Json::parse(body)["version"], "1.0.0");

  const auto published = sim.control("/update", Json{{"version", "1.2.0"}, {"notes", "# New\nFaster"}, {"required", true}});
  ASSERT_EQ(published.status, 200u) << published.body;
  const Json m = Json::parse(client.get(url).second);
  EXPECT_EQ(m["version"], "1.2.0");
  EXPECT_EQ(m["notes"], "# New\nFaster");
  EXPECT_EQ(m["required"], true);
  // Sim's clock runs on from its start, so a loaded machine may publish a second or more after 12:30:00.
  const std::string pubDate = m["pub_date"].get<std::string>();
  // Timestamps of this one format and length sort as text in time order. The length is checked
  // first because the two bounds below rely on that.
  EXPECT_EQ(pubDate.size(), std::string("2026-12-16T12:30:00Z").size()) << pubDate;
  EXPECT_GE(pubDate, "2026-12-16T12:30:00Z");
  EXPECT_LE(pubDate, "2026-12-16T12:40:00Z");
  // Refers into m, which is not touched by later releases, so the old package's address is still
  // at hand for the 404 check further down.
  const Json& entry = m["platforms"]["linux-x86_64"];
  auto [pkgStatus, package] = client.get(entry["url"].get<std::string>());
  ASSERT_EQ(pkgStatus, 200u);
  EXPECT_EQ(entry["downloadSize"].get<std::size_t>(), package.size());
  EXPECT_EQ(package.rfind("#!/bin/sh\n", 0), 0u);
  if (haveMinisign()) {
    // The manifest carries the whole signature text in base64, so it is decoded before the tool
    // sees it.
    EXPECT_TRUE(minisignAccepts(package, unbase64(entry["signature"].get<std::string>())));
  }

  // Publishing succeeds and the package is served as usual; only its signature does not verify.
  ASSERT_EQ(sim.control("/update", Json{{"version", "1.2.1"}, {"badSignature", true}}).status, 200u);
  const Json bad = Json::parse(client.get(url).second);
  const auto badPackage = client.get(bad["platforms"]["linux-x86_64"]["url"].get<std::string>()).second;
  if (haveMinisign()) {
    EXPECT_FALSE(minisignAccepts(badPackage, unbase64(bad["platforms"]["linux-x86_64"]["signature"].get<std::string>())));
  }
  // An older package's address is gone once another release is out.
  EXPECT_EQ(client.get(entry["url"].get<std::string>()).first, 404u);

  ASSERT_EQ(sim.control("/reset", Json::object()).status, 200u);
  EXPECT_EQ(Json::parse(client.get(url).second)["version"], "1.0.0");
}

TEST(UpdateEndpoint, ThePublishControlRefusesWhatCouldChangeThePackage) {
  simtest::SimHarness sim(withUpdateEndpoint());
  // Version, marksDir and relaunch end up in the installer script, so shell characters, a newline
  // or a relative folder are refused. The last two cases have a value of the wrong type.
  const Json cases[] = {
      Json::object(),
      Json{{"version", ""}},
      Json{{"version", "1.2.0; rm -rf /"}},
      Json{{"version", "../1.2.0"}},
      Json{{"version", "1.2.0"}, {"marksDir", "relative/dir"}},
      Json{{"version", "1.2.0"}, {"relaunch", "/bin/prog\nrm -rf /"}},
      Json{{"version", "1.2.0"}, {"required", "yes"}},
      Json{{"version", "1.2.0"}, {"notes", 5}},
  };
  for (const auto& body : cases) EXPECT_EQ(sim.control("/update", body).status, 400u) << body.dump();
  // Read after all the refusals, so it also shows that no field of a refused body was applied.
  EXPECT_EQ(sim.call("GET", "/__sim/update").data()["release"]["version"], "1.0.0");
}

TEST(UpdateEndpoint, WithoutTheListenerThereIsNothingToPublish) {
  simtest::SimHarness sim;
  EXPECT_EQ(sim.call("GET", "/__sim/update").data()["listening"], false);
  // The body is a valid one, so the 503 is about the absent listener and not about the request.
  EXPECT_EQ(sim.control("/update", Json{{"version", "1.2.0"}}).status, 503u);
}

TEST(UpdateInstaller, RecordsThatItRanEvenWhenTheFolderNameHoldsShellText) {
  TempDir dir;
  // The quote would end a single-quoted string, and the $(...) would run if the script left it
  // open to the shell.
  const fs::path marks = dir.path / "it's $(touch pwned) here";
  fs::create_directories(marks);
  sim::update::Release r;
  r.version = "1.2.0";
  r.marksDir = marks.string();
  writeFile(dir.path / "installer", sim::update::UpdateArea::installerScript(r));
  // Runs in the temporary directory so that a command hidden in the name would leave its file
  // where the last check looks.
  ASSERT_EQ(run({"sh", (dir.path / "installer").string()}, dir.path), 0);
  EXPECT_EQ(readFile(marks / "installed.log"), "installed 1.2.0\n");
  EXPECT_FALSE(fs::exists(dir.path / "pwned"));
}

TEST(UpdateInstaller, StartsTheProgramAgainOnceTheOneThatRanItHasEnded) {
  TempDir dir;
  sim::update::Release r;
  r.version = "1.2.0";
  r.marksDir = dir.path.string();
  r.relaunch = (dir.path / "program").string();
  // Writes its log beside itself, whatever directory it is started from.
  writeFile(dir.path / "program", "#!/bin/sh\necho started >> \"$(dirname \"$0\")/program.log\"\n");
  // A newly written file has no execute permission, and the relaunch starts this one as a program.
  fs::permissions(dir.path / "program", fs::perms::owner_all);
  writeFile(dir.path / "installer", sim::update::UpdateArea::installerScript(r));
  // The installer's parent is a shell that ends shortly after starting it, as the program does.
  ASSERT_EQ(run({"sh", "-c", "sh \"$0\" & sleep 0.3", (dir.path / "installer").string()}, dir.path), 0);
  // The relaunch happens after run() has returned, so the log is polled: at most 100 waits of 100
  // ms, about 10 seconds, ending as soon as it exists.
  for (int i = 0; i < 100 && !fs::exists(dir.path / "program.log"); ++i) g_usleep(100 * 1000);
  EXPECT_EQ(readFile(dir.path / "program.log"), "started\n");
  // Only the start is compared because more text follows "relaunched ".
  EXPECT_EQ(readFile(dir.path / "installed.log").rfind("installed 1.2.0\nrelaunched ", 0), 0u);
}
