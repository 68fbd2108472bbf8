/*
 * Keeps users' workspaces and the shared templates in one list, records_, and answers the routes
 * that list, save, rename, convert and delete them. The constructor fills the list from the data
 * file, or with two built-in templates when load() gives nothing. A handler that changes a record
 * checks rights and input first, then alters the record, calls save() and answers. Template
 * pictures sit in thumbnails_, keyed by the file name that a record holds in image, with a copy on
 * disk when the data folder is enabled.
 */
#include "workspace/workspaces_api.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "workspace/fields.hpp"
#include "workspace/multipart.hpp"

namespace sim::workspace {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

constexpr const char* kFile = "workspaces.json";
constexpr const char* kArea = "workspaces";
// Counted with charCount, unlike the widget data limit below, which is in bytes. The limits also
// stand as plain digits in the error texts, so a changed limit needs its message changed too.
constexpr std::size_t kMaxDescriptionChars = 1000;
constexpr std::size_t kMaxWidgets = 100;
constexpr std::size_t kMaxWidgetDataBytes = 16 * 1024;
constexpr double kMaxCoordinate = 100000;
constexpr double kMaxSize = 20000;

// A missing or null description counts as empty, so the field is optional. It also means that a
// template update that leaves it out clears the stored text.
std::variant<std::string, Response> readDescription(const Json& body) {
  if (!body.contains("description") || body["description"].is_null()) return std::string();
  if (!body["description"].is_string()) return fail(400, "description must be a text");
  std::string d = body["description"].get<std::string>();
  if (charCount(d) > kMaxDescriptionChars) return fail(400, "description is too long (at most 1000 characters)");
  return d;
}

// Audience marks: "syariah", "regular", or both as "syariah|regular" (written back in that order).
std::variant<std::string, Response> readFlag(const Json& body, const char* field) {
  // No field, null and "" all give "", which stands for no mark at all.
  if (!body.contains(field) || body[field].is_null()) return std::string();
  if (!body[field].is_string()) return fail(400, std::string(field) + " must be a text");
  bool syariah = false, regular = false;
  const std::string text = body[field].get<std::string>();
  if (text.empty()) return text;
  std::size_t start = 0;
  // The test is <= so that a trailing bar is refused: in "syariah|" the second round starts at 8,
  // the text's size, reads an empty word and fails. With < it would pass as "syariah".
  while (start <= text.size()) {
    const auto bar = text.find('|', start);
    const std::string word = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (word == "syariah") syariah = true;
    else if (word == "regular") regular = true;
    else return fail(400, std::string(field) + " must be \"syariah\", \"regular\" or \"syariah|regular\"");
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  // Built from the two flags and not from the input, so order and repeats vanish:
  // "regular|syariah|regular" becomes "syariah|regular".
  return std::string(syariah ? "syariah" : "") + (syariah && regular ? "|" : "") + (regular ? "regular" : "");
}

// True only when the field is there, is a JSON number and lies within lo to hi, both ends
// included. Callers turn false into one message covering all of these cases.
bool number(const Json& w, const char* f, double lo, double hi) {
  if (!w.contains(f) || !w[f].is_number()) return false;
  const double v = w[f].get<double>();
  return std::isfinite(v) && v >= lo && v <= hi;
}

// Expects one of the three types sniffImage returns, so whatever is neither PNG nor JPEG is taken
// as WebP. A fourth image type needs a branch here, in typeOfFile, in thumbnailName and in
// sniffImage.
std::string extensionOf(const std::string& type) {
  if (type == "image/png") return "png";
  if (type == "image/jpeg") return "jpg";
  return "webp";
}

// The reverse of extensionOf. The saved record holds only the file name, so load() gets the
// content type back from the extension.
std::string typeOfFile(const std::string& file) {
  const auto dot = file.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : file.substr(dot + 1);
  return ext == "png" ? "image/png" : ext == "jpg" ? "image/jpeg" : "image/webp";
}

// Records, the thumbnails_ map and the URL use the bare name, such as "3.png"; only the data
// folder sees "thumbnail-3.png". Disk calls must go through this function or they miss the file.
std::string thumbnailFile(const std::string& file) { return "thumbnail-" + file; }

// A thumbnail name as sim makes them: digits, a dot, one of the three extensions (nothing else reaches the disk).
bool thumbnailName(const std::string& file) {
  // The search takes the first dot, so "12.png" passes while "12.old.png" fails with the extension
  // "old.png". At most 18 digits may stand before the dot. load() relies on this test before it
  // reads a file named by the saved data.
  const auto dot = file.find('.');
  if (dot == 0 || dot == std::string::npos || dot > 18) return false;
  for (std::size_t i = 0; i < dot; ++i)
    if (file[i] < '0' || file[i] > '9') return false;
  const std::string ext = file.substr(dot + 1);
  return ext == "png" || ext == "jpg" || ext == "webp";
}

// Builds a widget for the seed without passing it through readWidgets. load() does check saved
// widgets that way, so a seed outside those limits would be saved by this run and rejected at the
// next start.
Json widget(const char* id, const char* kind, int x, int y, int w, int h, int z, Json data) {
  return Json{{"id", id}, {"name", kind}, {"x", x}, {"y", y}, {"w", w}, {"h", h}, {"z", z}, {"data", std::move(data)}};
}

}  // namespace

// Finds the image type from the leading bytes and returns it only if the declared type does not
// contradict it. The result is one of three fixed names, never the sender's own wording, and both
// the extension and the served content type come from it.
std::optional<std::string> sniffImage(const std::string& declaredType, const std::string& b) {
  // The length is checked first, so a file shorter than the signature is simply no match. Passing
  // n explicitly keeps the comparison to exactly the signature's bytes.
  auto at = [&b](std::size_t i, const char* s, std::size_t n) { return b.size() >= i + n && b.compare(i, n, s, n) == 0; };
  std::string kind;
  // A WebP file is a RIFF container: bytes 4 to 7 hold a size that varies, so they are skipped and
  // the format name is looked for at byte 8.
  if (at(0, "\x89PNG\r\n\x1a\n", 8)) kind = "image/png";
  else if (at(0, "\xff\xd8\xff", 3)) kind = "image/jpeg";
  else if (at(0, "RIFF", 4) && at(8, "WEBP", 4)) kind = "image/webp";
  else return std::nullopt;
  // Parameters and letter case are dropped before comparing: "Image/JPG; name=a" becomes
  // "image/jpg" and then, through the alias line, "image/jpeg".
  std::string declared = declaredType.substr(0, declaredType.find(';'));
  for (auto& c : declared) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  declared = trim(declared);
  if (declared == "image/jpg" || declared == "image/pjpeg") declared = "image/jpeg";
  // A file sent without a type (or as bytes) is judged by its content alone.
  if (!declared.empty() && declared != "application/octet-stream" && declared != kind) return std::nullopt;
  return kind;
}

// Returns the checked list, or a text saying what is wrong. Requests and load() share it, so
// tightening a rule here also makes load() reject data files saved under the looser rule.
std::variant<Json, std::string> readWidgets(const Json& widgets) {
  // The literal is wrapped in std::string to pick the error side of the variant, because a Json
  // can be built from a text as well.
  if (!widgets.is_array()) return std::string("widgets must be a list");
  if (widgets.size() > kMaxWidgets) return std::string("at most 100 widgets fit in one workspace");
  Json out = Json::array();
  std::set<std::string> ids;
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    const Json& w = widgets[i];
    // Messages count from 1, so the widget at index 0 is reported as "widget 1".
    const std::string at = "widget " + std::to_string(i + 1);
    if (!w.is_object()) return at + " must be an object";
    for (const char* f : {"id", "name"})
      if (!w.contains(f) || !w[f].is_string() || w[f].get<std::string>().empty() || w[f].get<std::string>().size() > 100)
        return at + " needs " + f + " (a text of 1 to 100 characters)";
    // insert() gives false in second when the id is already in the set. Ids need to be unique only
    // within one workspace; two workspaces may hold widgets with the same id, as a template made
    // from a workspace does.
    if (!ids.insert(w["id"].get<std::string>()).second) return at + " repeats the id " + w["id"].get<std::string>();
    for (const char* f : {"x", "y"})
      if (!number(w, f, -kMaxCoordinate, kMaxCoordinate)) return at + " needs " + f + " (a number from -100000 to 100000)";
    for (const char* f : {"w", "h"})
      if (!number(w, f, 1, kMaxSize)) return at + " needs " + f + " (a number from 1 to 20000)";
    // A new object is built from the known fields, so unknown ones are dropped without an error. A
    // new widget property has to be added here or it is lost on save and again on load.
    Json kept{{"id", w["id"]}, {"name", w["name"]}, {"x", w["x"]}, {"y", w["y"]}, {"w", w["w"]}, {"h", w["h"]}};
    // The optional fields z, data and isNew treat null like absence: the key is left out of the
    // result and no default is filled in.
    if (w.contains("z") && !w["z"].is_null()) {
      if (!w["z"].is_number_integer() || w["z"].get<long long>() < 0 || w["z"].get<long long>() > 1000000)
        return at + ": z must be a whole number from 0 to 1000000";
      kept["z"] = w["z"];
    }
    if (w.contains("data") && !w["data"].is_null()) {
      if (!w["data"].is_object()) return at + ": data must be an object";
      // The size is that of the data written out as compact JSON, at most 16 * 1024 = 16384 bytes,
      // so spacing in the request does not count.
      if (w["data"].dump().size() > kMaxWidgetDataBytes) return at + ": data is too large";
      kept["data"] = w["data"];
    }
    if (w.contains("isNew") && !w["isNew"].is_null()) {
      if (!w["isNew"].is_boolean()) return at + ": isNew must be true or false";
      kept["isNew"] = w["isNew"];
    }
    out.push_back(std::move(kept));
  }
  return out;
}

WorkspacesArea::WorkspacesArea(Deps deps) : deps_(std::move(deps)) {
  if (!load()) seed();
}

// Replaces the state in memory only. A first start therefore writes nothing until some change
// calls save(), while reset() saves at once.
void WorkspacesArea::seed() {
  records_.clear();
  thumbnails_.clear();
  nextId_ = 1;
  nextThumbnail_ = 1;
  const std::string now = nowText();
  WorkspaceRecord quick;
  quick.id = newId();
  quick.name = "Quick Trade";
  quick.isTemplate = true;
  quick.description = "An order book beside a buy and sell form, linked on one widget group";
  quick.viewFlag = "syariah|regular";
  quick.updatedAt = now;
  // The second widget starts at x 357: a margin of 16, the first widget's width of 325 and a gap
  // of 16. Its z of 11 puts it one above the first.
  quick.widgets = Json::array({
      widget("7f0c1e52-3b7a-4c61-9d55-0a1b2c3d4e01", "order_book", 16, 16, 325, 396, 10, {{"channel", "1"}, {"share", "BKNU"}}),
      widget("7f0c1e52-3b7a-4c61-9d55-0a1b2c3d4e02", "order", 357, 16, 325, 630, 11,
             {{"channel", "1"}, {"share", "BKNU"}, {"board", ""}}),
  });
  records_.push_back(quick);
  WorkspaceRecord books;
  books.id = newId();
  books.name = "Two Order Books";
  books.isTemplate = true;
  books.description = "Two order books side by side to compare a pair of stocks";
  books.viewFlag = "regular";
  books.updatedAt = now;
  books.widgets = Json::array({
      widget("7f0c1e52-3b7a-4c61-9d55-0a1b2c3d4e11", "order_book", 16, 16, 325, 396, 10, {{"channel", ""}, {"share", "ARSA"}}),
      widget("7f0c1e52-3b7a-4c61-9d55-0a1b2c3d4e12", "order_book", 357, 16, 325, 396, 11, {{"channel", ""}, {"share", "CIPT"}}),
  });
  records_.push_back(books);
}

void WorkspacesArea::reset() {
  // The files must go before seed() runs, because seed() empties thumbnails_ and with it the list
  // of names to delete.
  for (const auto& [file, _] : thumbnails_) deps_.data.remove(thumbnailFile(file));
  seed();
  save();
}

// UTC time with milliseconds, as the closing Z says. The count is split by 1000: 5250 ms gives 5
// whole seconds for gmtime_r and a rest of 250, printed as ".250". The %03d keeps a rest of 7 as
// ".007".
std::string WorkspacesArea::nowText() const {
  const auto t = deps_.clock.wallNow();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms % 1000));
  return out;
}

// Returns true only when the state was replaced by the saved one. On false the members are
// untouched, and the constructor goes on to seed().
bool WorkspacesArea::load() {
  const auto j = deps_.data.loadJson(kFile, kArea);
  if (!j) return false;
  // The whole file is checked before any of it is taken: a bad record means the seed, not half a state.
  std::vector<WorkspaceRecord> records;
  std::map<std::string, Thumbnail> thumbnails;
  // Hands the file and the reason to setAside and returns false, so each check can end with
  // "return bad(...)".
  auto bad = [this](const std::string& why) {
    deps_.data.setAside(kFile, kArea, why);
    return false;
  };
  if (!j->contains("workspaces") || !(*j)["workspaces"].is_array()) return bad("no list of workspaces");
  // Negative and fractional counters fail this test, so the conversions to unsigned further down
  // cannot wrap.
  if (!j->contains("nextId") || !(*j)["nextId"].is_number_unsigned()) return bad("no nextId");
  if (!j->contains("nextThumbnail") || !(*j)["nextThumbnail"].is_number_unsigned()) return bad("no nextThumbnail");
  std::set<std::string> ids;
  for (const Json& r : (*j)["workspaces"]) {
    if (!r.is_object()) return bad("a workspace is not an object");
    for (const char* f : {"id", "owner", "name", "description", "viewFlag", "image", "updatedAt"})
      if (!r.contains(f) || !r[f].is_string()) return bad(std::string("a workspace has no ") + f);
    if (!r.contains("isTemplate") || !r["isTemplate"].is_boolean()) return bad("a workspace has no isTemplate");
    // A record without widgets yields null here, which readWidgets refuses as not being a list, so
    // the key is required like the ones above.
    auto widgets = readWidgets(r.value("widgets", Json()));
    if (auto* err = std::get_if<std::string>(&widgets)) return bad("workspace " + r["id"].get<std::string>() + ": " + *err);
    WorkspaceRecord w;
    w.id = r["id"];
    w.owner = r["owner"];
    w.name = r["name"];
    w.widgets = std::get<Json>(widgets);
    w.isTemplate = r["isTemplate"];
    w.description = r["description"];
    w.viewFlag = r["viewFlag"];
    w.image = r["image"];
    w.updatedAt = r["updatedAt"];
    // Unlike the other fields, revision may be missing; the record then keeps its default instead
    // of spoiling the whole file.
    if (r.contains("revision") && r["revision"].is_number_unsigned()) w.revision = r["revision"].get<unsigned long long>();
    if (w.id.empty() || !ids.insert(w.id).second) return bad("a workspace id is empty or repeated");
    // Being a template and having an owner exclude each other. The record is refused when both
    // hold or neither does; own() and templ() depend on this split.
    if (w.isTemplate != w.owner.empty()) return bad("workspace " + w.id + " is neither a template nor owned");
    if (!w.image.empty()) {
      if (!thumbnailName(w.image)) return bad("workspace " + w.id + " names an unknown thumbnail");
      std::string error;
      auto bytes = deps_.data.read(thumbnailFile(w.image), error);
      // A lost picture costs only the picture.
      if (bytes) thumbnails[w.image] = Thumbnail{typeOfFile(w.image), std::move(*bytes)};
      else std::fprintf(stderr, "vantrel-sim: %s: thumbnail %s of workspace %s is missing%s%s\n", kArea, w.image.c_str(),
                        w.id.c_str(), error.empty() ? "" : ": ", error.c_str());
      // The name is cleared so that toJson gives no link to a picture that cannot be served. The
      // data file still has the old name until the next save().
      if (!bytes) w.image.clear();
    }
    records.push_back(std::move(w));
  }
  records_ = std::move(records);
  thumbnails_ = std::move(thumbnails);
  nextId_ = (*j)["nextId"].get<unsigned long long>();
  nextThumbnail_ = (*j)["nextThumbnail"].get<unsigned long long>();
  // Must follow the move into records_, since the counter is worked out against the records just
  // loaded.
  nextId_ = freshCounter(records_, nextId_);
  return true;
}

// Writes the whole list each time, so a handler calls it once, after its last change. The shape
// differs from toJson: owner is kept, and image is the bare file name that load() expects, not a
// URL.
void WorkspacesArea::save() const {
  if (!deps_.data.enabled()) return;
  Json list = Json::array();
  for (const auto& w : records_)
    list.push_back(Json{{"id", w.id}, {"owner", w.owner}, {"name", w.name}, {"widgets", w.widgets},
                        {"isTemplate", w.isTemplate}, {"description", w.description}, {"viewFlag", w.viewFlag},
                        {"image", w.image}, {"updatedAt", w.updatedAt}, {"revision", w.revision}});
  deps_.data.saveJson(kFile, Json{{"version", 1}, {"nextId", nextId_}, {"nextThumbnail", nextThumbnail_}, {"workspaces", list}},
                      kArea);
}

// The form sent to clients. It leaves out owner and turns the image name into a full address under
// the route that serveThumbnail answers; with no picture the image is "".
Json WorkspacesArea::toJson(const WorkspaceRecord& w) const {
  return Json{{"id", w.id},
              {"name", w.name},
              {"widgets", w.widgets},
              {"isTemplate", w.isTemplate},
              {"description", w.description},
              {"viewFlag", w.viewFlag},
              {"image", w.image.empty() ? std::string() : deps_.baseUrl() + "/__sim/media/thumbnail/" + w.image},
              {"updatedAt", w.updatedAt},
              {"revision", w.revision}};
}

// The pointer leads into records_, so it is good only until a record is added or erased. A
// template never matches, which keeps templates out of the handlers meant for a user's own
// workspaces.
WorkspaceRecord* WorkspacesArea::own(const std::string& id, const std::string& username) {
  for (auto& w : records_)
    if (w.id == id && !w.isTemplate && w.owner == username) return &w;
  return nullptr;
}

WorkspaceRecord* WorkspacesArea::templ(const std::string& id) {
  for (auto& w : records_)
    if (w.id == id && w.isTemplate) return &w;
  return nullptr;
}

// An empty result means go on; otherwise the caller returns the 403. Template handlers call it
// before looking anything up, so other users get the same answer whether or not the id exists.
std::optional<Response> WorkspacesArea::refuseUnlessResearcher(const Request& req) const {
  if (deps_.isResearcher(req.principal->username)) return std::nullopt;
  return fail(403, "Only research users may change workspace templates");
}

bool WorkspacesArea::isThumbnailUpload(const std::string& path) {
  static const std::string kPrefix = "/api/workspace/workspaces/template/";
  static const std::string kSuffix = "/thumbnail";
  // The strict > demands at least one character between prefix and suffix, so a path with an empty
  // id does not match. The prefix includes "/api", which the route patterns below leave out.
  return path.size() > kPrefix.size() + kSuffix.size() && path.compare(0, kPrefix.size(), kPrefix) == 0 &&
         path.compare(path.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

void WorkspacesArea::registerRoutes(server::Router& api, server::Router& control) {
  api.get("/workspace/workspaces", Guard::Access, [this](Request& req) { return list(req); });
  api.post("/workspace/workspaces", Guard::Access, [this](Request& req) { return saveWorkspace(req); });
  api.post("/workspace/workspaces/template", Guard::Access, [this](Request& req) { return saveTemplate(req); });
  api.del("/workspace/workspaces/{id}", Guard::Access, [this](Request& req) { return remove(req, false); });
  api.del("/workspace/workspaces/template/{id}", Guard::Access, [this](Request& req) { return remove(req, true); });
  api.post("/workspace/workspaces/{id}/to-template", Guard::Access, [this](Request& req) { return toTemplate(req); });
  api.put("/workspace/workspaces/{id}/rename", Guard::Access, [this](Request& req) { return rename(req); });
  api.put("/workspace/workspaces/template/{id}/meta", Guard::Access, [this](Request& req) { return meta(req); });
  api.post("/workspace/workspaces/template/{id}/thumbnail", Guard::Access,
           [this](Request& req) { return uploadThumbnail(req); });
  // Guard::None applies here, so serveThumbnail must not count on req.principal as the other
  // handlers do.
  control.get("/media/thumbnail/{file}", Guard::None, [this](Request& req) { return serveThumbnail(req); });
}

Response WorkspacesArea::list(Request& req) {
  Json out = Json::array();
  // Two passes put the user's own workspaces first and the templates after them, each group in the
  // order of records_. Templates go to every caller whatever their viewFlag, which is passed along
  // for the client.
  for (const auto& w : records_)
    if (!w.isTemplate && w.owner == req.principal->username) out.push_back(toJson(w));
  for (const auto& w : records_)
    if (w.isTemplate) out.push_back(toJson(w));
  return ok(out);
}

// Creates when id is missing, null or empty, and otherwise overwrites the user's own workspace.
// Name, widgets and id are checked before a record is added, so a refused request leaves no
// half-made workspace.
Response WorkspacesArea::saveWorkspace(Request& req) {
  if (!req.json.is_object()) return fail(400, "A JSON object {id, name, widgets} is required");
  auto name = readName(req.json);
  if (auto* r = std::get_if<Response>(&name)) return *r;
  if (!req.json.contains("widgets")) return fail(400, "widgets is required");
  auto widgets = readWidgets(req.json["widgets"]);
  if (auto* err = std::get_if<std::string>(&widgets)) return fail(400, *err);
  std::string id;
  if (req.json.contains("id") && !req.json["id"].is_null()) {
    if (!req.json["id"].is_string()) return fail(400, "id must be a text");
    id = req.json["id"].get<std::string>();
  }
  WorkspaceRecord* w = nullptr;
  if (id.empty()) {
    std::size_t owned = 0;
    // Each comparison adds 0 or 1. Only this user's workspaces count, and only on creation, so a
    // user at the limit can still save the existing ones.
    for (const auto& r : records_) owned += !r.isTemplate && r.owner == req.principal->username;
    if (owned >= kMaxOwnWorkspaces) return fail(400, "You already have 200 workspaces; delete one first");
    WorkspaceRecord fresh;
    fresh.id = newId();
    fresh.owner = req.principal->username;
    records_.push_back(std::move(fresh));
    w = &records_.back();
  } else if (templ(id)) {
    return fail(400, "A template is saved through /workspace/workspaces/template");
  } else if (!(w = own(id, req.principal->username))) {
    // Another user's workspace is "not found" too: its existence is not given away.
    return fail(404, "Workspace not found");
  }
  // Two windows may save one workspace: the last save wins.
  w->name = std::get<std::string>(name);
  w->widgets = std::move(std::get<Json>(widgets));
  w->updatedAt = nowText();
  w->revision += 1;
  save();
  return ok(toJson(*w), "Workspace saved");
}

Response WorkspacesArea::saveTemplate(Request& req) {
  if (auto r = refuseUnlessResearcher(req)) return *r;
  if (!req.json.is_object()) return fail(400, "A JSON object {id, name, widgets, description, viewFlag} is required");
  std::string id;
  if (req.json.contains("id") && !req.json["id"].is_null()) {
    if (!req.json["id"].is_string()) return fail(400, "id must be a text");
    id = req.json["id"].get<std::string>();
  }
  // An id that names an ordinary workspace is "not found" here, since templ() matches templates
  // alone.
  WorkspaceRecord* w = id.empty() ? nullptr : templ(id);
  if (!id.empty() && !w) return fail(404, "Template not found");
  auto name = readName(req.json);
  if (auto* r = std::get_if<Response>(&name)) return *r;
  if (!req.json.contains("widgets")) return fail(400, "widgets is required");
  auto widgets = readWidgets(req.json["widgets"]);
  if (auto* err = std::get_if<std::string>(&widgets)) return fail(400, *err);
  auto description = readDescription(req.json);
  if (auto* r = std::get_if<Response>(&description)) return *r;
  auto flag = readFlag(req.json, "viewFlag");
  if (auto* r = std::get_if<Response>(&flag)) return *r;
  // Reached after the last input check, so a bad request neither uses up an id nor adds a record.
  // The pointer is taken after push_back, which may move the records.
  if (!w) {
    std::size_t count = 0;
    for (const auto& r : records_) count += r.isTemplate;
    if (count >= kMaxTemplates) return fail(400, "There are already 200 templates; delete one first");
    WorkspaceRecord fresh;
    fresh.id = newId();
    fresh.isTemplate = true;
    records_.push_back(std::move(fresh));
    w = &records_.back();
  }
  w->name = std::get<std::string>(name);
  w->widgets = std::move(std::get<Json>(widgets));
  w->description = std::get<std::string>(description);
  w->viewFlag = std::get<std::string>(flag);
  w->updatedAt = nowText();
  w->revision += 1;
  save();
  return ok(toJson(*w), "Template saved");
}

Response WorkspacesArea::remove(Request& req, bool isTemplate) {
  const std::string id = req.params["id"];
  if (isTemplate) {
    if (auto r = refuseUnlessResearcher(req)) return *r;
    if (!templ(id)) return fail(404, "Template not found");
  } else if (!own(id, req.principal->username)) {
    return fail(404, "Workspace not found");
  }
  // The checks above only prove the record exists and may be deleted; this loop finds its
  // position. Ids are unique across workspaces and templates, so the first match is the right one.
  for (auto it = records_.begin(); it != records_.end(); ++it) {
    if (it->id != id) continue;
    // Copied because erase destroys the record. dropThumbnail has to come after the erase, or it
    // would find this record still using the picture and keep it.
    const std::string image = it->image;
    records_.erase(it);
    if (!image.empty()) dropThumbnail(image);
    break;
  }
  save();
  return ok(nullptr, isTemplate ? "Template deleted" : "Workspace deleted");
}

// Makes a separate template from the caller's workspace, which stays as it is. Later edits to
// either do not reach the other, and the new template starts without a picture.
Response WorkspacesArea::toTemplate(Request& req) {
  if (auto r = refuseUnlessResearcher(req)) return *r;
  const WorkspaceRecord* source = own(req.params["id"], req.principal->username);
  if (!source) return fail(404, "Workspace not found");
  if (!req.json.is_object()) return fail(400, "A JSON object {name, description, flag} is required");
  auto name = readName(req.json);
  if (auto* r = std::get_if<Response>(&name)) return *r;
  auto description = readDescription(req.json);
  if (auto* r = std::get_if<Response>(&description)) return *r;
  // The audience field is called "flag" here and in meta(), but "viewFlag" in saveTemplate() and
  // in the answers.
  auto flag = readFlag(req.json, "flag");
  if (auto* r = std::get_if<Response>(&flag)) return *r;
  std::size_t count = 0;
  for (const auto& r : records_) count += r.isTemplate;
  if (count >= kMaxTemplates) return fail(400, "There are already 200 templates; delete one first");
  WorkspaceRecord t;
  t.id = newId();
  t.isTemplate = true;
  t.widgets = source->widgets;  // copied before the list grows, which may move the source
  t.name = std::get<std::string>(name);
  t.description = std::get<std::string>(description);
  t.viewFlag = std::get<std::string>(flag);
  t.updatedAt = nowText();
  t.revision += 1;
  records_.push_back(std::move(t));
  save();
  return ok(toJson(records_.back()), "Template created");
}

Response WorkspacesArea::rename(Request& req) {
  const std::string id = req.params["id"];
  WorkspaceRecord* w = own(id, req.principal->username);
  // A template's id gets a hint to the right route instead of a 404; templates are listed to
  // everyone, so this reveals nothing new.
  if (!w) return templ(id) ? fail(400, "A template is renamed through /workspace/workspaces/template/{id}/meta")
                           : fail(404, "Workspace not found");
  auto name = readName(req.json);
  if (auto* r = std::get_if<Response>(&name)) return *r;
  w->name = std::get<std::string>(name);
  w->updatedAt = nowText();
  w->revision += 1;
  save();
  return ok(toJson(*w), "Workspace renamed");
}

// Changes a template's name, description and audience without touching its widgets. It replaces
// the three together: leaving out description or flag empties it.
Response WorkspacesArea::meta(Request& req) {
  if (auto r = refuseUnlessResearcher(req)) return *r;
  WorkspaceRecord* w = templ(req.params["id"]);
  if (!w) return fail(404, "Template not found");
  auto name = readName(req.json);
  if (auto* r = std::get_if<Response>(&name)) return *r;
  auto description = readDescription(req.json);
  if (auto* r = std::get_if<Response>(&description)) return *r;
  auto flag = readFlag(req.json, "flag");
  if (auto* r = std::get_if<Response>(&flag)) return *r;
  w->name = std::get<std::string>(name);
  w->description = std::get<std::string>(description);
  w->viewFlag = std::get<std::string>(flag);
  w->updatedAt = nowText();
  w->revision += 1;
  save();
  return ok(toJson(*w), "Template updated");
}

// Deletes a picture only when no record names it any more. Callers must first erase the record or
// give it another image, otherwise the search finds it and nothing is removed.
void WorkspacesArea::dropThumbnail(const std::string& file) {
  for (const auto& w : records_)
    if (w.image == file) return;
  thumbnails_.erase(file);
  deps_.data.remove(thumbnailFile(file));
}

Response WorkspacesArea::uploadThumbnail(Request& req) {
  if (auto r = refuseUnlessResearcher(req)) return *r;
  WorkspaceRecord* w = templ(req.params["id"]);
  if (!w) return fail(404, "Template not found");
  const std::string type = req.header("content-type");
  // rfind with position 0 tests for a prefix, because the header goes on with the boundary that
  // multipartParts needs.
  if (type.rfind("multipart/form-data", 0) != 0) return fail(400, "A multipart form with the field \"file\" is required");
  const auto parts = multipartParts(type, req.body);
  if (!parts) return fail(400, "A multipart form with the field \"file\" is required");
  const FormPart* file = formField(*parts, "file");
  if (!file || file->bytes.empty()) return fail(400, "The field \"file\" is required");
  if (file->bytes.size() > kMaxThumbnailBytes) return fail(413, "The file is larger than 10 MB");
  const auto kind = sniffImage(file->contentType, file->bytes);
  if (!kind) return fail(415, "The file is not a supported image (PNG, JPEG or WebP)");
  // The counter goes up with each upload, so a new picture gets a new name and a new URL. A failed
  // write below only leaves a gap in the numbers.
  const std::string name = std::to_string(nextThumbnail_++) + "." + extensionOf(*kind);
  if (deps_.data.enabled()) {
    // Written before the record changes, so on failure the template keeps its old picture in
    // memory and on disk.
    if (auto err = deps_.data.write(thumbnailFile(name), file->bytes)) {
      std::fprintf(stderr, "vantrel-sim: %s: %s\n", kArea, err->c_str());
      return fail(500, "The thumbnail could not be stored");
    }
  }
  thumbnails_[name] = Thumbnail{*kind, file->bytes};
  const std::string old = w->image;
  w->image = name;
  w->updatedAt = nowText();
  w->revision += 1;
  // Comes after image has been set to the new name; before that, dropThumbnail would still see the
  // old one in use.
  if (!old.empty()) dropThumbnail(old);
  save();
  return ok(toJson(*w)["image"], "Thumbnail uploaded");
}

// Answers from memory, not from disk. The requested name is only a key into thumbnails_, so it
// never becomes a file path.
Response WorkspacesArea::serveThumbnail(Request& req) {
  const auto it = thumbnails_.find(req.params["file"]);
  if (it == thumbnails_.end()) return fail(404, "Not found");
  Response r;
  r.raw = it->second.bytes;
  r.contentType = it->second.contentType;
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  // Lets a browser store the picture but makes it check again before reuse. Names can come back:
  // seed() sets the counter to 1, so after a reset "1.png" may be another picture.
  r.headers.emplace_back("Cache-Control", "no-cache");
  return r;
}

}  // namespace sim::workspace
