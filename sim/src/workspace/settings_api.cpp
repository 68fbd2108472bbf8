/*
 * Serves each user's preferences and the sounds that go with them, all held in memory until
 * reset(). Handlers reach a user's record through of(), which fills in the defaults on first use,
 * and those that change something answer with the full settings from toJson. An upload is
 * size-checked, sniffed, stored under a numbered name and linked from the user's record by URL.
 * serveSound resolves that name later, while the three default tones are computed at each request
 * and never stored.
 */
#include "workspace/settings_api.hpp"

#include <cmath>
#include <cstring>
#include <map>

#include "workspace/multipart.hpp"

namespace sim::workspace {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

const char* const kKeys[] = {"general", "match", "bad"};
bool knownKey(const std::string& key) {
  for (const char* k : kKeys)
    if (key == k) return true;
  return false;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A short sine tone as a 16-bit mono WAV, so each default sound is a real, playable file.
std::string toneWav(double hz, double seconds) {
  const unsigned rate = 8000;
  // A quarter of a second gives 8000 * 0.25 = 2000 samples, hence 4000 data bytes after a 44-byte
  // header.
  const auto samples = static_cast<unsigned>(rate * seconds);
  std::string out;
  // WAV numbers are little-endian, so the low byte goes first whatever the host uses: 8000
  // (0x1F40) becomes 40 1F 00 00.
  auto u32 = [&out](unsigned v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff)); };
  auto u16 = [&out](unsigned v) { out.push_back(static_cast<char>(v & 0xff)); out.push_back(static_cast<char>((v >> 8) & 0xff)); };
  out += "RIFF";
  // The RIFF size counts what follows this field: 36 header bytes plus the samples, 4036 for 2000
  // samples.
  u32(36 + samples * 2);
  out += "WAVEfmt ";
  u32(16);
  // Format 1 is plain PCM; the next value is the single channel.
  u16(1);
  u16(1);
  u32(rate);
  // Bytes per second, then bytes per sample frame and bits per sample; all three must change
  // together with the sample width.
  u32(rate * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(samples * 2);
  for (unsigned i = 0; i < samples; ++i) {
    // The volume falls in a straight line from full to almost nothing, so the tone does not break
    // off abruptly. The peak of 12000 stays well inside the signed 16-bit range.
    const double fade = 1.0 - static_cast<double>(i) / samples;
    const auto v = static_cast<int>(std::sin(2 * M_PI * hz * i / rate) * 12000 * fade);
    // The mask keeps the two's complement bits of a negative sample: -1 is written as FF FF.
    u16(static_cast<unsigned>(v) & 0xffff);
  }
  return out;
}

double toneOf(const std::string& key) { return key == "match" ? 880 : key == "bad" ? 220 : 523; }

const char* extensionOf(const std::string& type) {
  if (type == "audio/mpeg") return "mp3";
  if (type == "audio/wav") return "wav";
  if (type == "audio/ogg") return "ogg";
  if (type == "audio/flac") return "flac";
  if (type == "audio/mp4") return "m4a";
  if (type == "audio/webm") return "webm";
  return "bin";
}

}  // namespace

std::optional<std::string> sniffAudio(const std::string& declaredType, const std::string& b) {
  // The length is tested first because compare throws when i lies past the end, as at(8, "WAVE")
  // would on a 5-byte file.
  auto at = [&b](std::size_t i, const char* s) { return b.size() >= i + std::strlen(s) && b.compare(i, std::strlen(s), s) == 0; };
  std::string kind;
  if (at(0, "RIFF") && at(8, "WAVE")) kind = "audio/wav";
  else if (at(0, "ID3") || (b.size() > 1 && static_cast<unsigned char>(b[0]) == 0xff && (static_cast<unsigned char>(b[1]) & 0xe0) == 0xe0))
    kind = "audio/mpeg";
  else if (at(0, "OggS")) kind = "audio/ogg";
  else if (at(0, "fLaC")) kind = "audio/flac";
  else if (at(4, "ftyp")) kind = "audio/mp4";
  else if (at(0, "\x1a\x45\xdf\xa3")) kind = "audio/webm";
  else return std::nullopt;
  // Parameters are cut off, so "audio/ogg; codecs=opus" is compared as "audio/ogg"; without a
  // semicolon the whole text stays.
  std::string declared = declaredType.substr(0, declaredType.find(';'));
  static const std::map<std::string, std::string> kAliases = {
      {"audio/mp3", "audio/mpeg"}, {"audio/x-wav", "audio/wav"}, {"audio/wave", "audio/wav"},
      {"audio/vnd.wave", "audio/wav"}, {"audio/x-flac", "audio/flac"}, {"audio/x-m4a", "audio/mp4"},
      {"audio/aac", "audio/mp4"}, {"application/ogg", "audio/ogg"}};
  // Other spellings are mapped to the names used for kind, so a RIFF/WAVE file declared
  // audio/x-wav passes and one declared audio/mpeg does not.
  if (const auto it = kAliases.find(declared); it != kAliases.end()) declared = it->second;
  // A file sent without a type (or as bytes) is judged by its content alone.
  if (!declared.empty() && declared != "application/octet-stream" && declared != kind) return std::nullopt;
  return kind;
}

bool SettingsArea::isSoundUpload(const std::string& path) {
  // Exactly one segment may follow the prefix: ".../trade-audio/match" is an upload,
  // ".../trade-audio/match/reset" is not.
  static const std::string kPrefix = "/api/workspace/settings/trade-audio/";
  return path.compare(0, kPrefix.size(), kPrefix) == 0 && path.find('/', kPrefix.size()) == std::string::npos;
}

void SettingsArea::reset() {
  settings_.clear();
  sounds_.clear();
  // Numbering can restart because the settings that linked to the old names are cleared as well.
  nextSound_ = 1;
}

std::string SettingsArea::defaultUrl(const std::string& key) const {
  // The file name must keep the form serveSound compares with. The address is built when asked
  // for, so a URL already stored in a user's settings does not follow a later change of baseUrl_.
  return baseUrl_() + "/__sim/media/audio/default-" + key + ".wav";
}

// Even a read creates the record, which is why toJson is not const. The reference stays valid
// while other users are added, since map nodes do not move, but not across reset().
Settings& SettingsArea::of(const std::string& username) {
  auto it = settings_.find(username);
  if (it == settings_.end()) {
    Settings s;
    s.audioGeneralUrl = defaultUrl("general");
    s.audioMatchUrl = defaultUrl("match");
    s.audioBadUrl = defaultUrl("bad");
    it = settings_.emplace(username, s).first;
  }
  return it->second;
}

Json SettingsArea::toJson(const std::string& username) {
  const Settings& s = of(username);
  return Json{{"orderConfirm", s.orderConfirm},
              {"cancelConfirm", s.cancelConfirm},
              {"doubleClickFastOrder", s.doubleClickFastOrder},
              {"disableTradeAudio", s.disableTradeAudio},
              {"tradeNotif", s.tradeNotif},
              {"autoLogoutTime", s.autoLogoutTime},
              {"audioMatchUrl", s.audioMatchUrl},
              {"audioBadUrl", s.audioBadUrl},
              {"audioGeneralUrl", s.audioGeneralUrl},
              {"disableBadAudio", s.disableBadAudio},
              {"disableMatchAudio", s.disableMatchAudio},
              {"hideAmount", s.hideAmount}};
}

void SettingsArea::registerRoutes(server::Router& api, server::Router& control) {
  api.get("/workspace/settings", Guard::Access, [this](Request& req) { return ok(toJson(req.principal->username)); });
  api.put("/workspace/settings", Guard::Access, [this](Request& req) { return update(req); });
  api.put("/workspace/settings/trade-audio/{key}/reset", Guard::Access, [this](Request& req) { return resetAudio(req); });
  api.put("/workspace/settings/trade-audio/{key}", Guard::Access, [this](Request& req) { return uploadAudio(req); });
  control.get("/media/audio/{file}", Guard::None, [this](Request& req) { return serveSound(req); });
}

Response SettingsArea::update(Request& req) {
  if (!req.json.is_object()) return fail(400, "Invalid settings");
  const Json& j = req.json;
  // The new values gather in next and replace the record only after the last check, so a refused
  // body changes nothing. Every field is required; there is no partial update.
  Settings next;
  for (const char* f : {"orderConfirm", "cancelConfirm", "doubleClickFastOrder", "disableTradeAudio", "disableBadAudio",
                        "disableMatchAudio", "hideAmount"})
    if (!j.contains(f) || !j[f].is_boolean()) return fail(400, std::string(f) + " must be true or false");
  next.orderConfirm = j["orderConfirm"];
  next.cancelConfirm = j["cancelConfirm"];
  next.doubleClickFastOrder = j["doubleClickFastOrder"];
  next.disableTradeAudio = j["disableTradeAudio"];
  next.disableBadAudio = j["disableBadAudio"];
  next.disableMatchAudio = j["disableMatchAudio"];
  next.hideAmount = j["hideAmount"];
  if (!j.contains("tradeNotif") || !j["tradeNotif"].is_string()) return fail(400, "tradeNotif must be All, Essentials or Silent");
  next.tradeNotif = j["tradeNotif"];
  if (next.tradeNotif != "All" && next.tradeNotif != "Essentials" && next.tradeNotif != "Silent")
    return fail(400, "tradeNotif must be All, Essentials or Silent");
  if (!j.contains("autoLogoutTime") || !j["autoLogoutTime"].is_number_integer())
    return fail(400, "autoLogoutTime must be a whole number of minutes");
  // Read as long long so the range is checked before narrowing: 4294967301 would turn into 5 as a
  // 32-bit int.
  const auto minutes = j["autoLogoutTime"].get<long long>();
  if (minutes < -1 || minutes == 0 || minutes > 1440) return fail(400, "autoLogoutTime must be -1 or 1 to 1440");
  next.autoLogoutTime = static_cast<int>(minutes);
  for (const char* f : {"audioMatchUrl", "audioBadUrl", "audioGeneralUrl"}) {
    if (!j.contains(f) || !j[f].is_string()) return fail(400, std::string(f) + " must be a text");
    const std::string url = j[f];
    // Only addresses a page may play: none, or http(s).
    if (url.size() > 2048 || (!url.empty() && !startsWith(url, "http://") && !startsWith(url, "https://")))
      return fail(400, std::string(f) + " must be an http or https address");
  }
  next.audioMatchUrl = j["audioMatchUrl"];
  next.audioBadUrl = j["audioBadUrl"];
  next.audioGeneralUrl = j["audioGeneralUrl"];
  of(req.principal->username) = next;
  return ok(toJson(req.principal->username), "Settings saved");
}

Response SettingsArea::resetAudio(Request& req) {
  const std::string key = req.params["key"];
  if (!knownKey(key)) return fail(400, "Unknown sound");
  // knownKey has left three possible keys, so the last branch below can only mean "bad".
  Settings& s = of(req.principal->username);
  (key == "general" ? s.audioGeneralUrl : key == "match" ? s.audioMatchUrl : s.audioBadUrl) = defaultUrl(key);
  return ok(toJson(req.principal->username), "Sound reset");
}

Response SettingsArea::uploadAudio(Request& req) {
  const std::string key = req.params["key"];
  if (!knownKey(key)) return fail(400, "Unknown sound");
  const std::string type = req.header("content-type");
  if (type.rfind("multipart/form-data", 0) != 0) return fail(400, "A multipart form with the field \"file\" is required");
  // The whole body bounds the file; a little room for the part headers.
  if (req.body.size() > kMaxSoundBytes + 4096) return fail(413, "The file is larger than 1 MB");
  const auto parts = multipartParts(type, req.body);
  if (!parts) return fail(400, "A multipart form with the field \"file\" is required");
  // Points into parts, which must live until the bytes are copied into sounds_.
  const FormPart* file = formField(*parts, "file");
  if (!file || file->bytes.empty()) return fail(400, "The field \"file\" is required");
  // The first check leaves room for headers, so a file of 1050000 bytes can pass it and is refused
  // here, above 1048576.
  if (file->bytes.size() > kMaxSoundBytes) return fail(413, "The file is larger than 1 MB");
  const auto kind = sniffAudio(file->contentType, file->bytes);
  if (!kind) return fail(415, "The file is not a supported audio file (MP3, WAV, OGG, FLAC, M4A, WebM)");
  // Each upload takes a new number, so earlier URLs keep leading to their own bytes. The type
  // stored and served is the sniffed one, not the sender's wording.
  const std::string name = std::to_string(nextSound_++) + "." + extensionOf(*kind);
  sounds_[name] = Sound{*kind, file->bytes};
  Settings& s = of(req.principal->username);
  (key == "general" ? s.audioGeneralUrl : key == "match" ? s.audioMatchUrl : s.audioBadUrl) =
      baseUrl_() + "/__sim/media/audio/" + name;
  return ok(toJson(req.principal->username), "Sound uploaded");
}

Response SettingsArea::serveSound(Request& req) {
  const std::string file = req.params["file"];
  Response r;
  // The default names cannot clash with uploads, whose names begin with a number.
  for (const char* k : kKeys) {
    if (file == std::string("default-") + k + ".wav") {
      r.raw = toneWav(toneOf(k), 0.25);
      r.contentType = "audio/wav";
      return r;
    }
  }
  const auto it = sounds_.find(file);
  if (it == sounds_.end()) return fail(404, "Not found");
  r.raw = it->second.bytes;
  r.contentType = it->second.contentType;
  // Tells browsers to keep to the given content type instead of guessing another from the bytes.
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return r;
}

}  // namespace sim::workspace
