/*
 * Serves a fixed table of corporate actions, as a filtered list and as a calendar agenda. The
 * table stores day offsets instead of dates; dateOf turns them into weekdays counted from today,
 * and the list, the day agenda and the month map all go through it, so they agree on each date.
 * Today is read from the clock for every request, which makes all dates move along with it. kKinds
 * ties each kind to its names on the wire and sets the order of the agenda groups.
 */
#include "corporate/corporate_api.hpp"

#include <array>
#include <set>
#include <vector>

#include "catalog/catalog_api.hpp"
#include "market/daily_history.hpp"

namespace sim::corporate {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;
using std::chrono::days;
using std::chrono::sys_days;

namespace {

// A new kind needs a row in kKinds, a case in timetable and, if it has details besides dates, a
// case in member.
enum class Kind { Dividend, StockSplit, ReverseSplit, RightIssue, Warrant, Bonus, TenderOffer, Pubex, Rups };

struct KindInfo {
  Kind kind;
  const char* label;   // the card title and the agenda group's caption
  const char* wire;    // the `type` query's value
  const char* member;  // the member that holds the details
};

// In display order.
constexpr std::array<KindInfo, 9> kKinds{{
    {Kind::Dividend, "Dividend", "Dividen", "dividend"},
    {Kind::StockSplit, "Stock Split", "Stock Split", "stockSplit"},
    {Kind::ReverseSplit, "Reverse Split", "Reverse Stock", "reverseSplit"},
    {Kind::RightIssue, "Right Issue", "HMETD", "rightIssue"},
    {Kind::Warrant, "Warrant", "WARAN", "warrant"},
    {Kind::Bonus, "Bonus", "Saham Bonus", "bonus"},
    {Kind::TenderOffer, "Tender Offer", "Tender Offer Wajib", "tenderOffer"},
    {Kind::Pubex, "Public Expose", "Public Expose", "pubex"},
    {Kind::Rups, "RUPS", "rups", "rups"},
}};

// Every enumerator has a row in kKinds, so the fallback to the first row only satisfies the return
// type.
const KindInfo& info(Kind k) {
  for (const auto& i : kKinds)
    if (i.kind == k) return i;
  return kKinds[0];
}

// One kind's details of an announced action; `day` is the first date of the kind's timetable, in days from today.
struct Part {
  // The table fills these fields by position, so reordering them or inserting one shifts the
  // values of every entry.
  Kind kind;
  int day;
  double amount = 0;       // dividend per share; right-issue, tender-offer or exercise price
  std::string ratio;       // splits, bonus, rights
  // Shares held afterwards for each share held before: a "1 : 5" split gives 5, a "10 : 1" reverse
  // split 0.1, a "10 : 1" bonus 11 / 10 = 1.1 and a "5 : 2" rights issue 7 / 5 = 1.4.
  double factor = 0;
  std::string venue;       // meetings
  std::int64_t shares = 0; // tender offer
  double sharesP = 0;
};

// Each part is stored in the JSON under its kind's member name, so an action can hold a kind only
// once; a second dividend needs an entry of its own, as NSRA has.
struct Announced {
  std::string code;
  std::vector<Part> parts;  // the first names the action
};

// Only the stocks the catalog flags as having corporate actions hold any. Venues are the issuers' own texts,
// and some carry markup, which must reach the page as the text it is.
const std::vector<Announced>& announced() {
  // Built on the first call and then shared. The order of entries is the order of the list and of
  // the items within an agenda group.
  static const std::vector<Announced> v = {
      {"NSRA", {{Kind::Dividend, 3, 25.5}, {Kind::Rups, -9, 0, "", 0, "Hotel Nusantara Ballroom, Jl. Jend. Sudirman Kav. 10, Jakarta"}}},
      {"NSRA", {{Kind::RightIssue, 8, 350, "5 : 2", 1.4}}},
      {"NSRA", {{Kind::Pubex, -20, 0, "", 0, "Online via Zoom Webinar"}}},
      {"NSRA", {{Kind::Dividend, -95, 12.25}}},
      {"PRWA", {{Kind::StockSplit, 5, 0, "1 : 5", 5}}},
      {"PRWA", {{Kind::Bonus, -6, 0, "10 : 1", 1.1}}},
      {"PRWA", {{Kind::Warrant, 2, 150}}},
      {"PRWA", {{Kind::Rups, 12, 0, "", 0, "<b>Perwira Tower</b> Lt. 3 & Auditorium \"A\", Jakarta Selatan"}}},
      {"SMTA", {{Kind::ReverseSplit, 1, 0, "10 : 1", 0.1}}},
      {"SMTA", {{Kind::TenderOffer, 4, 4300, "", 0, "", 125000000, 12.5}}},
      {"SMTA", {{Kind::Dividend, 0, 87.75}}},
      {"SMTA", {{Kind::Pubex, 15, 0, "", 0, "<img src=x onerror=alert(1)>Semesta Hall, Bandung"}}},
  };
  return v;
}

// Dates that would fall on a weekend move to the Monday after.
sys_days weekday(sys_days d) {
  const std::chrono::weekday wd{d};
  if (wd == std::chrono::Saturday) return d + days{2};
  if (wd == std::chrono::Sunday) return d + days{1};
  return d;
}

// One row of a kind's timetable: it yields a field of the JSON details and an item on the agenda.
struct Dated {
  std::string field;    // the member's field
  const char* agenda;   // the agenda's text for that day (a meeting's is its venue)
  int offset;           // days after the part's first date
};

// Offsets are relative to the part's first date, so every timetable here starts with 0. Meetings
// leave the agenda text empty because agendaOf puts the venue there.
std::vector<Dated> timetable(Kind k) {
  switch (k) {
    case Kind::Dividend:
      return {{"cumDate", "Cum Date", 0}, {"exDate", "Ex Date", 1}, {"recDate", "Recording Date", 2}, {"paymentDate", "Payment Date", 14}};
    case Kind::StockSplit:
    case Kind::ReverseSplit:
      return {{"cumDate", "Cum Date", 0}, {"exDate", "Ex Date", 1}, {"recDate", "Recording Date", 2}};
    case Kind::Bonus:
      return {{"cumDate", "Cum Date", 0}, {"exDate", "Ex Date", 1}, {"recDate", "Recording Date", 2}, {"paymentDate", "Distribution Date", 10}};
    case Kind::RightIssue:
      return {{"cumDate", "Cum Date", 0},          {"exDate", "Ex Date", 1},
              {"recDate", "Recording Date", 2},    {"tradingStart", "Trading Start", 4},
              {"tradingEnd", "Trading End", 10},   {"paymentDate", "Payment Date", 12}};
    case Kind::TenderOffer:
      return {{"offerStart", "Offer Start", 0}, {"offerEnd", "Offer End", 29}, {"paymentDate", "Payment Date", 40}};
    case Kind::Warrant:
      return {{"tradingStart", "Trading Start", 0},
              {"exerciseStart", "Exercise Start", 30},
              {"tradingEnd", "Trading End", 180},
              {"exerciseEnd", "Exercise End", 360}};
    case Kind::Pubex:
    case Kind::Rups:
      return {{"eventDate", "", 0}};
  }
  return {};
}

// The first date falls on a weekday; the steps of the next two weeks count trading days (cum, ex and
// recording dates are consecutive exchange days), longer ones count calendar days.
sys_days dateOf(sys_days today, const Part& p, const Dated& d) {
  // With a cum date on a Thursday, the ex date is Friday and the recording date Monday, since each
  // step skips the weekend.
  sys_days at = weekday(today + days{p.day});
  // An offset of 29 from a Friday lands on a Saturday and moves to Monday, 31 days after the
  // start. An offset of 14 still counts trading days: from a Thursday it reaches a Wednesday 20
  // days later.
  if (d.offset > 14) return weekday(at + days{d.offset});
  for (int i = 0; i < d.offset; ++i) at = weekday(at + days{1});
  return at;
}

Json member(sys_days today, const Part& p) {
  // The date fields come from the timetable and the switch adds what else the kind carries, so a
  // client finds only the fields that belong to that kind.
  Json m = Json::object();
  for (const auto& d : timetable(p.kind)) m[d.field] = market::isoDate(dateOf(today, p, d));
  switch (p.kind) {
    case Kind::Dividend: m["amount"] = p.amount; break;
    case Kind::StockSplit:
    case Kind::ReverseSplit:
    case Kind::Bonus:
      m["ratio"] = p.ratio;
      m["factor"] = p.factor;
      break;
    case Kind::RightIssue:
      m["ratio"] = p.ratio;
      m["factor"] = p.factor;
      m["price"] = p.amount;
      break;
    case Kind::TenderOffer:
      m["price"] = p.amount;
      m["shares"] = p.shares;
      m["sharesP"] = p.sharesP;
      break;
    case Kind::Warrant: m["exercisePrice"] = p.amount; break;
    case Kind::Pubex:
    case Kind::Rups: m["venue"] = p.venue; break;
  }
  return m;
}

// One matching part is enough. The filter "rups" therefore also finds the NSRA action that is
// labelled Dividend, because a meeting is its second part.
bool holds(const Announced& a, const std::string& wire) {
  for (const auto& p : a.parts)
    if (wire == info(p.kind).wire) return true;
  return false;
}

// The comparison is exact, including case: "rups" is known and "RUPS" is not.
bool knownType(const std::string& wire) {
  for (const auto& k : kKinds)
    if (wire == k.wire) return true;
  return false;
}

}  // namespace

std::optional<sys_days> parseIsoDay(const std::string& text) {
  // Fixed length and separators, then digits only, so signs, blanks and short forms such as
  // "2024-1-5" are refused before any number is built.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < lengths[i]; ++j) {
      const char c = text[static_cast<std::size_t>(starts[i] + j)];
      if (c < '0' || c > '9') return std::nullopt;
      parts[i] = parts[i] * 10 + (c - '0');
    }
  }
  const std::chrono::year_month_day ymd{std::chrono::year{parts[0]}, std::chrono::month{static_cast<unsigned>(parts[1])},
                                        std::chrono::day{static_cast<unsigned>(parts[2])}};
  // Rejects well-formed text that names no real day, such as 2023-02-29.
  if (!ymd.ok()) return std::nullopt;
  return sys_days{ymd};
}

Json corporateActions(sys_days today, const std::string& code, const std::string& type) {
  Json out = Json::array();
  for (const auto& a : announced()) {
    // An empty filter lets everything through; when both are given, an action has to pass both.
    if (!code.empty() && a.code != code) continue;
    if (!type.empty() && !holds(a, type)) continue;
    Json action{{"code", a.code}, {"type", info(a.parts.front().kind).label}};
    // All parts are written, not just the one that matched the type filter.
    for (const auto& p : a.parts) action[info(p.kind).member] = member(today, p);
    out.push_back(std::move(action));
  }
  return out;
}

Json agendaOf(sys_days today, sys_days day) {
  Json groups = Json::array();
  // Going through the kinds on the outside produces one group per kind in display order, even
  // where the parts lie in different actions.
  for (const auto& k : kKinds) {
    Json items = Json::array();
    for (const auto& a : announced()) {
      for (const auto& p : a.parts) {
        if (p.kind != k.kind) continue;
        for (const auto& d : timetable(p.kind)) {
          // Both sides are full dates, so a requested day on a weekend matches nothing: dateOf
          // never returns one.
          if (dateOf(today, p, d) != day) continue;
          const bool meeting = p.kind == Kind::Pubex || p.kind == Kind::Rups;
          // Every item carries the three price fields; those that do not apply to its kind are 0.
          items.push_back(Json{{"code", a.code},
                               {"dividend", p.kind == Kind::Dividend ? p.amount : 0.0},
                               {"rightPrice", p.kind == Kind::RightIssue ? p.amount : 0.0},
                               {"warrantPrice", p.kind == Kind::Warrant ? p.amount : 0.0},
                               {"agenda", meeting ? p.venue : std::string(d.agenda)}});
        }
      }
    }
    if (!items.empty()) groups.push_back(Json{{"type", k.label}, {"items", std::move(items)}});
  }
  return groups;
}

Json agendaDaysOfMonth(sys_days today, sys_days anchor) {
  const std::chrono::year_month_day ymd{anchor};
  // The set removes days shared by several items and keeps the rest in date order for the answer.
  std::set<sys_days> marked;
  for (const auto& a : announced())
    for (const auto& p : a.parts)
      for (const auto& d : timetable(p.kind)) {
        const sys_days at = dateOf(today, p, d);
        const std::chrono::year_month_day when{at};
        // The year has to match as well, because a warrant's timetable runs 360 days ahead and can
        // reach the same month of the next year.
        if (when.year() == ymd.year() && when.month() == ymd.month()) marked.insert(at);
      }
  Json out = Json::array();
  for (const auto& d : marked) out.push_back(market::isoDate(d));
  return out;
}

sys_days CorporateArea::today() const { return market::jakartaDay(deps_.clock.wallNow()); }

void CorporateArea::registerRoutes(server::Router& api) {
  api.get("/catalog/corporate_action", Guard::Access, [this](Request& r) { return list(r); });
  api.get("/catalog/corporate_action/agenda/{date}", Guard::Access, [this](Request& r) { return agenda(r); });
  api.get("/catalog/corporate_action/agenda/{date}/map", Guard::Access, [this](Request& r) { return agendaMap(r); });
}

Response CorporateArea::list(Request& req) {
  const auto code = req.query.count("code") ? catalog::normalizeCode(req.query["code"]) : std::string();
  const auto type = req.query.count("type") ? req.query["type"] : std::string();
  // An unknown type is an error, while a code without actions gives an empty list.
  if (!type.empty() && !knownType(type)) return fail(400, "Unknown corporate action type");
  return ok(corporateActions(today(), code, type));
}

Response CorporateArea::agenda(Request& req) {
  const auto day = parseIsoDay(req.params["date"]);
  if (!day) return fail(400, "Invalid date");
  return ok(agendaOf(today(), *day));
}

Response CorporateArea::agendaMap(Request& req) {
  // Any day of the month will do; only its year and month are used.
  const auto day = parseIsoDay(req.params["date"]);
  if (!day) return fail(400, "Invalid date");
  return ok(agendaDaysOfMonth(today(), *day));
}

}  // namespace sim::corporate
