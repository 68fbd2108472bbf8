/*
 * Keeps all users' shortcut sets in one vector and mirrors it to a JSON file. The constructor
 * loads the file; POST and PUT both go through write(), which checks the whole body before it
 * touches the vector and then saves everything. badItem judges requests and the loaded file alike,
 * so a stricter rule there also makes a kept file with such items unusable. Ids are unique across
 * users, and the handlers match the owner too, so another user's id answers 404.
 */
#include "workspace/shortcut_api.hpp"

#include <cmath>
#include <set>
#include <variant>

#include "workspace/fields.hpp"

namespace sim::workspace {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

constexpr const char* kFile = "shortcuts.json";
constexpr const char* kArea = "shortcuts";

bool knownType(const std::string& t) {
  return t == "percent_buy" || t == "percent_sell" || t == "fixed" || t == "delta" || t == "fixed_value";
}

// An item's value: a finite number other than 0, within the range its type allows.
std::optional<std::string> badItem(const std::string& type, double value) {
  if (!knownType(type)) return "type must be percent_buy, percent_sell, fixed, delta or fixed_value";
  // This must come before the range checks: NaN makes each of their comparisons false and would
  // pass them.
  if (!std::isfinite(value) || value == 0) return "value must be a number other than 0";
  if (std::fabs(value) > 1e13) return "value is too large";
  if ((type == "percent_buy" || type == "percent_sell") && (value < 0 || value > 100))
    return "a percentage must be above 0 and at most 100";
  // Only delta may be negative: -5 is valid as delta and refused as fixed.
  if ((type == "fixed" || type == "fixed_value") && value < 0) return "value must be above 0";
  return std::nullopt;
}

Json toJson(const ShortcutRecord& s) {
  Json items = Json::array();
  for (const auto& i : s.items) items.push_back(Json{{"type", i.type}, {"value", i.value}});
  return Json{{"id", s.id}, {"name", s.name}, {"isDefault", false}, {"items", items}};
}

std::variant<std::vector<ShortcutItem>, Response> readItems(const Json& body) {
  if (!body.contains("items") || !body["items"].is_array() || body["items"].empty())
    return fail(400, "items must be a list of at least one {type, value}");
  if (body["items"].size() > ShortcutArea::kMaxItems)
    return fail(400, "A shortcut holds at most " + std::to_string(ShortcutArea::kMaxItems) + " items");
  // Order and repeated items are kept as sent; the first invalid item refuses the whole list.
  std::vector<ShortcutItem> items;
  for (const Json& i : body["items"]) {
    if (!i.is_object() || !i.contains("type") || !i["type"].is_string() || !i.contains("value") || !i["value"].is_number())
      return fail(400, "Each item needs a type and a numeric value");
    ShortcutItem item{i["type"], i["value"].get<double>()};
    if (const auto why = badItem(item.type, item.value)) return fail(400, *why);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

ShortcutArea::ShortcutArea(DataDir data) : data_(std::move(data)) {
  if (!load()) sets_.clear();
}

void ShortcutArea::reset() {
  sets_.clear();
  nextId_ = kFirstId;
  // Saving here empties the kept file too, so the old sets do not return at the next start.
  save();
}

bool ShortcutArea::load() {
  const auto j = data_.loadJson(kFile, kArea);
  if (!j) return false;
  auto bad = [this](const std::string& why) {
    data_.setAside(kFile, kArea, why);
    return false;
  };
  if (!j->contains("sets") || !(*j)["sets"].is_array()) return bad("no list of shortcut sets");
  if (!j->contains("nextId") || !(*j)["nextId"].is_number_unsigned()) return bad("no nextId");
  // Records collect in a local vector and reach sets_ only when all are valid. One bad record
  // rejects the whole file, with no partial load.
  std::vector<ShortcutRecord> sets;
  std::set<std::string> ids;
  for (const Json& r : (*j)["sets"]) {
    if (!r.is_object()) return bad("a shortcut set is not an object");
    for (const char* f : {"id", "owner", "name"})
      if (!r.contains(f) || !r[f].is_string()) return bad(std::string("a shortcut set has no ") + f);
    ShortcutRecord s{r["id"], r["owner"], r["name"], {}};
    // insert().second is false for an id already seen. Ids must be unique because own() stops at
    // its first match.
    if (s.id.empty() || !ids.insert(s.id).second) return bad("a shortcut set id is empty or repeated");
    if (!r.contains("items") || !r["items"].is_array()) return bad("shortcut set " + s.id + " has no items");
    for (const Json& i : r["items"]) {
      if (!i.is_object() || !i.contains("type") || !i["type"].is_string() || !i.contains("value") || !i["value"].is_number())
        return bad("shortcut set " + s.id + " holds an item without type or value");
      ShortcutItem item{i["type"], i["value"].get<double>()};
      if (badItem(item.type, item.value)) return bad("shortcut set " + s.id + " holds an item that is not valid");
      s.items.push_back(std::move(item));
    }
    sets.push_back(std::move(s));
  }
  sets_ = std::move(sets);
  // The highest of three wins: kFirstId, the stored counter and one past the largest numeric id. A
  // stored 103 with a record "120" gives 121; a stored 5 without records gives 101.
  nextId_ = std::max<unsigned long long>(kFirstId, freshCounter(sets_, (*j)["nextId"].get<unsigned long long>()));
  return true;
}

void ShortcutArea::save() const {
  if (!data_.enabled()) return;
  Json sets = Json::array();
  for (const auto& s : sets_) {
    Json j = toJson(s);
    // The file holds the client's form of a set, less this constant flag and plus the owner, which
    // load() requires.
    j.erase("isDefault");
    j["owner"] = s.owner;
    sets.push_back(std::move(j));
  }
  data_.saveJson(kFile, Json{{"version", 1}, {"nextId", nextId_}, {"sets", sets}}, kArea);
}

// The pointer goes stale as soon as sets_ grows or loses a record, so use it before either
// happens.
ShortcutRecord* ShortcutArea::own(const std::string& id, const std::string& username) {
  for (auto& s : sets_)
    if (s.id == id && s.owner == username) return &s;
  return nullptr;
}

Response ShortcutArea::write(Request& req, ShortcutRecord* existing) {
  if (!req.json.is_object()) return fail(400, "Invalid shortcut");
  auto name = readName(req.json);
  if (auto* r = std::get_if<Response>(&name)) return *r;
  auto items = readItems(req.json);
  if (auto* r = std::get_if<Response>(&items)) return *r;
  // A null record means create. The limit is counted per user and only here, so a user with 50
  // sets can still edit them.
  if (!existing) {
    std::size_t mine = 0;
    for (const auto& s : sets_) mine += s.owner == req.principal->username;
    if (mine >= kMaxSets) return fail(400, "At most " + std::to_string(kMaxSets) + " shortcuts");
    sets_.push_back(ShortcutRecord{std::to_string(nextId_++), req.principal->username, {}, {}});
    // Taken after push_back, which may move the records to new memory.
    existing = &sets_.back();
  }
  existing->name = std::get<std::string>(name);
  existing->items = std::get<std::vector<ShortcutItem>>(items);
  save();
  return ok(toJson(*existing), "Shortcut saved");
}

void ShortcutArea::registerRoutes(server::Router& api) {
  api.get("/workspace/shortcut", Guard::Access, [this](Request& req) {
    Json out = Json::array();
    for (const auto& s : sets_)
      if (s.owner == req.principal->username) out.push_back(toJson(s));
    return ok(out);
  });
  api.post("/workspace/shortcut", Guard::Access, [this](Request& req) { return write(req, nullptr); });
  api.put("/workspace/shortcut/{id}", Guard::Access, [this](Request& req) {
    ShortcutRecord* s = own(req.params["id"], req.principal->username);
    return s ? write(req, s) : fail(404, "Shortcut not found");
  });
  api.del("/workspace/shortcut/{id}", Guard::Access, [this](Request& req) {
    const std::string id = req.params["id"];
    const std::string& user = req.principal->username;
    const auto before = sets_.size();
    // Ids are unique, so at most one record goes; an unchanged size means there was no match and
    // nothing needs saving.
    std::erase_if(sets_, [&](const ShortcutRecord& s) { return s.id == id && s.owner == user; });
    if (sets_.size() == before) return fail(404, "Shortcut not found");
    save();
    return ok(nullptr, "Shortcut deleted");
  });
}

}  // namespace sim::workspace
