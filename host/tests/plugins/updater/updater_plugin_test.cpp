// The updater against an HTTPS manifest server on loopback, with packages signed by the
// minisign tool at test time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <vantrel/plugins/common/tls_trust.hpp>
#include <vantrel/plugins/testing/loopback_server.hpp>
#include <vantrel/plugins/testing/test_app.hpp>
#include <vantrel/plugins/updater.hpp>

namespace {

using namespace vantrel;
namespace ts = vantrel::test_support;
namespace stdfs = std::filesystem;
using fw::Bytes;
using fw::Json;
using ts::LoopbackServer;
using ts::TestReply;

const std::string kRepo = VANTREL_SOURCE_DIR;

// A file that cannot be opened gives an empty string, with no error of its own.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// GLib allocates the encoded text, so it is copied into a string and then freed.
std::string b64(const std::string& s) {
  gchar* e = g_base64_encode(reinterpret_cast<const guchar*>(s.data()), s.size());
  std::string out = e;
  g_free(e);
  return out;
}

// Gives the status of the shell command, 0 on success. Its output is thrown away.
int run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }

// Runs a fresh plugin against a loopback HTTPS server. The routes read `manifest`,
// `manifest_status` and `package` at each request, so a test may change them after SetUp. Members
// are destroyed in reverse order, so the plugin goes before the server, the app and the folder.
class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without an extra authority the plugin would not accept the server's test certificate. A skip
    // in SetUp also keeps the test body from running.
    if (!plugins::tls::has_extra_authority()) GTEST_SKIP() << "this build trusts no test authority";
    ASSERT_TRUE(server.error.empty()) << server.error;
    server.route("/latest.json", [this](SoupServerMessage* m) { LoopbackServer::reply(m, manifest_status, manifest, "application/json"); });
    server.route("/pkg", [this](SoupServerMessage* m) { LoopbackServer::reply(m, 200, package, "application/octet-stream"); });
    configure(server.url("/latest.json", "localhost"));
  }

  // Writes the settings first and then makes a new plugin with them, so a test can switch the
  // endpoint halfway by calling this again.
  void configure(const std::string& endpoint) {
    app.ctx.config.plugins["updater"] = {{"endpoints", {endpoint}},
                                         {"dangerousInsecureTransportProtocol", false},
                                         {"pubkey", b64(slurp(kRepo + "/config/sandbox-update-key.pub"))}};
    plugin = plugins::make_updater_plugin();
    ASSERT_EQ(plugin->setup(app), std::nullopt);
  }

  // The answer may come from the main loop, so the loop is turned until the reply is done. The
  // reply is shared and can be read after the call has gone.
  std::shared_ptr<TestReply> call(const std::string& cmd, Json args = Json::object()) {
    auto c = ts::make_call("updater", cmd, std::move(args));
    plugin->invoke(std::move(c.inv));
    EXPECT_TRUE(ts::run_until([&] { return c.reply->done(); })) << cmd << " never answered";
    return c.reply;
  }

  // Signs `content` with the minisign tool; the manifest carries the signature file's Base64.
  std::string sign(const std::string& content, bool legacy, const std::string& seckey = kRepo + "/config/sandbox-update-key.sec") {
    // Each call uses the same file name, so a signature must be read before the next one is made.
    // The old signature is removed first; otherwise a failed run of the tool could hand back a
    // stale one.
    const std::string file = dir.path + "/to-sign.bin";
    std::ofstream(file, std::ios::binary) << content;
    stdfs::remove(file + ".minisig");
    // With -l the tool signs the content itself, without it a BLAKE2b hash of the content. The -t
    // text becomes the trusted comment, which has a signature of its own.
    EXPECT_EQ(run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + seckey + " -m " + file +
                  " -t 'vantrel test package'"),
              0);
    return b64(slurp(file + ".minisig"));
  }

  // Sets only the manifest. What /pkg serves is `package`, so a test can offer a signature that
  // does not fit the bytes. The Windows entry is there to be ignored.
  void offer(const std::string& signature, const std::string& version = "1.2.0") {
    manifest = Json{{"version", version},
                    {"notes", "# 1.2.0\nFaster order book"},
                    {"pub_date", "2026-06-26T10:00:00Z"},
                    {"platforms",
                     {{"linux-x86_64", {{"url", server.url("/pkg", "localhost")}, {"signature", signature}}},
                      {"windows-x86_64", {{"url", "https://example.invalid/x.msi"}, {"signature", "x"}}}}}}
                   .dump();
  }

  // A JSON null, meaning no update, passes here too, so a test that needs an update object has to
  // offer a newer version first.
  std::shared_ptr<TestReply> check_update() {
    auto r = call("check");
    EXPECT_EQ(r->state, TestReply::State::Json) << r->error;
    return r;
  }

  // The number after the channel prefix is the key under which the test app collects the events,
  // here app.channels["7"].
  std::shared_ptr<TestReply> download(const Json& rid) {
    return call("download", {{"onEvent", "__CHANNEL__:7"}, {"rid", rid}});
  }

  ts::TempDir dir;
  ts::TestApp app{dir.path};
  LoopbackServer server{kRepo + "/config/sandbox-server.pem", kRepo + "/config/sandbox-server.key"};
  fw::PluginPtr plugin;
  std::string manifest;
  guint manifest_status = 200;
  std::string package = "#!/bin/sh\nexit 0\n";
};

// ---- check

struct ManifestCase {
  const char* name;
  Json manifest;
  // None is an answer of JSON null, Offer an update object, and Fail a rejected call.
  enum { None, Offer, Fail } outcome;
};

class ManifestTable : public Updater, public ::testing::WithParamInterface<ManifestCase> {};

// No package was signed for this entry. The check still offers it, because the signature is
// verified only on download.
Json entry() { return {{"linux-x86_64", {{"url", "https://localhost/pkg"}, {"signature", "c2ln"}}}}; }

TEST_P(ManifestTable, Check) {
  manifest = GetParam().manifest.dump();
  auto r = call("check");
  switch (GetParam().outcome) {
    case ManifestCase::None:
      ASSERT_EQ(r->state, TestReply::State::Json) << r->error;
      EXPECT_TRUE(r->json.is_null()) << r->json.dump();
      break;
    case ManifestCase::Offer:
      ASSERT_EQ(r->state, TestReply::State::Json) << r->error;
      ASSERT_TRUE(r->json.is_object()) << r->json.dump();
      EXPECT_EQ(r->json["currentVersion"], "1.0.0");
      EXPECT_EQ(r->json["version"], GetParam().manifest["version"]);
      // The whole manifest comes back, including keys the updater has no use for, such as
      // `required` in the "newer" case.
      EXPECT_EQ(r->json["rawJson"], GetParam().manifest);
      EXPECT_TRUE(r->json["rid"].is_number_unsigned());
      break;
    case ManifestCase::Fail:
      EXPECT_EQ(r->state, TestReply::State::Rejected) << r->json.dump();
      break;
  }
}

// A newer version without an entry for this platform is an error, not "no update".
// "bad_pub_date_on_equal" shows that a bad date fails the check even when the version would give
// no offer. "prerelease_of_current" gives none because 1.0.0-rc.1 ranks below 1.0.0.
INSTANTIATE_TEST_SUITE_P(
    Manifests, ManifestTable,
    ::testing::Values(
        ManifestCase{"equal", {{"version", "1.0.0"}, {"platforms", entry()}}, ManifestCase::None},
        ManifestCase{"older", {{"version", "0.9.9"}, {"platforms", entry()}}, ManifestCase::None},
        ManifestCase{"prerelease_of_current", {{"version", "1.0.0-rc.1"}, {"platforms", entry()}}, ManifestCase::None},
        ManifestCase{"newer", {{"version", "1.0.1"}, {"platforms", entry()}, {"required", true}}, ManifestCase::Offer},
        ManifestCase{"without_required_or_size", {{"version", "2.0.0"}, {"platforms", entry()}}, ManifestCase::Offer},
        ManifestCase{"missing_target",
                     {{"version", "2.0.0"}, {"platforms", {{"windows-x86_64", {{"url", "https://x/"}, {"signature", "s"}}}}}},
                     ManifestCase::Fail},
        ManifestCase{"no_platforms", {{"version", "2.0.0"}}, ManifestCase::Fail},
        ManifestCase{"bad_pub_date", {{"version", "2.0.0"}, {"pub_date", "yesterday"}, {"platforms", entry()}}, ManifestCase::Fail},
        ManifestCase{"bad_pub_date_on_equal", {{"version", "1.0.0"}, {"pub_date", "2026-02-30T00:00:00Z"}}, ManifestCase::Fail},
        ManifestCase{"not_semver", {{"version", "latest"}, {"platforms", entry()}}, ManifestCase::Fail},
        ManifestCase{"no_version", {{"platforms", entry()}}, ManifestCase::Fail},
        ManifestCase{"plain_http_package",
                     {{"version", "2.0.0"}, {"platforms", {{"linux-x86_64", {{"url", "http://localhost/p"}, {"signature", "s"}}}}}},
                     ManifestCase::Fail},
        ManifestCase{"entry_without_signature", {{"version", "2.0.0"}, {"platforms", {{"linux-x86_64", {{"url", "https://x/"}}}}}}, ManifestCase::Fail},
        ManifestCase{"array", Json::array({1, 2}), ManifestCase::Fail}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Updater, CheckAnswersTheUpdateObject) {
  offer("c2ln");
  auto r = check_update();
  ASSERT_TRUE(r->json.is_object());
  EXPECT_EQ(r->json["date"], "2026-06-26T10:00:00Z");
  EXPECT_EQ(r->json["body"], "# 1.2.0\nFaster order book");
  EXPECT_EQ(r->json["version"], "1.2.0");
  // The id must name a live entry in the app's resource table, since download and install find the
  // update through it.
  EXPECT_NE(app.res.get(r->json["rid"].get<std::uint32_t>()), nullptr);
}

TEST_F(Updater, ClearErrorsForBrokenManifestsAndEndpoints) {
  manifest = "<html>not json</html>";
  EXPECT_EQ(call("check")->error, "updater: the update manifest is not valid JSON");
  // The body is valid JSON this time, so the error can come only from the status.
  manifest_status = 500;
  manifest = "{}";
  EXPECT_EQ(call("check")->error, "updater: the update endpoint answered status 500");

  // Made without a certificate, this server speaks plain HTTP.
  LoopbackServer plain;
  plain.route("/latest.json", [](SoupServerMessage* m) { LoopbackServer::reply(m, 200, R"({"version":"9.0.0"})"); });
  configure(plain.url("/latest.json"));
  EXPECT_EQ(call("check")->error, "updater: the update endpoint must use HTTPS: " + plain.url("/latest.json"));
  // Lets a request that was still under way arrive, so that the zero below means nothing was sent.
  ts::drain_main_loop();
  EXPECT_EQ(plain.total_hits(), 0);

  // A redirect cannot downgrade the transport either.
  server.route("/moved", [&](SoupServerMessage* m) {
    soup_server_message_set_redirect(m, 302, plain.url("/latest.json").c_str());
  });
  // The endpoint itself is HTTPS here, so the refusal has to come from looking at the redirect's
  // target.
  configure(server.url("/moved", "localhost"));
  EXPECT_EQ(call("check")->error, "updater: the update endpoint redirected to a non-HTTPS address");
}

// ---- download and install

class SignedDownload : public Updater, public ::testing::WithParamInterface<bool> {};

// Runs once for each signature form. The answer to a download is the id of the stored bytes, not
// the bytes themselves.
TEST_P(SignedDownload, VerifiesAndReportsProgress) {
  package.assign(200000, 'x');
  offer(sign(package, GetParam()));
  auto update = check_update();
  auto bytes = download(update->json["rid"]);
  ASSERT_EQ(bytes->state, TestReply::State::Json) << bytes->error;
  EXPECT_NE(app.res.get(bytes->json.get<std::uint32_t>()), nullptr);

  const auto& events = app.channels["7"];
  // Started, at least one Progress and Finished. This has to hold before front() and back() are
  // read.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), (Json{{"event", "Started"}, {"data", {{"contentLength", 200000}}}}));
  EXPECT_EQ(events.back(), (Json{{"event", "Finished"}}));
  std::size_t total = 0;
  // Skips the first and the last event: with five events it visits 1, 2 and 3. The chunk lengths
  // are sizes of single pieces, not running totals, so they must add up to 200000.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "Progress");
    total += events[i]["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(total, package.size());
  // The channel ends with the download, so the page lets go of its callback.
  EXPECT_TRUE(app.ended_channels["7"]);
}

INSTANTIATE_TEST_SUITE_P(Forms, SignedDownload, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "legacy_ed25519" : "prehashed_blake2b"; });

// Each case breaks one thing about the signature or the package. The package would write the
// marker file if it ever ran, so a missing marker shows that nothing was started.
TEST_F(Updater, RefusesBadSignaturesAndStartsNothing) {
  const std::string marker = dir.path + "/installed";
  package = "#!/bin/sh\necho ran > '" + marker + "'\n";

  // -G makes a key pair and -W leaves it without a password, so the tool does not stop to ask for
  // one.
  ASSERT_EQ(run("minisign -G -W -p " + dir.path + "/other.pub -s " + dir.path + "/other.sec"), 0);
  // The lambda signs first and then returns the path, so the file is read only once the new
  // signature is in it.
  std::string tampered_comment = slurp([&] { sign(package, false); return dir.path + "/to-sign.bin.minisig"; }());
  // Same length and only the case differs. The signature over the package stays good, so the one
  // over the trusted comment has to catch it.
  tampered_comment.replace(tampered_comment.find("vantrel test package"), 7, "VANTREL");

  struct Case {
    const char* name;
    std::string signature;
    std::string served;
    const char* error;
  };
  std::string changed = package;
  // The last byte is the newline, so this hits the closing quote before it: 0x27 becomes 0x26. The
  // length stays the same and cannot give the change away.
  changed[changed.size() - 2] ^= 1;
  // The signatures are made here, while `package` still holds the unchanged script. Each case then
  // pairs one with the bytes to serve.
  const std::vector<Case> cases = {
      {"another key", sign(package, false, dir.path + "/other.sec"), package, "the signature was made with another key"},
      {"one byte changed", sign(package, false), changed, "the package's signature does not verify"},
      {"one byte changed, legacy", sign(package, true), changed, "the package's signature does not verify"},
      {"trusted comment changed", b64(tampered_comment), package, "the signature's trusted comment does not verify"},
      {"not a signature", "bm90IGEgc2lnbmF0dXJl", package, "the signature cannot be decoded"},
  };
  for (const auto& c : cases) {
    offer(c.signature);
    package = c.served;
    auto update = check_update();
    // Counted after the check, when the update's own handle is already in the table, so any growth
    // would be a kept package.
    const std::size_t held = app.res.size();
    // The case before left this true, which would hide a channel that was not ended.
    app.ended_channels["7"] = false;
    auto r = download(update->json["rid"]);
    ASSERT_EQ(r->state, TestReply::State::Rejected) << c.name;
    EXPECT_TRUE(app.ended_channels["7"]) << c.name << ": a failed download ends its channel too";
    EXPECT_NE(r->error.find(c.error), std::string::npos) << c.name << ": " << r->error;
    EXPECT_EQ(app.res.size(), held) << c.name << ": no bytes handle is kept";
    // Nothing to install: the only handle there is is the update itself.
    auto install = call("install", {{"updateRid", update->json["rid"]}, {"bytesRid", update->json["rid"]}});
    EXPECT_EQ(install->state, TestReply::State::Rejected) << c.name;
    package = "#!/bin/sh\necho ran > '" + marker + "'\n";
  }
  // Gives anything that was put off to the main loop its chance to run before the marker is looked
  // for.
  ts::drain_main_loop();
  EXPECT_FALSE(stdfs::exists(marker));
  EXPECT_FALSE(app.exit_code.has_value());
}

// Follows the good path to the end: check, download, install, then waits for the package itself to
// report. It writes to a .tmp file and renames it, so the marker appears only with its full
// content.
TEST_F(Updater, InstallStartsThePackageAndExitsWithZero) {
  const std::string marker = dir.path + "/installed";
  // The installer also tells whether it holds its own file open on descriptor 3 (its lock).
  package = "#!/bin/sh\n{ echo \"$0\"; [ \"$(readlink /proc/$$/fd/3)\" = \"$0\" ] && echo held; } > '" + marker +
            ".tmp' && mv '" + marker + ".tmp' '" + marker + "'\n";
  offer(sign(package, false));
  auto update = check_update();
  auto bytes = download(update->json["rid"]);
  ASSERT_EQ(bytes->state, TestReply::State::Json) << bytes->error;

  auto r = call("install", {{"updateRid", update->json["rid"]}, {"bytesRid", bytes->json}});
  ASSERT_EQ(r->state, TestReply::State::Json) << r->error;
  // The test app records the exit code instead of ending the process, so the test can go on.
  EXPECT_EQ(app.exit_code, 0);
  ASSERT_TRUE(ts::run_until([&] { return stdfs::exists(marker); })) << "the package never ran";
  const std::string ran_as = slurp(marker);
  // Under the local data folder, not the temporary folder, which may forbid running programs.
  const std::string folder = app.app_paths.local_data + "/updates";
  // The script's first line is its own path, $0, which must begin with the updates folder and the
  // file prefix.
  EXPECT_EQ(ran_as.rfind(folder + "/vantrel-update-", 0), 0u) << ran_as;
  // The second line is there only if descriptor 3 links to the script's own file.
  EXPECT_NE(ran_as.find("\nheld\n"), std::string::npos) << ran_as;
  struct stat st{};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // Only the owner may list, enter or change the folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// What an earlier install left goes at the next start, unless its installer still runs.
TEST(UpdaterPackages, LeftoversAreRemovedAtStart) {
  ts::TempDir dir;
  ts::TestApp app{dir.path};
  const std::string folder = app.app_paths.local_data + "/updates";
  stdfs::create_directories(folder);
  for (const char* name : {"vantrel-update-aaaaaa", "vantrel-update-running", "notes.txt"})
    std::ofstream(folder + "/" + name) << "#!/bin/sh\n";
  // The target does not exist yet, which is fine for a symbolic link. The clean-up must remove the
  // link and leave the target.
  stdfs::create_symlink(dir.path + "/elsewhere", folder + "/vantrel-update-link");
  std::ofstream(dir.path + "/elsewhere") << "kept";
  // A running installer holds its own file with a shared lock.
  int held = ::open((folder + "/vantrel-update-running").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // A flock belongs to the open file, not to the process. The plugin's own open of the same file
  // therefore meets this lock, though both are in one process.
  ASSERT_EQ(::flock(held, LOCK_SH), 0);

  auto plugin = plugins::make_updater_plugin();
  ASSERT_EQ(plugin->setup(app), std::nullopt);
  EXPECT_FALSE(stdfs::exists(folder + "/vantrel-update-aaaaaa"));
  // is_symlink looks at the link itself, while exists would follow it and answer for the target.
  EXPECT_FALSE(stdfs::is_symlink(folder + "/vantrel-update-link"));
  EXPECT_TRUE(stdfs::exists(dir.path + "/elsewhere"));
  EXPECT_TRUE(stdfs::exists(folder + "/vantrel-update-running"));
  // Lacks the vantrel-update- prefix, so it is not the updater's to remove.
  EXPECT_TRUE(stdfs::exists(folder + "/notes.txt"));

  ::close(held);
  // Closing the descriptor gave up the lock, so the next start may take the file away.
  auto again = plugins::make_updater_plugin();
  ASSERT_EQ(again->setup(app), std::nullopt);
  EXPECT_FALSE(stdfs::exists(folder + "/vantrel-update-running"));
}

TEST_F(Updater, MalformedCallsAnswerClearErrors) {
  // A real update is offered and checked first, so `rid` is valid and each case fails only for the
  // argument it lacks or spoils.
  offer(sign(package, false));
  auto update = check_update();
  const Json rid = update->json["rid"];
  struct Case {
    const char* cmd;
    Json args;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"download", {{"onEvent", "__CHANNEL__:1"}}, "updater: download: missing argument `rid`"},
      {"download", {{"onEvent", "__CHANNEL__:1"}, {"rid", 31337}}, "updater: unknown update resource id 31337"},
      {"download", {{"rid", rid}}, "updater: download: missing argument `onEvent`"},
      {"download", {{"rid", rid}, {"onEvent", 12}}, "updater: download: `onEvent` is not a channel"},
      {"install", {{"updateRid", rid}}, "updater: install: missing argument `bytesRid`"},
      {"install", {{"updateRid", "x"}, {"bytesRid", 1}}, "updater: install: argument `updateRid` must be a resource id (a non-negative integer)"},
      {"install", {{"updateRid", rid}, {"bytesRid", 31337}}, "updater: unknown package resource id 31337"},
      {"download_and_install", Json::object(), "updater: unknown command download_and_install"},
  };
  for (const auto& c : cases) {
    auto r = call(c.cmd, c.args);
    EXPECT_EQ(r->state, TestReply::State::Rejected) << c.cmd << c.args.dump();
    EXPECT_EQ(r->error, c.error) << c.cmd << c.args.dump();
  }
  // A closed update handle is unknown afterwards.
  app.res.close(rid.get<std::uint32_t>());
  // The same id worked as a valid one above, so it is the closing that makes it unknown.
  EXPECT_EQ(download(rid)->error, "updater: unknown update resource id " + rid.dump());
  EXPECT_FALSE(app.exit_code.has_value());
}

TEST_F(Updater, APackageOfAnotherUpdateIsNotInstalled) {
  offer(sign(package, false));
  auto first = check_update();
  auto bytes = download(first->json["rid"]);
  ASSERT_EQ(bytes->state, TestReply::State::Json) << bytes->error;
  // The same manifest checked again gives a second update with its own id. Install ties a package
  // to the id it was downloaded for, so an equal version and signature are not enough.
  auto second = check_update();
  auto r = call("install", {{"updateRid", second->json["rid"]}, {"bytesRid", bytes->json}});
  EXPECT_EQ(r->error, "updater: the package was not downloaded for this update");
  EXPECT_FALSE(app.exit_code.has_value());
}

// Setup has to succeed without settings, so the app can still start; the error waits for the first
// call. The reply is read straight after invoke, with no turn of the main loop.
TEST(UpdaterSettings, MissingSettingsFailTheCallsNotTheStart) {
  ts::TempDir dir;
  ts::TestApp app{dir.path};
  auto plugin = plugins::make_updater_plugin();
  EXPECT_EQ(plugin->setup(app), std::nullopt);
  auto c = ts::make_call("updater", "check");
  plugin->invoke(std::move(c.inv));
  EXPECT_EQ(c.reply->error, "updater: no updater settings in the configuration");
}

TEST_F(Updater, WithoutAPublicKeyNothingIsDownloaded) {
  app.ctx.config.plugins["updater"]["pubkey"] = "";
  // Made by hand, because configure() would put the key back into the settings.
  plugin = plugins::make_updater_plugin();
  ASSERT_EQ(plugin->setup(app), std::nullopt);
  offer(sign(package, false));
  auto update = check_update();
  EXPECT_EQ(download(update->json["rid"])->error, "updater: no public key configured");
  // The check works without a key, but the download must refuse before it sends a request.
  EXPECT_EQ(server.hits("/pkg"), 0);
}

}  // namespace
