/*
 * Keeps each user's named stock lists and a sort order for the Portfolio list, whose stocks come
 * from heldCodes at each request. The constructor loads the kept file or falls back to the seed
 * lists; every change then alters memory and rewrites the whole file. Records hold codes in the
 * user's own order. withItems sorts a temporary copy and adds company data while answering, so
 * sorting never alters what is kept. own() matches id and owner together, so another user's list
 * answers 404.
 */
#include "workspace/watchlist_api.hpp"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "workspace/fields.hpp"

namespace sim::workspace {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

constexpr const char* kFile = "watchlists.json";
constexpr const char* kArea = "watchlists";

bool knownSort(const std::string& s) {
  // The empty sort is valid and leaves the stocks in their stored order.
  return s.empty() || s == "alphabet_asc" || s == "alphabet_desc" || s == "change_asc" || s == "change_desc";
}

std::variant<std::string, Response> readSort(const Json& body) {
  // A missing or null sortBy reads as no sort, so an update that leaves it out clears the earlier
  // choice.
  if (!body.contains("sortBy") || body["sortBy"].is_null()) return std::string();
  if (!body["sortBy"].is_string() || !knownSort(body["sortBy"].get<std::string>()))
    return fail(400, "sortBy must be empty or alphabet_asc, alphabet_desc, change_asc, change_desc");
  return body["sortBy"].get<std::string>();
}

struct Seed {
  const char* username;
  const char* name;
  std::vector<std::string> codes;
};
// Ids are given in this order from 1, so after a seed the first list is "1" and the last is "7".
// Inserting an entry shifts the ids behind it.
const Seed kSeeds[] = {
    {"budi", "Favorit", {"BKNU", "ARSA", "CIPT", "TMBR"}},
    {"budi", "Perbankan", {"BNDA", "BRTA", "BNKS", "BKNU"}},
    {"siti", "Syariah Pilihan", {"ARSA", "CIPT", "KSMA", "BHRI", "JLRA"}},
    {"agus", "Momentum", {"AMTR", "KRNG", "SRKT", "PTRK"}},
    {"agus", "Tambang", {"KPLA", "AMTR", "TMBR"}},
    {"dewi", "Pantauan", {"SMTA", "MNRA", "UNGR"}},
    {"rina", "Riset Sektor", {"HSTA", "LMBA", "PRWA", "VRNA", "SDRA"}},
};

}  // namespace

WatchlistArea::WatchlistArea(Deps deps) : deps_(std::move(deps)) {
  // Seed lists made here stay in memory until the first change or reset() saves them.
  if (!load()) seed();
}

void WatchlistArea::seed() {
  // Everything is cleared and the counter restarted first, so a second seed yields the same ids
  // instead of adding copies.
  lists_.clear();
  portfolioSort_.clear();
  nextId_ = 1;
  for (const auto& s : kSeeds)
    lists_.push_back(WatchlistRecord{std::to_string(nextId_++), s.username, s.name, "", s.codes});
}

void WatchlistArea::reset() {
  seed();
  save();
}

bool WatchlistArea::load() {
  const auto j = deps_.data.loadJson(kFile, kArea);
  if (!j) return false;
  auto bad = [this](const std::string& why) {
    deps_.data.setAside(kFile, kArea, why);
    return false;
  };
  if (!j->contains("lists") || !(*j)["lists"].is_array()) return bad("no list of watchlists");
  if (!j->contains("nextId") || !(*j)["nextId"].is_number_unsigned()) return bad("no nextId");
  // Lists and sorts are built in locals and moved into the members at the end, so a file rejected
  // halfway leaves no partial state.
  std::vector<WatchlistRecord> lists;
  std::set<std::string> ids;
  for (const Json& r : (*j)["lists"]) {
    if (!r.is_object()) return bad("a watchlist is not an object");
    for (const char* f : {"id", "owner", "name", "sortBy"})
      if (!r.contains(f) || !r[f].is_string()) return bad(std::string("a watchlist has no ") + f);
    if (!r.contains("items") || !r["items"].is_array()) return bad("a watchlist has no items");
    WatchlistRecord w{r["id"], r["owner"], r["name"], r["sortBy"], {}};
    // kPortfolioId is reserved for the computed list, so a record that carries it is refused along
    // with empty and repeated ids.
    if (w.id.empty() || w.id == kPortfolioId || !ids.insert(w.id).second) return bad("a watchlist id is empty or repeated");
    if (!knownSort(w.sortBy)) return bad("watchlist " + w.id + " has an unknown sortBy");
    for (const Json& c : r["items"]) {
      if (!c.is_string()) return bad("watchlist " + w.id + " holds an item that is no code");
      // A code the market no longer lists is left out, not a reason to drop the file.
      if (deps_.market.listing(c.get<std::string>())) w.items.push_back(c);
    }
    lists.push_back(std::move(w));
  }
  std::map<std::string, std::string> sorts;
  // This part is optional: a file without it loads with no portfolio sorts.
  if (j->contains("portfolioSort")) {
    if (!(*j)["portfolioSort"].is_object()) return bad("portfolioSort is not an object");
    for (const auto& [user, sort] : (*j)["portfolioSort"].items()) {
      if (!sort.is_string() || !knownSort(sort.get<std::string>())) return bad("portfolioSort holds an unknown sort");
      sorts[user] = sort.get<std::string>();
    }
  }
  lists_ = std::move(lists);
  portfolioSort_ = std::move(sorts);
  nextId_ = (*j)["nextId"].get<unsigned long long>();
  // A counter behind the records is lifted past them: nextId 3 with a record "7" gives 8. Ids that
  // are not plain numbers do not affect it.
  nextId_ = freshCounter(lists_, nextId_);
  return true;
}

// Writes all users' lists at once. The keys must match those load() checks, or the file is set
// aside at the next start.
void WatchlistArea::save() const {
  if (!deps_.data.enabled()) return;
  Json lists = Json::array();
  for (const auto& w : lists_)
    lists.push_back(Json{{"id", w.id}, {"owner", w.owner}, {"name", w.name}, {"sortBy", w.sortBy}, {"items", w.items}});
  deps_.data.saveJson(kFile, Json{{"version", 1}, {"nextId", nextId_}, {"lists", lists}, {"portfolioSort", portfolioSort_}},
                      kArea);
}

// The pointer refers into lists_ and must not be used after a list is added or removed.
WatchlistRecord* WatchlistArea::own(const std::string& id, const std::string& username) {
  for (auto& w : lists_)
    if (w.id == id && w.owner == username) return &w;
  return nullptr;
}

Json WatchlistArea::summary(const std::string& id, const std::string& name, const std::string& sortBy, long long userId,
                            bool portfolio) const {
  // The three flags share one value: true for the Portfolio list, false for a user's own lists.
  return Json{{"id", id},          {"name", name},           {"sortBy", sortBy}, {"userId", userId},
              {"freeze", portfolio}, {"itemFreeze", portfolio}, {"porto", portfolio}};
}

Json WatchlistArea::withItems(const std::string& id, const std::string& name, const std::string& sortBy, long long userId,
                              bool portfolio, const std::vector<std::string>& codes) const {
  struct Item {
    std::string code;
    double change;
  };
  std::vector<Item> items;
  for (const auto& code : codes) {
    const market::Quote* q = deps_.market.quote(code);
    // A code without a quote is left out of this answer only; the record keeps it, so it shows
    // again once a quote exists.
    if (!q) continue;
    // The change is a fraction of the previous price: from 1000 to 1050 gives 0.05. A previous
    // price of 0 counts as no change, which avoids a division by zero.
    items.push_back(Item{code, q->prev ? static_cast<double>(q->current - q->prev) / static_cast<double>(q->prev) : 0.0});
  }
  // The length test keeps size() - 5 from wrapping around on a short or empty sort. "change_desc"
  // ends in "_desc" and sorts downwards.
  const bool desc = sortBy.size() > 5 && sortBy.compare(sortBy.size() - 5, 5, "_desc") == 0;
  if (sortBy.rfind("alphabet", 0) == 0) {
    std::stable_sort(items.begin(), items.end(),
                     [desc](const Item& a, const Item& b) { return desc ? a.code > b.code : a.code < b.code; });
  } else if (sortBy.rfind("change", 0) == 0) {
    // A stable sort leaves stocks with equal change in the order they came in, so the answer does
    // not vary between calls.
    std::stable_sort(items.begin(), items.end(),
                     [desc](const Item& a, const Item& b) { return desc ? a.change > b.change : a.change < b.change; });
  }
  Json out = summary(id, name, sortBy, userId, portfolio);
  Json list = Json::array();
  // Company data is fetched after sorting, in the final order.
  for (const auto& i : items) list.push_back(deps_.catalog.company(i.code));
  out["items"] = std::move(list);
  return out;
}

Json WatchlistArea::toJson(const WatchlistRecord& w) const {
  return withItems(w.id, w.name, w.sortBy, deps_.userNumber(w.owner), false, w.items);
}

Json WatchlistArea::portfolioJson(const std::string& username) const {
  // Looked up with find, so reading adds no entry; a user without a stored choice gets the order
  // heldCodes returns.
  const auto it = portfolioSort_.find(username);
  return withItems(kPortfolioId, "Portfolio", it == portfolioSort_.end() ? "" : it->second, 0, true,
                   deps_.heldCodes(username));
}

void WatchlistArea::registerRoutes(server::Router& api, server::Router&) {
  api.get("/workspace/watchlist", Guard::Access, [this](Request& req) { return list(req); });
  api.post("/workspace/watchlist", Guard::Access, [this](Request& req) { return create(req); });
  // The held stocks belong to the trading account: only its token opens them.
  api.get("/workspace/watchlist/portfolio", Guard::Trading,
          [this](Request& req) { return ok(portfolioJson(req.principal->username)); });
  api.put("/workspace/watchlist/portfolio", Guard::Trading, [this](Request& req) { return updatePortfolio(req); });
  api.get("/workspace/watchlist/{id}", Guard::Access, [this](Request& req) { return get(req); });
  api.put("/workspace/watchlist/{id}", Guard::Access, [this](Request& req) { return update(req); });
  api.put("/workspace/watchlist/{id}/rename", Guard::Access, [this](Request& req) { return rename(req); });
  api.del("/workspace/watchlist/{id}", Guard::Access, [this](Request& req) { return remove(req); });
}

Response WatchlistArea::list(Request& req) {
  Json out = Json::array();
  // Summaries carry no items, so listing needs no quotes or company data; a single list is read
  // through get().
  for (const auto& w : lists_)
    if (w.owner == req.principal->username)
      out.push_back(summary(w.id, w.name, w.sortBy, deps_.userNumber(w.owner), false));
  return ok(out);
}

namespace {

// The codes of a body's `items`: upper case, each once, each a listed stock; or the 400 answer.
std::variant<std::vector<std::string>, Response> readItems(const Json& body, const market::Market& market,
                                                          std::size_t max) {
  // Missing or null items mean an empty list. update() insists on the key itself, but a null there
  // still empties the list.
  if (!body.contains("items") || body["items"].is_null()) return std::vector<std::string>{};
  if (!body["items"].is_array()) return fail(400, "items must be a list of stock codes");
  std::vector<std::string> codes;
  std::set<std::string> seen;
  for (const Json& c : body["items"]) {
    if (!c.is_string()) return fail(400, "items must be a list of stock codes");
    // Normalised before the lookup and the duplicate check, so "bknu" and "BKNU" count as one
    // code, kept at its first position.
    const std::string code = catalog::normalizeCode(c.get<std::string>());
    // The echoed code is cut to 20 bytes, so a long input does not swell the answer.
    if (!market.listing(code)) return fail(400, "Unknown stock code: " + c.get<std::string>().substr(0, 20));
    if (seen.insert(code).second) codes.push_back(code);
  }
  // Checked after repeats are dropped: max + 1 codes with one repeated still fit.
  if (codes.size() > max) return fail(400, "A watchlist holds at most " + std::to_string(max) + " stocks");
  return codes;
}

}  // namespace

Response WatchlistArea::create(Request& req) {
  if (!req.json.is_object()) return fail(400, "A JSON object {name, items, sortBy} is required");
  auto name = readName(req.json);
  if (auto* r = std::get_if<Response>(&name)) return *r;
  auto items = readItems(req.json, deps_.market, kMaxItems);
  if (auto* r = std::get_if<Response>(&items)) return *r;
  auto sort = readSort(req.json);
  if (auto* r = std::get_if<Response>(&sort)) return *r;
  // Counted per user and only on creation, so a full account can still edit its lists. The message
  // spells out its number, so a change of kMaxLists must be made there too.
  std::size_t owned = 0;
  for (const auto& w : lists_) owned += w.owner == req.principal->username;
  if (owned >= kMaxLists) return fail(400, "You already have 50 watchlists; delete one first");
  // The id is used up only once all checks have passed, so refused requests leave no gaps.
  lists_.push_back(WatchlistRecord{std::to_string(nextId_++), req.principal->username, std::get<std::string>(name),
                                   std::get<std::string>(sort), std::get<std::vector<std::string>>(items)});
  save();
  return ok(toJson(lists_.back()), "Watchlist created");
}

Response WatchlistArea::get(Request& req) {
  const WatchlistRecord* w = own(req.params["id"], req.principal->username);
  if (!w) return fail(404, "Watchlist not found");
  return ok(toJson(*w));
}

Response WatchlistArea::update(Request& req) {
  WatchlistRecord* w = own(req.params["id"], req.principal->username);
  if (!w) return fail(404, "Watchlist not found");
  if (!req.json.is_object()) return fail(400, "A JSON object {items, name, sortBy} is required");
  if (!req.json.contains("items")) return fail(400, "items is required (the whole list, in order)");
  auto items = readItems(req.json, deps_.market, kMaxItems);
  if (auto* r = std::get_if<Response>(&items)) return *r;
  auto sort = readSort(req.json);
  if (auto* r = std::get_if<Response>(&sort)) return *r;
  // Unlike the sort, a missing or null name keeps the present one. Nothing is assigned until all
  // three values are valid, so a refused update leaves the list whole.
  std::string name = w->name;
  if (req.json.contains("name") && !req.json["name"].is_null()) {
    auto n = readName(req.json);
    if (auto* r = std::get_if<Response>(&n)) return *r;
    name = std::get<std::string>(n);
  }
  w->items = std::get<std::vector<std::string>>(items);
  w->sortBy = std::get<std::string>(sort);
  w->name = name;
  save();
  return ok(toJson(*w), "Watchlist updated");
}

Response WatchlistArea::rename(Request& req) {
  // Tested before own(), which would answer 404 for an id that no record holds.
  if (req.params["id"] == kPortfolioId) return fail(400, "The Portfolio list cannot be renamed");
  WatchlistRecord* w = own(req.params["id"], req.principal->username);
  if (!w) return fail(404, "Watchlist not found");
  // readName also refuses a body that is not an object, so no separate check is needed.
  auto name = readName(req.json);
  if (auto* r = std::get_if<Response>(&name)) return *r;
  w->name = std::get<std::string>(name);
  save();
  return ok(toJson(*w), "Watchlist renamed");
}

Response WatchlistArea::remove(Request& req) {
  if (req.params["id"] == kPortfolioId) return fail(400, "The Portfolio list cannot be deleted");
  const std::string id = req.params["id"];
  // Compares id and owner as own() does, but yields the iterator that erase needs.
  const auto it = std::find_if(lists_.begin(), lists_.end(), [&](const WatchlistRecord& w) {
    return w.id == id && w.owner == req.principal->username;
  });
  if (it == lists_.end()) return fail(404, "Watchlist not found");
  // Later records move down one place, which keeps the remaining lists in order.
  lists_.erase(it);
  save();
  return ok(nullptr, "Watchlist deleted");
}

Response WatchlistArea::updatePortfolio(Request& req) {
  // The list follows the positions, so only its order is the user's to choose; the items sent are not kept.
  if (!req.json.is_object()) return fail(400, "A JSON object {items, name, sortBy} is required");
  auto sort = readSort(req.json);
  if (auto* r = std::get_if<Response>(&sort)) return *r;
  // An empty sort is stored as well and gives the same order as having no entry.
  portfolioSort_[req.principal->username] = std::get<std::string>(sort);
  save();
  return ok(portfolioJson(req.principal->username), "Watchlist updated");
}

}  // namespace sim::workspace
