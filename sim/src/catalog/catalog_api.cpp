/*
 * Answers read-only requests about stocks and indices by turning the simulated market's data into
 * JSON. A handler reads a code, board name or paging value from the request, looks it up in the
 * market through deps_, and builds its answer with the shared builders price, company and
 * orderBook. The last two give null for a code without a quote, which byCode and bookOf turn into
 * a 404. Nothing is cached or changed here, so an answer shows the market as it stands at that
 * moment.
 */
#include "catalog/catalog_api.hpp"

#include "catalog/profiles.hpp"

#include <algorithm>
#include <cmath>

namespace sim::catalog {
using market::Listing;
using market::Quote;
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

constexpr std::size_t kMaxSearchResults = 20;
constexpr int kMaxMovers = 50;
// A page size above this falls back to 50 rather than being cut to the limit, while a mover count
// above kMaxMovers is cut down to it. So s=500 gives pages of 50, and count=500 gives up to 50
// movers.
constexpr int kMaxPageSize = 200;

// Works in hundredths and rounds halves away from zero: 2.3456 becomes 234.56, then 235, then
// 2.35.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

std::string lower(std::string s) {
  // The cast to unsigned char matters, because tolower is undefined for the negative values a
  // plain char can hold.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A small whole number from a query, or the fallback when absent or not a number.
int queryInt(const Request& req, const char* name, int fallback) {
  const auto it = req.query.find(name);
  // At most six digits are read, so the largest result is 999999 and the sum below cannot overflow
  // an int. A longer text gives the fallback, not a cut value.
  if (it == req.query.end() || it->second.empty() || it->second.size() > 6) return fallback;
  int v = 0;
  for (char c : it->second) {
    // One character that is no digit drops the whole value: "25" gives 2, then 25, but "-5" and
    // "2x" give the fallback. The result is therefore negative only if the fallback is.
    if (c < '0' || c > '9') return fallback;
    v = v * 10 + (c - '0');
  }
  return v;
}

// A stable pick per code (the logo's colour).
std::size_t pick(const std::string& code, std::size_t salt, std::size_t n) {
  // Mixes the bytes of the code into a running hash; unsigned arithmetic wraps, so long codes are
  // fine. The salt gives one code several separate picks. n must not be zero, and a change to a
  // constant or to n moves the colours of existing logos.
  std::size_t h = 1469598103u + salt;
  for (unsigned char c : code) h = (h ^ c) * 1099511u;
  return h % n;
}

// Maps a board's name in the path to the listing's flag. "index" is not known here, since special
// takes its members from the index itself.
bool onBoard(const Listing& l, const std::string& board) {
  if (board == "uma") return l.uma;
  if (board == "suspended") return l.suspend;
  if (board == "unsuspended") return l.unsuspended;
  if (board == "fca") return l.fca;
  if (board == "fca_out") return l.fcaOut;
  if (board == "notations") return !l.notationCodes.empty();
  if (board == "day_trade") return l.dayTrade;
  if (board == "accel") return l.accel;
  if (board == "dbx") return l.dbx;
  return false;
}

// Has to list the names onBoard tests plus "index". A board added only to onBoard would be
// answered with a 404 by special before its flag was looked at.
bool knownBoard(const std::string& board) {
  static const char* const kBoards[] = {"uma", "suspended", "unsuspended", "fca", "fca_out", "notations",
                                        "day_trade", "accel", "dbx", "index"};
  return std::find(std::begin(kBoards), std::end(kBoards), board) != std::end(kBoards);
}

}  // namespace

std::string normalizeCode(std::string code) {
  for (auto& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return code;
}

void CatalogArea::registerRoutes(server::Router& api, server::Router& control) {
  // Wraps a member function as a handler that holds a bare `this`, so the area must stay alive and
  // in place for as long as the routers can call it.
  auto bind = [this](Response (CatalogArea::*fn)(Request&)) {
    return [this, fn](Request& r) { return (this->*fn)(r); };
  };
  // The fixed paths search and price have the same shape as {code}. Keep them ahead of it, since a
  // router that takes the first match would read "search" as a stock code.
  api.get("/catalog/company/search", Guard::Access, bind(&CatalogArea::search));
  api.get("/catalog/company/price", Guard::Access, bind(&CatalogArea::priceMany));
  api.get("/catalog/company/special/{type}", Guard::Access, bind(&CatalogArea::special));
  api.get("/catalog/company/{code}", Guard::Access, bind(&CatalogArea::byCode));
  api.get("/catalog/company/{code}/price", Guard::Access, bind(&CatalogArea::priceOf));
  api.get("/catalog/company/{code}/order-book", Guard::Access, bind(&CatalogArea::bookOf));
  api.get("/catalog/company/{code}/profile", Guard::Access, bind(&CatalogArea::profile));
  api.get("/catalog/domestic/sector", Guard::Access, [this](Request&) { return indexList(true); });
  api.get("/catalog/domestic/index", Guard::Access, [this](Request&) { return indexList(false); });
  api.get("/catalog/misc/market-status", Guard::Access, [this](Request&) {
    // The states go out as the plain numbers of their enum, so reordering that enum changes what
    // clients receive.
    return ok(Json{{"current", static_cast<int>(deps_.market.status())},
                   {"prev", static_cast<int>(deps_.market.prevStatus())}});
  });
  api.get("/catalog/misc/server-time", Guard::Access, [this](Request&) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deps_.clock.wallNow().time_since_epoch());
    return ok(Json{{"millis", ms.count()}});
  });
  api.get("/trade-book/mover/{type}", Guard::Access, bind(&CatalogArea::movers));
  // The only route here on the control router and the only one without an access guard. company()
  // writes the matching address with /__sim in front, so this path and that text have to change
  // together.
  control.get("/media/logo/{file}", Guard::None, bind(&CatalogArea::logo));
}

// The change is taken from current and prev here, while the percentage comes from the quote and is
// rounded to two decimals only for output.
Json CatalogArea::price(const Quote& q) const {
  return Json{{"code", q.code},         {"current", q.current},
              {"prev", q.prev},         {"open", q.open},
              {"high", q.high},         {"low", q.low},
              {"change", q.current - q.prev}, {"changeP", round2(q.changePercent())},
              {"ara", q.limits.ara},    {"arb", q.limits.arb}};
}

Json CatalogArea::company(const std::string& code) const {
  const Quote* q = deps_.market.quote(code);
  // A null Json rather than an error, so that callers can choose their own answer to an unknown
  // code.
  if (!q) return nullptr;
  const std::string logoUrl = deps_.baseUrl() + "/__sim/media/logo/" + code + ".svg";
  // Indices are handled first because they have no stock details to read. They still carry the
  // same keys as a stock, with empty or false values, so a client can read both alike; a key added
  // below belongs here too.
  if (const auto* idx = deps_.market.indexListing(code)) {
    return Json{{"code", code},         {"name", idx->name}, {"logo", logoUrl},     {"price", price(*q)},
                {"notations", Json::array()}, {"notationCodes", ""}, {"corpAction", false}, {"uma", false},
                {"suspend", false},     {"syariah", false},  {"accel", false},      {"dbx", false},
                {"sector", ""},         {"subSector", ""},   {"fca", false}};
  }
  // Used without a null check: a code that has a quote and is no index must have a listing.
  const Listing* l = deps_.market.listing(code);
  // Spells out the letters in the order the stock holds them. A letter without an entry in the
  // notations table adds no text, though it still shows in notationCodes.
  Json notes = Json::array();
  for (char letter : l->notationCodes)
    for (const auto& n : market::notations())
      if (n.letter == letter) notes.push_back(n.text);
  return Json{{"code", code},
              {"name", l->name},
              {"logo", logoUrl},
              {"price", price(*q)},
              {"notations", notes},
              {"notationCodes", l->notationCodes},
              {"corpAction", l->corpAction},
              {"uma", l->uma},
              {"suspend", l->suspend},
              {"syariah", l->syariah},
              {"accel", l->accel},
              {"dbx", l->dbx},
              {"sector", market::sectorName(l->sector)},
              {"subSector", l->subSector},
              {"fca", l->fca}};
}

Json CatalogArea::orderBook(const std::string& code) const {
  const Quote* q = deps_.market.quote(code);
  if (!q) return nullptr;
  // Stands in when the market keeps no book for the code, so the code below needs no second path.
  // It has to live until the return, because b and t point into it.
  const market::Book empty;
  const market::Book* b = deps_.market.book(code);
  if (!b) b = &empty;  // an index: the summary only
  auto side = [](const std::vector<market::Level>& ls) {
    Json out = Json::array();
    for (const auto& l : ls) out.push_back({{"price", l.price}, {"lot", l.lot}, {"freq", l.freq}});
    return out;
  };
  const auto& t = b->theo;
  return Json{{"bids", side(b->bids)},
              {"offers", side(b->offers)},
              {"totalBidLot", b->totalLot(true)},
              {"totalBidFreq", b->totalFreq(true)},
              {"totalOfferLot", b->totalLot(false)},
              {"totalOfferFreq", b->totalFreq(false)},
              {"theo",
               {{"price", t.price},
                {"volume", t.volume},
                {"bbPrice", t.bbPrice},
                {"bbVolume", t.bbVolume},
                {"boPrice", t.boPrice},
                {"boVolume", t.boVolume}}},
              {"summary",
               {{"open", q->open},
                {"high", q->high},
                {"low", q->low},
                {"prev", q->prev},
                {"vol", q->vol},
                {"val", std::round(q->val)},
                {"avg", round2(q->avg())}}}};
}

Response CatalogArea::search(Request& req) {
  const auto it = req.query.find("q");
  // A missing q and an empty one both end in an empty list; without that check an empty text would
  // match every code.
  const std::string q = it == req.query.end() ? "" : lower(it->second);
  Json out = Json::array();
  if (q.empty()) return ok(out);
  // Codes that start with the text first, then names that contain it.
  std::vector<std::string> hits;
  // rfind from position 0 can only match at the start, which makes it a prefix test: "bb" finds
  // "BBCA" but not "ABBA".
  for (const auto& code : deps_.market.stockCodes())
    if (lower(code).rfind(q, 0) == 0) hits.push_back(code);
  for (const auto& l : market::listings())
    if (lower(l.name).find(q) != std::string::npos && std::find(hits.begin(), hits.end(), l.code) == hits.end())
      hits.push_back(l.code);
  for (const auto& code : hits) {
    // The limit is applied after both passes, so matches by name never push out a match by code.
    // The find in the second pass keeps a stock that matches both ways from appearing twice.
    if (out.size() >= kMaxSearchResults) break;
    out.push_back(company(code));
  }
  return ok(out);
}

Response CatalogArea::byCode(Request& req) {
  auto c = company(normalizeCode(req.params["code"]));
  return c.is_null() ? fail(404, "Company not found") : ok(c);
}

Response CatalogArea::priceOf(Request& req) {
  // The cash board ("TN") trades at the regular board's prices in the sandbox.
  const Quote* q = deps_.market.quote(normalizeCode(req.params["code"]));
  return q ? ok(price(*q)) : fail(404, "Company not found");
}

Response CatalogArea::priceMany(Request& req) {
  const auto it = req.query.find("codes");
  // An object keyed by code: unknown codes are simply left out, and a repeated code fills the same
  // key again.
  Json out = Json::object();
  if (it == req.query.end()) return ok(out);
  std::size_t start = 0;
  const std::string& list = it->second;
  // The test is <= because a trailing comma leaves start equal to the size, where substr still
  // gives a valid empty text. For "aaaa,,bbbb" the starts are 0, 5 and 6, and the empty middle
  // part is skipped.
  while (start <= list.size()) {
    const auto comma = list.find(',', start);
    const std::string code = normalizeCode(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (const Quote* q = code.empty() ? nullptr : deps_.market.quote(code)) out[code] = price(*q);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ok(out);
}

Response CatalogArea::bookOf(Request& req) {
  auto b = orderBook(normalizeCode(req.params["code"]));
  return b.is_null() ? fail(404, "Company not found") : ok(b);
}

Response CatalogArea::profile(Request& req) {
  // Goes by the listing, not the quote, so a code without a listing gets a 404 here even if it has
  // a price.
  const Listing* l = deps_.market.listing(normalizeCode(req.params["code"]));
  if (!l) return fail(404, "Company not found");
  return ok(companyProfile(*l));
}

Response CatalogArea::special(Request& req) {
  const std::string board = req.params["type"];
  if (!knownBoard(board)) return fail(404, "Unknown board");
  std::vector<std::string> codes;
  if (board == "index") {
    const auto it = req.query.find("index");
    // The index board needs a second parameter to say which index. A missing and an unknown one
    // both give a 400, as the board itself does exist.
    const auto* idx = it == req.query.end() ? nullptr : deps_.market.indexListing(normalizeCode(it->second));
    if (!idx) return fail(400, "index must be a sector or index code");
    codes = idx->members;
  } else {
    for (const auto& l : market::listings())
      if (onBoard(l, board)) codes.push_back(l.code);
  }
  int size = queryInt(req, "s", 50);
  if (size <= 0 || size > kMaxPageSize) size = 50;
  const int page = queryInt(req, "p", 0);
  // The day-trade board comes as one page.
  if (board == "day_trade") size = static_cast<int>(std::max<std::size_t>(codes.size(), 1));
  Json out = Json::array();
  // Pages count from 0: with s=50, p=2 covers positions 100 to 149. A page past the end gives an
  // empty list, not an error.
  const std::size_t from = static_cast<std::size_t>(page) * static_cast<std::size_t>(size);
  for (std::size_t i = from; i < codes.size() && i < from + static_cast<std::size_t>(size); ++i) {
    Json c = company(codes[i]);
    // The flag is always false on the index board; the && also spares the listing lookup there.
    c["specialBoardToday"] = board != "index" && deps_.market.listing(codes[i])->boardToday;
    out.push_back(std::move(c));
  }
  return ok(out);
}

Response CatalogArea::movers(Request& req) {
  const std::string type = req.params["type"];
  using Key = std::function<double(const Quote&)>;
  // Each type only sets a key, and the larger key ranks higher. Losers negate the ratio to fit: a
  // change of -50 on a prev of 1000 gives 0.05. The prev > 0 test avoids a division by zero.
  Key key;
  if (type == "top-gainers") {
    key = [](const Quote& q) { return q.prev > 0 ? q.change() / static_cast<double>(q.prev) : 0; };
  } else if (type == "top-losers") {
    key = [](const Quote& q) { return q.prev > 0 ? -q.change() / static_cast<double>(q.prev) : 0; };
  } else if (type == "top-value") {
    key = [](const Quote& q) { return q.val; };
  } else if (type == "top-volume") {
    key = [](const Quote& q) { return static_cast<double>(q.vol); };
  } else if (type == "top-freq") {
    key = [](const Quote& q) { return static_cast<double>(q.freq); };
  } else {
    return fail(404, "Unknown mover type");
  }
  int count = queryInt(req, "count", 10);
  // Only a zero can get here, since a signed number has already become the fallback.
  if (count <= 0) count = 10;
  count = std::min(count, kMaxMovers);
  std::vector<const Quote*> qs;
  // As a market gives before its open: a stock that has not traded today is no mover, so before the first
  // trade of the day every list is empty.
  for (const auto& code : deps_.market.stockCodes()) {
    if (deps_.market.listing(code)->suspend) continue;
    const Quote* q = deps_.market.quote(code);
    if (q->freq > 0) qs.push_back(q);
  }
  // The stable sort keeps stocks with equal keys in stockCodes order, so repeated calls do not
  // shuffle ties.
  std::stable_sort(qs.begin(), qs.end(), [&](const Quote* a, const Quote* b) { return key(*a) > key(*b); });
  Json out = Json::array();
  for (const Quote* q : qs) {
    if (static_cast<int>(out.size()) >= count) break;
    // Worked out again with its true sign, as the key of top-losers is negated and the keys of
    // value, volume and frequency are no percentages.
    const double signedP = q->prev > 0 ? q->change() / static_cast<double>(q->prev) * 100 : 0;
    out.push_back({{"detail", company(q->code)},
                   {"val", std::round(q->val)},
                   {"vol", q->vol},
                   {"freq", q->freq},
                   {"curr", q->current},
                   {"change", q->current - q->prev},
                   {"changeP", round2(signedP)}});
  }
  return ok(out);
}

Response CatalogArea::indexList(bool sectors) {
  Json out = Json::array();
  for (const auto& idx : market::indices()) {
    // Sectors and other indices share one table, and the flag tells them apart. Every entry needs
    // a quote, because the pointer is used unchecked below.
    if (idx.sector != sectors) continue;
    out.push_back({{"code", idx.code}, {"name", idx.name}, {"price", price(*deps_.market.quote(idx.code))}});
  }
  return ok(out);
}

Response CatalogArea::logo(Request& req) {
  std::string file = req.params["file"];
  const std::string suffix = ".svg";
  // The length is compared first, so the subtraction cannot wrap below zero. A bare ".svg" is
  // refused as well, since it holds no code.
  if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
    return fail(404, "Not Found");
  const std::string code = normalizeCode(file.substr(0, file.size() - suffix.size()));
  if (!deps_.market.quote(code)) return fail(404, "Not Found");
  // The table's length is the n given to pick, so adding or removing a colour recolours existing
  // logos.
  static const char* const kColours[] = {"#1E6091", "#168AAD", "#34A0A4", "#52B69A", "#D62828",
                                         "#F77F00", "#6A4C93", "#2B9348", "#8338EC", "#3A86FF"};
  Response r;
  r.contentType = "image/svg+xml";
  // The code is one of ours (checked above), so it is safe inside the markup.
  r.raw = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\" width=\"64\" height=\"64\">") +
          "<circle cx=\"32\" cy=\"32\" r=\"32\" fill=\"" + kColours[pick(code, 1, std::size(kColours))] + "\"/>" +
          "<text x=\"32\" y=\"38\" font-family=\"sans-serif\" font-size=\"16\" font-weight=\"700\" "
          "text-anchor=\"middle\" fill=\"#fff\">" + code.substr(0, 4) + "</text></svg>";
  return r;
}

}  // namespace sim::catalog
