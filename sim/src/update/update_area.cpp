/*
 * Offers one release at a time: a manifest that describes it and a shell script that stands as its
 * package. A POST to the control replaces the held release, and the site handlers build their
 * answers from it on each request. Manifest and download generate the script separately, so the
 * signature fits the download only because the script depends on nothing but the release.
 * Publishing a changed release under the same version between the two requests breaks that match.
 */
#include "update/update_area.hpp"

#include <ctime>

namespace sim::update {
namespace {

using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

constexpr const char* kManifestPath = "/download/vantrel/latest.json";
constexpr const char* kTarget = "linux-x86_64";

// Versions end up in a file name and a script: only the characters of a semantic version.
bool versionText(const std::string& v) {
  // Only characters and length are checked, not the shape: "1.2.0-rc.1+5" passes, while "1.2/3"
  // and "1 2" do not. Line breaks must stay out because the script also puts the version,
  // unquoted, in its header comment.
  if (v.empty() || v.size() > 64) return false;
  for (char c : v)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' || c == '+'))
      return false;
  return true;
}

// An absolute path without control characters; anything else could change what the script does.
bool absolutePath(const std::string& p) {
  if (p.empty() || p.front() != '/' || p.size() > 4096) return false;
  // Read as unsigned so that the bytes of UTF-8 names, 0x80 and up, pass; as signed characters
  // they would be negative and count as control characters.
  for (unsigned char c : p)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// A shell expands nothing between single quotes, so only the quote itself needs work: close, add
// an escaped quote, reopen. For example, it's becomes 'it'\''s', and empty text becomes ''.
std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// The time is given in UTC, as the Z says, in whole seconds: the epoch reads 1970-01-01T00:00:00Z.
// Those 20 characters and the NUL fit the buffer.
std::string rfc3339(Clock::WallTime t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

Json describe(const Release& r) {
  return Json{{"version", r.version}, {"notes", r.notes}, {"required", r.required}, {"badSignature", r.badSignature},
              {"marksDir", r.marksDir}, {"relaunch", r.relaunch}};
}

}  // namespace

// The manifest's URL and the download route both use this name, so a change here keeps them in
// step.
std::string UpdateArea::packageName(const std::string& version) { return "vantrel-" + version + "-" + kTarget + ".sh"; }

// Empty marks or relaunch switches off that part of the script. The wait makes at most 300 tries
// of 0.1 s, about 30 seconds, and then starts the program even if the old one still runs. The log
// gets an "installed" line before the wait and a "relaunched" line with the new process id after
// the start.
std::string UpdateArea::installerScript(const Release& r) {
  return "#!/bin/sh\n"
         "# Sandbox installer of Vantrel " + r.version + ": it installs nothing; it records that it ran and,\n"
         "# when told, starts the program again once the program that ran it has ended (a start before that\n"
         "# would only hand over to the old instance).\n"
         "version=" + shellQuote(r.version) + "\n"
         "marks=" + shellQuote(r.marksDir) + "\n"
         "relaunch=" + shellQuote(r.relaunch) + "\n"
         "old=$PPID\n"
         "if [ -n \"$marks\" ]; then printf 'installed %s\\n' \"$version\" >> \"$marks/installed.log\"; fi\n"
         "if [ -n \"$relaunch\" ]; then\n"
         "  tries=0\n"
         // A parent gone before this shell read it leaves init as the parent: nothing to wait for then.
         "  while [ \"$old\" -gt 1 ] && kill -0 \"$old\" 2>/dev/null && [ \"$tries\" -lt 300 ]; do sleep 0.1; tries=$((tries + 1)); done\n"
         "  \"$relaunch\" 3<&- </dev/null >/dev/null 2>&1 &\n"
         "  if [ -n \"$marks\" ]; then printf 'relaunched %s\\n' \"$!\" >> \"$marks/installed.log\"; fi\n"
         "fi\n"
         "exit 0\n";
}

// Needs a signer, since signer_ is dereferenced without a check; the route tests it first.
Json UpdateArea::manifest() const {
  const std::string script = installerScript(release_);
  const std::string name = packageName(release_.version);
  const std::string comment = "timestamp:" + std::to_string(std::chrono::system_clock::to_time_t(deps_.clock.wallNow())) +
                              "\tfile:" + name + "\thashed";
  // The signature is over the exact script bytes, so any change to the script's text changes it
  // too. The whole signature text is base64-encoded again below, which turns its four lines into
  // one JSON string.
  const std::string sig = release_.badSignature ? signer_->signFalsely(script, comment) : signer_->sign(script, comment);
  return Json{{"version", release_.version},
              {"notes", release_.notes},
              {"pub_date", rfc3339(deps_.clock.wallNow())},
              {"platforms",
               {{kTarget,
                 {{"url", deps_.baseUrl() + "/download/vantrel/" + name},
                  {"signature", base64(sig)},
                  {"downloadSize", script.size()}}}}},
              {"required", release_.required}};
}

// The handlers capture this, so the area must outlive the router's use of them. Each counter grows
// only once its request has passed the checks, so refused requests are not counted.
void UpdateArea::registerSite(server::Router& site) {
  site.get(kManifestPath, Guard::None, [this](Request&) {
    if (!signer_) return fail(503, "The update endpoint has no signing key");
    ++manifestFetches_;
    Response r;
    r.json = manifest();
    r.headers.emplace_back("Cache-Control", "no-cache");
    return r;
  });
  site.get("/download/vantrel/{file}", Guard::None, [this](Request& req) {
    if (!signer_) return fail(503, "The update endpoint has no signing key");
    // Only the current release's package exists; once another version is published, the earlier
    // name answers 404.
    if (req.params["file"] != packageName(release_.version)) return fail(404, "No such package");
    ++packageDownloads_;
    Response r;
    r.raw = installerScript(release_);
    r.contentType = "application/octet-stream";
    return r;
  });
}

void UpdateArea::registerControl(server::Router& control) {
  control.get("/update", Guard::None, [this](Request&) {
    return ok({{"release", describe(release_)},
               {"listening", !deps_.baseUrl().empty()},
               {"manifestUrl", deps_.baseUrl().empty() ? "" : deps_.baseUrl() + kManifestPath},
               {"manifestFetches", manifestFetches_},
               {"packageDownloads", packageDownloads_}});
  });
  // Publishes a release: {version, notes?, required?, badSignature?, marksDir?, relaunch?}.
  control.post("/update", Guard::None, [this](Request& req) {
    if (!signer_ || deps_.baseUrl().empty()) return fail(503, "The update endpoint is off (see --update-port)");
    if (!req.json.is_object()) return fail(400, "a JSON object is required");
    // The fields are gathered in a local release and assigned at the end, so a refused request
    // leaves the published one as it was. Fields left out take their defaults, not the previous
    // release's values.
    Release r;
    r.version = req.text("version").value_or("");
    if (!versionText(r.version)) return fail(400, "version is required: digits, letters, '.', '-' or '+'");
    r.notes = req.text("notes").value_or("");
    // Checked before value() is called below, because value() throws when the stored type is not
    // the one asked for.
    for (const char* flag : {"required", "badSignature"})
      if (req.json.contains(flag) && !req.json[flag].is_boolean()) return fail(400, std::string(flag) + " must be true or false");
    if (req.json.contains("notes") && !req.json["notes"].is_string()) return fail(400, "notes must be text");
    r.required = req.json.value("required", false);
    r.badSignature = req.json.value("badSignature", false);
    r.marksDir = req.text("marksDir").value_or("");
    r.relaunch = req.text("relaunch").value_or("");
    if (!r.marksDir.empty() && !absolutePath(r.marksDir)) return fail(400, "marksDir must be an absolute path");
    if (!r.relaunch.empty() && !absolutePath(r.relaunch)) return fail(400, "relaunch must be an absolute path");
    release_ = std::move(r);
    return ok(describe(release_), "Published");
  });
}

// The signer is kept, so the endpoint goes on answering, with the default release.
void UpdateArea::reset() {
  release_ = Release{};
  manifestFetches_ = 0;
  packageDownloads_ = 0;
}

}  // namespace sim::update
