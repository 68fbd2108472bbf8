/*
 * Moves users' cash in and out of their accounts and records requests to exercise rights and
 * warrants. Handlers check the whole request first, then change the state, save and answer.
 * Deposits and withdrawals go onto the portfolio ledger at once and into a list that is saved; at
 * startup that list is replayed onto the ledger. Exercise requests are only recorded and move
 * neither cash nor units. Offers are not saved but seeded at startup and on reset, and a control
 * route can change them in between.
 */
#include "cash/cash_api.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>

namespace sim::cash {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

constexpr const char* kFile = "cash.json";
constexpr const char* kArea = "cash";
constexpr int kJakartaOffsetSeconds = 7 * 3600;
constexpr double kDaySeconds = 24 * 3600;

// Adds the offset and then reads the fields as UTC, so the time zone of the machine plays no part.
// gmtime_r fills the caller's struct instead of a shared one, unlike gmtime.
std::tm jakartaTm(double epochSeconds) {
  const auto t = static_cast<std::time_t>(std::floor(epochSeconds)) + kJakartaOffsetSeconds;
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}

// The longest format used here gives 25 characters. strftime leaves the buffer's contents
// unspecified when the text does not fit, so a longer format needs a larger buffer.
std::string jakarta(double epochSeconds, const char* format) {
  const std::tm tm = jakartaTm(epochSeconds);
  char buf[40];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

// Year first and zero-padded, so comparing two such texts compares the dates; closed() relies on
// this.
std::string dayOf(double epochSeconds) { return jakarta(epochSeconds, "%Y-%m-%d"); }

std::string upper(std::string s) {
  // Passing a negative char to std::toupper is undefined, hence the cast to unsigned char.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A whole number of a JSON body (integral doubles included); nothing otherwise.
std::optional<std::int64_t> whole(const Json& j, const char* name) {
  if (!j.is_object() || !j.contains(name)) return std::nullopt;
  const Json& v = j[name];
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // Accepts 5.0 as 5 and turns down 5.5. Below 1e15 a double still holds every whole number
    // exactly, and the cast cannot overflow.
    if (std::floor(d) == d && std::fabs(d) < 1e15) return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

// "yyyy-MM-dd" with a plausible month and day.
bool isDateText(const std::string& s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  // Checking for digits first means the std::stoi calls below cannot throw.
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  const int month = std::stoi(s.substr(5, 2));
  const int day = std::stoi(s.substr(8, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Matches capitals only, so setExercise converts the code to upper case before asking.
bool isRightOrWarrant(const std::string& code) {
  return code.find("-R") != std::string::npos || code.find("-W") != std::string::npos;
}

// The seeded offers: exercise prices below the underlying's close, periods around today.
struct SeedOffer {
  const char* code;
  std::int64_t redeemPrice;
  int startDays, expireDays;  // from today
};
// Offer ids are handed out in this order starting from 1. A saved request refers to its offer by
// id, so reordering the entries would tie it to another offer after a restart.
const SeedOffer kSeedOffers[] = {
    {"BKNU-R", 800, -5, 9},
    {"ARSA-W", 1100, -30, 60},
};

}  // namespace

// load() replays the saved movements on top of the balances the ledger already holds, so it must
// run once per ledger, with the accounts in place.
CashArea::CashArea(Deps deps) : deps_(std::move(deps)) {
  seedOffers();
  load();
}

double CashArea::wallSeconds() const {
  return std::chrono::duration<double>(deps_.clock.wallNow().time_since_epoch()).count();
}

// Forgets movements and requests but does not take the movements back out of the ledger; the
// accounts' balances have to be reset separately.
void CashArea::reset() {
  movements_.clear();
  orders_.clear();
  // Movements and exercise requests share this counter, so an id is unique across both lists.
  nextId_ = 1;
  seedOffers();
  save();
}

void CashArea::seedOffers() {
  offers_.clear();
  nextOfferId_ = 1;
  // Read once, so all the periods are counted from the same moment.
  const double now = wallSeconds();
  for (const auto& s : kSeedOffers) {
    // A code the market does not list is skipped and uses up no offer id.
    if (!deps_.portfolio.market().listing(s.code)) continue;
    offers_[s.code] = makeOffer(s.code, s.redeemPrice, dayOf(now + s.startDays * kDaySeconds),
                                dayOf(now + s.expireDays * kDaySeconds));
  }
}

CashArea::Offer CashArea::makeOffer(const std::string& code, std::int64_t price, std::string start, std::string expire) {
  Json company = deps_.portfolio.catalog().company(code);
  // A code the catalog does not know still gets an object of the same shape, with the code as its
  // name and zero prices.
  if (company.is_null()) {
    company = Json{{"code", code},
                   {"name", code},
                   {"logo", ""},
                   {"price", {{"code", code}, {"current", 0}, {"change", 0}, {"changeP", 0}}}};
  }
  return Offer{nextOfferId_++, code, price, std::move(start), std::move(expire), std::move(company)};
}

// A deposit adds its amount; a withdrawal takes the amount and the fee. Both balances move by the
// same sum, which keeps their difference as it was. For an unknown user nothing changes and the
// result is false.
bool CashArea::apply(const Movement& m, bool announce) {
  portfolio::Account* a = deps_.portfolio.ledger().account(m.username);
  if (!a) return false;
  const double delta = m.deposit ? static_cast<double>(m.amount) : -static_cast<double>(m.amount + m.fee);
  a->cash += delta;
  a->rdnCash += delta;
  // Left out during load(), where old movements are replayed and are no news to the user.
  if (announce) deps_.portfolio.balanceChanged(m.username);
  return true;
}

// The status is worked out from the clock on each call and stored nowhere. A withdrawal has left
// the balances from the start, even while it reads "PROC".
Json CashArea::movementJson(const Movement& m) const {
  const bool done = m.deposit || wallSeconds() >= m.at + kProcessingSeconds;
  // A finished withdrawal shows the moment its processing ended, not the moment it was requested.
  const double updated = m.deposit || !done ? m.at : m.at + kProcessingSeconds;
  Json j{{"id", m.id},
         {"deposit", m.deposit},
         {"amount", m.amount},
         {"status", done ? "DONE" : "PROC"},
         {"updatedAt", jakarta(updated, "%Y-%m-%dT%H:%M:%S+07:00")}};
  if (!m.note.empty()) j["note"] = m.note;
  return j;
}

// Walks the list backwards for newest first. Without a type, both kinds are returned.
Response CashArea::history(Request& req) {
  const std::string type = req.query.count("type") ? req.query["type"] : "";
  if (!type.empty() && type != "deposit" && type != "withdraw") return fail(400, "type must be deposit or withdraw");
  Json list = Json::array();
  for (auto it = movements_.rbegin(); it != movements_.rend(); ++it) {
    if (it->username != req.principal->username) continue;
    if ((type == "deposit" && !it->deposit) || (type == "withdraw" && it->deposit)) continue;
    list.push_back(movementJson(*it));
  }
  return ok(list);
}

Response CashArea::withdraw(Request& req) {
  const std::string& username = req.principal->username;
  portfolio::Account* a = deps_.portfolio.ledger().account(username);
  const identity::Account* who = deps_.accounts.find(username);
  if (!a || !who) return fail(400, "No trading account");
  const auto amount = whole(req.json, "amount");
  if (!amount) return fail(400, "amount must be a whole number of rupiah");
  if (*amount < kMinWithdrawal) return fail(400, "Minimal penarikan dana adalah sebesar Rp10.000.");
  // What may leave the RDN: its cash less what open buys and unsettled trades still need, less the fee.
  const double free = std::min(a->rdnCash, a->cash - deps_.portfolio.ledger().open(*a));
  // The amount and the fee must both fit. The small margin absorbs rounding in balances held as
  // doubles.
  if (static_cast<double>(*amount + identity::kTransferFee) > free + 1e-6)
    return fail(400, "Insufficient withdrawable cash");
  const auto& bank = who->profile.personal;
  // The note copies the bank name and account number as they are now, so later changes to the
  // profile leave the history alone.
  Movement m{nextId_++, username, false, *amount, identity::kTransferFee,
             "Transfer ke " + bank.name + " " + bank.acctNum, wallSeconds()};
  // Applied before the move below, which leaves the movement's texts unspecified. The account was
  // found above, so the result needs no check.
  apply(m, true);
  movements_.push_back(std::move(m));
  save();
  return ok(nullptr, "Withdrawal request received");
}

// The user comes from the body, as this control route has no signed-in principal.
Response CashArea::deposit(Request& req) {
  const std::string username = req.text("username").value_or("");
  if (!deps_.portfolio.ledger().account(username)) return fail(404, "Unknown user");
  const auto amount = whole(req.json, "amount");
  if (!amount || *amount < 1) return fail(400, "amount must be a whole number of at least 1");
  Movement m{nextId_++, username, true, *amount, 0, req.text("note").value_or("Setoran ke RDN"), wallSeconds()};
  apply(m, true);
  // Built while the movement is still whole; the next line moves it into the list.
  Json answer = movementJson(m);
  movements_.push_back(std::move(m));
  save();
  return ok(answer, "Deposit credited");
}

// Offers are keyed by code, so an id takes a scan. The pointer leads into offers_ and is meant for
// use before the offers change.
CashArea::Offer* CashArea::offerById(std::int64_t id) {
  for (auto& [code, o] : offers_)
    if (o.id == id) return &o;
  return nullptr;
}

// The pointer leads into orders_, and appending a request can invalidate it.
CashArea::ExerciseOrder* CashArea::orderOf(const std::string& username, std::int64_t offerId) {
  for (auto& o : orders_)
    if (o.username == username && o.offerId == offerId) return &o;
  return nullptr;
}

Json CashArea::offerJson(const Offer& o, const std::string& username) const {
  Json j{{"id", o.id},
         {"code", o.code},
         {"redeemPrice", o.redeemPrice},
         {"startDate", o.startDate},
         {"expireDate", o.expireDate},
         {"company", o.company}};
  // The "order" key is present only if this user has a request for this offer.
  for (const auto& r : orders_)
    if (r.username == username && r.offerId == o.id)
      j["order"] = Json{{"id", r.id}, {"orderQty", r.qty}, {"redeemPrice", r.price}};
  return j;
}

// Shows an offer outside its period too; the dates are enforced only when a request is created or
// amended.
Response CashArea::exercise(Request& req) {
  const std::string code = upper(req.query["code"]);
  if (code.empty()) return fail(400, "code is required");
  const auto it = offers_.find(code);
  if (it == offers_.end()) return fail(404, "Exercise not found");
  return ok(offerJson(it->second, req.principal->username));
}

// Adds, replaces or removes one offer in memory. Nothing is written to disk here, since save()
// does not cover offers.
Response CashArea::setExercise(Request& req) {
  const std::string code = upper(req.text("code").value_or(""));
  if (!isRightOrWarrant(code)) return fail(400, "code must be a right (-R) or a warrant (-W)");
  // Removing an offer that does not exist succeeds as well.
  if (req.json.value("remove", false)) {
    offers_.erase(code);
    return ok(nullptr, "Exercise removed");
  }
  const auto price = whole(req.json, "redeemPrice");
  if (!price || *price < 1) return fail(400, "redeemPrice must be a whole number of at least 1");
  const std::string start = req.text("startDate").value_or("");
  const std::string expire = req.text("expireDate").value_or("");
  if (!isDateText(start) || !isDateText(expire)) return fail(400, "startDate and expireDate must read yyyy-MM-dd");
  if (expire < start) return fail(400, "expireDate is before startDate");
  // A replaced offer gets a new id, so requests made under the earlier terms no longer belong to
  // it.
  offers_[code] = makeOffer(code, *price, start, expire);
  return ok(offerJson(offers_[code], ""), "Exercise set");
}

// Returns the reason for refusing, or nothing while the offer is open. The first and last days
// both count as part of the period.
std::optional<std::string> CashArea::closed(const Offer& offer) const {
  const double now = wallSeconds();
  const std::string today = dayOf(now);
  if (today < offer.startDate) return "The exercise period has not started yet";
  if (today > offer.expireDate) return "The exercise period has ended";
  const std::tm tm = jakartaTm(now);
  // Compares minutes since midnight, so 11:30 is 690. The closing minute itself is already too
  // late.
  if (today == offer.expireDate && tm.tm_hour * 60 + tm.tm_min >= kLastDayCloseMinute)
    return "On the last exercise date, requests are accepted only during Session I";
  return std::nullopt;
}

// Shared by creating and amending. Returns the first reason for refusing, or nothing. Units and
// cash are only compared, not set aside.
std::optional<std::string> CashArea::unaffordable(const std::string& username, const std::string& code,
                                                  std::int64_t qty, std::int64_t price,
                                                  std::optional<std::int64_t> total) const {
  if (qty < 1) return "orderQty must be at least 1";
  // For 10 units at 800 the client must send 8000; a missing total is refused like a wrong one.
  if (!total || *total != qty * price) return "orderTotal must be orderQty x the exercise price";
  portfolio::Account* a = deps_.portfolio.ledger().account(username);
  if (!a) return "No trading account";
  const auto held = a->positions.find(code);
  // Counts only the units available, not everything in the position.
  if (held == a->positions.end() || held->second.available < qty) return "Exercise quantity exceeds the units held";
  if (static_cast<double>(*total) > a->rdnCash + 1e-6) return "Insufficient RDN balance";
  return std::nullopt;
}

// Finds the offer by id, then checks account number, period, duplicates, price and finally
// quantity and funds. The first failure answers, and nothing is stored before all checks pass.
Response CashArea::createExercise(Request& req) {
  const std::string& username = req.principal->username;
  const identity::Account* who = deps_.accounts.find(username);
  if (!who) return fail(400, "No trading account");
  const auto codeId = whole(req.json, "codeId");
  Offer* offer = codeId ? offerById(*codeId) : nullptr;
  if (!offer) return fail(404, "Exercise not found");
  if (req.text("accNo").value_or("") != who->profile.accountNumber) return fail(403, "Account number does not match");
  if (auto why = closed(*offer)) return fail(400, *why);
  // One request per user and offer; a different quantity goes through amendExercise.
  if (orderOf(username, offer->id)) return fail(409, "An exercise request for this offer already exists");
  const auto price = whole(req.json, "orderPrice");
  // The price must repeat the offer's own, so a client showing outdated terms is refused.
  if (!price || *price != offer->redeemPrice) return fail(400, "orderPrice must be the exercise price");
  const auto qty = whole(req.json, "orderQty");
  if (!qty) return fail(400, "orderQty must be a whole number");
  if (auto why = unaffordable(username, offer->code, *qty, *price, whole(req.json, "orderTotal"))) return fail(400, *why);
  orders_.push_back(ExerciseOrder{nextId_++, username, offer->id, *qty, *price});
  save();
  const auto& o = orders_.back();
  return ok(Json{{"id", o.id}, {"orderQty", o.qty}, {"redeemPrice", o.price}}, "Exercise request submitted");
}

// Changes only the quantity. The period, holdings and funds are checked again, as they may have
// changed since the request was made.
Response CashArea::amendExercise(Request& req) {
  const std::string& username = req.principal->username;
  std::int64_t id = 0;
  try {
    // std::stoll throws on text that is no number and on one too large; both become a 400.
    id = std::stoll(req.params["id"]);
  } catch (...) {
    return fail(400, "Invalid exercise order id");
  }
  ExerciseOrder* order = nullptr;
  // The user is part of the match, so another user's request gives the same 404 as one that does
  // not exist.
  for (auto& o : orders_)
    if (o.id == id && o.username == username) order = &o;
  if (!order) return fail(404, "Exercise order not found");
  const auto bodyId = whole(req.json, "orderId");
  // The id in the body is optional, but must agree with the path when sent.
  if (bodyId && *bodyId != id) return fail(400, "orderId does not match");
  Offer* offer = offerById(order->offerId);
  if (!offer) return fail(404, "Exercise not found");
  if (auto why = closed(*offer)) return fail(400, *why);
  const auto qty = whole(req.json, "orderQty");
  if (!qty) return fail(400, "orderQty must be a whole number");
  // Uses the price stored with the request.
  if (auto why = unaffordable(username, offer->code, *qty, order->price, whole(req.json, "orderTotal")))
    return fail(400, *why);
  order->qty = *qty;
  save();
  return ok(Json{{"id", order->id}, {"orderQty", order->qty}, {"redeemPrice", order->price}}, "Exercise request amended");
}

// Returns false if there is nothing saved or it cannot be read; the area then starts with empty
// lists.
bool CashArea::load() {
  const auto j = deps_.data.loadJson(kFile, kArea);
  if (!j) return false;
  try {
    // Both lists are read into locals first, so an entry that fails to parse leaves no half-filled
    // members behind.
    std::vector<Movement> movements;
    std::vector<ExerciseOrder> orders;
    for (const auto& m : j->at("movements"))
      movements.push_back(Movement{m.at("id").get<std::int64_t>(), m.at("username").get<std::string>(),
                                   m.at("deposit").get<bool>(), m.at("amount").get<std::int64_t>(),
                                   m.at("fee").get<std::int64_t>(), m.value("note", ""), m.at("at").get<double>()});
    for (const auto& o : j->at("exercises"))
      orders.push_back(ExerciseOrder{o.at("id").get<std::int64_t>(), o.at("username").get<std::string>(),
                                     o.at("offerId").get<std::int64_t>(), o.at("qty").get<std::int64_t>(),
                                     o.at("price").get<std::int64_t>()});
    movements_ = std::move(movements);
    orders_ = std::move(orders);
    nextId_ = std::max<std::int64_t>(1, j->at("nextId").get<std::int64_t>());
  } catch (const std::exception& e) {
    // A file that does not parse is set aside along with the reason, and the members are cleared
    // because the failure may come after they were filled.
    deps_.data.setAside(kFile, kArea, e.what());
    movements_.clear();
    orders_.clear();
    nextId_ = 1;
    return false;
  }
  // Runs only after the whole file has been read, so a broken file never touches the ledger.
  // Movements of unknown users have no effect but stay in the list.
  for (const auto& m : movements_) apply(m, false);
  return true;
}

// Writes both lists in full each time. The keys must match those load() reads, or the next start
// sets the file aside.
void CashArea::save() const {
  if (!deps_.data.enabled()) return;
  Json movements = Json::array();
  for (const auto& m : movements_)
    movements.push_back(Json{{"id", m.id},
                             {"username", m.username},
                             {"deposit", m.deposit},
                             {"amount", m.amount},
                             {"fee", m.fee},
                             {"note", m.note},
                             {"at", m.at}});
  Json orders = Json::array();
  for (const auto& o : orders_)
    orders.push_back(
        Json{{"id", o.id}, {"username", o.username}, {"offerId", o.offerId}, {"qty", o.qty}, {"price", o.price}});
  deps_.data.saveJson(kFile, Json{{"version", 1}, {"nextId", nextId_}, {"movements", movements}, {"exercises", orders}},
                      kArea);
}

void CashArea::registerRoutes(server::Router& api, server::Router& control) {
  // The handlers keep a plain pointer to this object, so it must stay in place for as long as the
  // routers can call them.
  auto bind = [this](Response (CashArea::*fn)(Request&)) {
    return [this, fn](Request& r) { return (this->*fn)(r); };
  };
  // The api handlers read req.principal without checking it and so depend on Guard::Trading; the
  // two control routes have no guard and do not use it.
  api.get("/portfolio/cash/history", Guard::Trading, bind(&CashArea::history));
  api.post("/portfolio/cash/withdrawal", Guard::Trading, bind(&CashArea::withdraw));
  api.get("/portfolio/exercise", Guard::Trading, bind(&CashArea::exercise));
  api.post("/portfolio/exercise", Guard::Trading, bind(&CashArea::createExercise));
  api.put("/portfolio/exercise/{id}", Guard::Trading, bind(&CashArea::amendExercise));
  control.post("/cash/deposit", Guard::None, bind(&CashArea::deposit));
  control.post("/portfolio/exercise", Guard::None, bind(&CashArea::setExercise));
}

}  // namespace sim::cash
