/*
 * Serves the trading accounts over HTTP and pushes their changes to the trade connection. A
 * handler reads and checks the request's fields, calls the ledger, and turns its result into an
 * answer, with a refusal's text becoming the error message. The ledger reports changes back
 * through a listener that ends in publish, which builds the order, balance or stock frame from the
 * ledger's current state. Frames and JSON answers share the same balance and position builders, so
 * both show the same figures. The control routes change the same ledger to set up accounts,
 * refusals and matches.
 */
#include "portfolio/portfolio_api.hpp"

#include <cctype>
#include <cmath>
#include <ctime>

#include "portfolio/order_queue.hpp"
#include "stream/frames.hpp"

namespace sim::portfolio {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

constexpr int kJakartaOffsetSeconds = 7 * 3600;
constexpr std::size_t kQueuePage = 50;

// Shifts the epoch by seven hours and formats it as if it were UTC, so the result does not depend
// on the host's time zone. The buffer holds 40 bytes including the terminator; a longer format
// needs a larger one.
std::string jakarta(double epochSeconds, const char* format) {
  const auto t = static_cast<std::time_t>(epochSeconds) + kJakartaOffsetSeconds;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

std::string isoTime(double epochSeconds) { return jakarta(epochSeconds, "%Y-%m-%dT%H:%M:%S+07:00"); }

// Free text inside a frame must not cut it: no field or frame separators.
std::string field(std::string s) {
  for (auto& c : s)
    if (c == '|' || c == '$' || c == '\n' || c == '\r') c = ' ';
  return s;
}

std::string upper(std::string s) {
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
    // The bound keeps the value where a double still holds whole numbers exactly and the cast
    // cannot overflow. So 100.0 reads as 100, while 100.5 and 1e15 give nothing.
    if (std::floor(d) == d && std::fabs(d) < 1e15) return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

// Accepts real JSON booleans only: a 1 or the text "true" counts as absent, so the caller either
// refuses the request or falls back to its default.
std::optional<bool> flag(const Json& j, const char* name) {
  if (!j.is_object() || !j.contains(name) || !j[name].is_boolean()) return std::nullopt;
  return j[name].get<bool>();
}

double round2(double v) { return std::round(v * 100.0) / 100.0; }

// Starting figures matched to the demo users by username in reset. A user without a row there gets
// 10,000,000 in cash, the same maxLimit, a multiplier of 1 and one position.
struct Seed {
  const char* username;
  double cash;
  double multiplier;
  int useMaxLimit;
  double maxLimit;
  int positions;
};
const Seed kSeeds[] = {
    {"budi", 100'000'000, 1, 0, 100'000'000, 3},
    {"siti", 50'000'000, 1, 0, 50'000'000, 2},
    {"agus", 500'000'000, 2, 0, 1'000'000'000, 4},
    {"dewi", 250'000'000, 1, 1, 2'000'000'000, 3},
    {"rina", 25'000'000, 1, 0, 25'000'000, 1},
};

// Units of rights and warrants in the seed.
struct RightHolding {
  const char* username;
  const char* code;
  std::int64_t units;
};
const RightHolding kRightHoldings[] = {
    {"agus", "BKNU-R", 1'500},
    {"agus", "ARSA-W", 2'000},
    {"dewi", "ARSA-W", 1'000},
};

}  // namespace

// The fields are positional, so a new one cannot go in the middle without shifting those after it.
// The time travels as epoch milliseconds. `doneField` is passed separately from the order because
// a partial match reports that match's lots, not the order's matched total.
std::string orderFrame(const Order& o, const std::string& action, std::int64_t doneField) {
  const auto ms = static_cast<long long>(std::llround(o.createdAt * 1000));
  return "order$" + action + '|' + o.status + '|' + std::to_string(o.id) + '|' + o.jatsId + '|' +
         std::to_string(o.price) + '|' + std::to_string(o.qty) + '|' + std::to_string(ms) + '|' + field(o.message) +
         '|' + o.expiry + '|' + o.orderType + '|' + std::to_string(doneField) + '|' + o.code + '|' +
         (o.buy ? "BUY" : "SELL") + '|' + o.board + '|' + (o.gtc ? "true" : "false") + '|' + o.reqId +
         // The replaced order's id travels only on orders that replaced one.
         (o.amendedId ? '|' + std::to_string(o.amendedId) : std::string());
}

// Each name in the list must be a numeric key of the object made by balance(), and the order of
// the list is the order on the wire. useMaxLimit is added last as an integer, without a closing
// separator.
std::string balanceFrame(const Json& b) {
  std::string out = "balance$";
  const char* const kFields[] = {"totalCash", "cash", "maxLimit", "open", "rdnCash",
                                 "potensial", "multiplier", "doneBuy", "doneSell"};
  for (const char* f : kFields) out += stream::number(b[f].get<double>()) + '|';
  return out + std::to_string(b["useMaxLimit"].get<int>());
}

// Positions are separated by '|' and the five values of each by ':', in the order code, available,
// total, avgPrice, price. An account without holdings gives just "stock$".
std::string stockFrame(const Json& positions) {
  std::string out = "stock$";
  bool first = true;
  for (const auto& p : positions) {
    if (!first) out += '|';
    first = false;
    out += p["code"].get<std::string>() + ':' + std::to_string(p["available"].get<std::int64_t>()) + ':' +
           std::to_string(p["total"].get<std::int64_t>()) + ':' + stream::number(p["avgPrice"].get<double>()) + ':' +
           std::to_string(p["price"].get<std::int64_t>());
  }
  return out;
}

// The listener captures `this`, so the object must stay at its address for as long as the ledger
// can report changes.
PortfolioArea::PortfolioArea(Deps deps) : deps_(deps), ledger_(deps.clock, deps.market) {
  ledger_.onChange([this](const Change& c) { publish(c); });
  reset();
}

// Builds one account for each demo user and hands the full set to the ledger in one call. The
// result depends only on the user list, the seed tables and the market's listings, so with the
// same listings a reset gives the same holdings.
void PortfolioArea::reset() {
  std::vector<Account> seeded;
  // The spread runs over the stocks only; rights and warrants are handed out below.
  std::vector<std::string> codes;
  for (const auto& c : deps_.market.stockCodes())
    if (const market::Listing* l = deps_.market.listing(c); l && !l->derivative) codes.push_back(c);
  for (const auto& u : identity::demoUsers()) {
    Account a;
    a.username = u.username;
    a.accountNumber = u.accountNumber;
    a.buyFee = u.buyFee;
    a.sellFee = u.sellFee;
    const Seed* seed = nullptr;
    for (const auto& s : kSeeds)
      if (u.username == s.username) seed = &s;
    a.cash = a.rdnCash = seed ? seed->cash : 10'000'000;
    a.multiplier = seed ? seed->multiplier : 1;
    a.useMaxLimit = seed ? seed->useMaxLimit : 0;
    a.maxLimit = seed ? seed->maxLimit : a.cash;
    const int wanted = seed ? seed->positions : 1;
    int held = 0;
    // `seeded.size()` is the number of users already built and shifts the start by 5 for each.
    // With 20 codes the first user tries indexes 3, 10, 17, 4 and the second 8, 15, 2. A skipped
    // code does not count towards `wanted`, and the loop ends after one try per code, so a user
    // may end up with fewer holdings than asked for.
    for (std::size_t i = 0; i < codes.size() && held < wanted; ++i) {
      // Spread the holdings over the list, differently per user; a sharia account holds sharia stocks only.
      const std::string& code = codes[(i * 7 + seeded.size() * 5 + 3) % codes.size()];
      const market::Listing* l = deps_.market.listing(code);
      if (!l || l->suspend || a.positions.count(code) || (u.syariah && !l->syariah)) continue;
      Holding h;
      // The size grows with both the holding and the user: the first user gets 20 and then 40
      // lots, the second 30 and then 60, stored in shares.
      h.total = h.available = static_cast<std::int64_t>((held + 1) * (seeded.size() + 2)) * 10 * market::kLotShares;
      // Buying prices start at 90 percent of the previous close and rise by 7 points per holding:
      // 90, 97, 104, 111. Accounts with three or more holdings thus usually show both gains and
      // losses. tickFloor brings the result to a valid price step.
      h.avgPrice = static_cast<double>(market::tickFloor(l->prevClose * (90 + 7 * held) / 100));
      a.positions[code] = h;
      ++held;
    }
    // These quantities are already units and are not multiplied by the lot size. They come on top
    // of the wanted number of stocks, and a code the market does not list is skipped.
    for (const auto& r : kRightHoldings) {
      const market::Listing* l = deps_.market.listing(r.code);
      if (u.username != r.username || !l) continue;
      Holding h;
      h.total = h.available = r.units;
      h.avgPrice = static_cast<double>(l->prevClose);
      a.positions[r.code] = h;
    }
    seeded.push_back(std::move(a));
  }
  ledger_.reset(seeded);
}

// Lets code outside the ledger push a fresh balance frame. The change carries no amounts, since
// publish reads them from the account; an unknown username sends nothing.
void PortfolioArea::balanceChanged(const std::string& username) {
  publish(Change{Change::Balance, username, "", 0, 0});
}

// Null when the request has no principal, so a caller must test the result before using it.
Account* PortfolioArea::accountOf(const Request& req) {
  return req.principal ? ledger_.account(req.principal->username) : nullptr;
}

// Money is rounded to two decimals only here, on the way out, while the account keeps its full
// precision. balanceFrame reads these keys by name, so renaming or dropping one breaks the frame
// as well as the HTTP answer.
Json PortfolioArea::balance(const Account& a) const {
  return Json{{"totalCash", round2(a.cash)},
              {"cash", round2(a.cash)},
              {"maxLimit", round2(a.maxLimit)},
              {"open", round2(ledger_.open(a))},
              {"rdnCash", round2(a.rdnCash)},
              {"potensial", round2(ledger_.potensial(a))},
              {"multiplier", a.multiplier},
              {"doneBuy", round2(a.doneBuy)},
              {"doneSell", round2(a.doneSell)},
              {"useMaxLimit", a.useMaxLimit}};
}

// Holdings of zero shares are left out. A code without a quote is still listed, with price 0. The
// company details go into the HTTP list only, since the stock frame has no place for them.
Json PortfolioArea::positions(const Account& a, bool withCompany) const {
  Json out = Json::array();
  for (const auto& [code, h] : a.positions) {
    if (h.total <= 0) continue;
    const market::Quote* q = deps_.market.quote(code);
    Json p{{"code", code}, {"available", h.available}, {"total", h.total}, {"avgPrice", round2(h.avgPrice)},
           {"price", q ? q->current : 0}};
    if (withCompany) p["company"] = deps_.catalog.company(code);
    out.push_back(std::move(p));
  }
  return out;
}

Json PortfolioArea::orderJson(const Order& o) const {
  Json j{{"id", o.id},           {"jatsId", o.jatsId},       {"status", o.status},   {"code", o.code},
         {"type", o.buy ? "BUY" : "SELL"},                   {"board", o.board},     {"price", o.price},
         {"qty", o.qty},         {"done", o.done},           {"gtc", o.gtc},         {"expiry", o.expiry},
         {"orderType", o.orderType},                         {"createdAt", isoTime(o.createdAt)},
         {"message", o.message}, {"reqId", o.reqId}};
  if (o.amendedId) j["amendedId"] = o.amendedId;
  return j;
}

// A change names what to send rather than carrying it, so the ledger has to update its state
// before it reports. A username or order id that the ledger does not find is dropped without a
// frame.
void PortfolioArea::publish(const Change& c) {
  Account* a = ledger_.account(c.username);
  if (!a) return;
  switch (c.kind) {
    case Change::OrderChange: {
      const Order* o = ledger_.order(c.username, c.orderId);
      if (!o) break;
      if (c.refusal.empty()) {
        deps_.streams.publishPortfolio(a->accountNumber, "order", orderFrame(*o, c.action, c.doneField));
      } else {
        // The edits go to a copy: the frame needs an empty status and the refusal's reason, while
        // the stored order has to keep its real status and message because it is still in
        // progress.
        Order refused = *o;
        refused.status.clear();
        refused.message = c.refusal;
        deps_.streams.publishPortfolio(a->accountNumber, "order", orderFrame(refused, c.action, c.doneField));
      }
      break;
    }
    case Change::Balance:
      deps_.streams.publishPortfolio(a->accountNumber, "balance", balanceFrame(balance(*a)));
      break;
    case Change::Stock:
      deps_.streams.publishPortfolio(a->accountNumber, "stock", stockFrame(positions(*a, false)));
      break;
  }
}

void PortfolioArea::registerRoutes(server::Router& api, server::Router& control) {
  // Adapts a member function to the router's handler form. The handlers hold `this`, so the area
  // must outlive both routers' use of them.
  auto bind = [this](Response (PortfolioArea::*fn)(Request&)) {
    return [this, fn](Request& r) { return (this->*fn)(r); };
  };
  api.get("/portfolio/order", Guard::Trading, [this](Request& req) {
    Account* a = accountOf(req);
    if (!a) return fail(400, "No trading account");
    Json list = Json::array();
    // Newest first, as the list shows them.
    for (auto it = a->orders.rbegin(); it != a->orders.rend(); ++it) list.push_back(orderJson(*it));
    return ok(list);
  });
  api.post("/portfolio/order", Guard::Trading, bind(&PortfolioArea::createOrder));
  api.put("/portfolio/order/batch", Guard::Trading, bind(&PortfolioArea::batchAmend));
  api.put("/portfolio/order/batch/cancel", Guard::Trading, bind(&PortfolioArea::batchCancel));
  api.put("/portfolio/order/batch/cancel-ids", Guard::Trading, bind(&PortfolioArea::cancelIds));
  api.put("/portfolio/order/{id}", Guard::Trading, bind(&PortfolioArea::amendOrder));
  api.get("/portfolio/order/done", Guard::Trading, bind(&PortfolioArea::done));
  api.post("/portfolio/order/done/export", Guard::Trading, bind(&PortfolioArea::exportDone));
  api.get("/portfolio/stock", Guard::Trading, [this](Request& req) {
    Account* a = accountOf(req);
    return a ? ok(positions(*a, true)) : fail(400, "No trading account");
  });
  api.get("/portfolio/stock/{code}/haircut", Guard::Trading, [this](Request& req) {
    const auto h = ledger_.haircut(upper(req.params["code"]));
    return h ? ok(*h) : fail(404, "Company not found");
  });
  api.get("/catalog/order-queue/{code}", Guard::Access, bind(&PortfolioArea::orderQueue));
  api.get("/catalog/order-queue/{code}/{id}", Guard::Access, bind(&PortfolioArea::orderQueuePosition));
  api.get("/portfolio/balance", Guard::Trading, [this](Request& req) {
    Account* a = accountOf(req);
    return a ? ok(balance(*a)) : fail(400, "No trading account");
  });
  api.get("/portfolio/balance/detail", Guard::Trading, [this](Request& req) {
    Account* a = accountOf(req);
    if (!a) return fail(400, "No trading account");
    // Today's matches settle two exchange days later.
    const double due = a->doneSell * (1 - a->sellFee) - a->doneBuy * (1 + a->buyFee);
    return ok(Json{{"rdnBalance", round2(a->rdnCash - due)}, {"cashT1", 0}, {"cashT2", round2(due)}});
  });

  // Mode "answer" makes the order request itself fail, while "exchange" lets the order be accepted
  // first and then turn BAD, so the client learns of it from a frame. `count` is how many orders
  // are affected.
  control.post("/portfolio/reject", Guard::None, [this](Request& req) {
    const auto message = req.text("message");
    if (!message || message->empty()) return fail(400, "message is required");
    const std::string mode = req.text("mode").value_or("answer");
    if (mode != "answer" && mode != "exchange") return fail(400, "mode must be answer or exchange");
    const int count = req.json.value("count", 1);
    if (count < 1) return fail(400, "count must be at least 1");
    ledger_.forceRejection(*message, mode == "answer", count);
    return ok(nullptr, "The next order is refused");
  });
  control.post("/portfolio/refuse-withdraw", Guard::None, [this](Request& req) {
    const auto message = req.text("message");
    if (!message || message->empty()) return fail(400, "message is required");
    const int count = req.json.value("count", 1);
    if (count < 1) return fail(400, "count must be at least 1");
    ledger_.forceWithdrawRefusal(*message, count);
    return ok(nullptr, "The next withdrawal is refused");
  });
  control.post("/portfolio/account", Guard::None, [this](Request& req) {
    Account* a = ledger_.account(req.text("username").value_or(""));
    if (!a) return fail(404, "Unknown user");
    for (const char* f : {"cash", "rdnCash", "maxLimit", "multiplier"})
      if (req.json.contains(f) && !req.json[f].is_number()) return fail(400, std::string(f) + " must be a number");
    // Setting cash also sets rdnCash, so an explicit rdnCash has to be applied afterwards or it
    // would be overwritten.
    if (req.json.contains("cash")) a->cash = a->rdnCash = req.json["cash"].get<double>();
    if (req.json.contains("rdnCash")) a->rdnCash = req.json["rdnCash"].get<double>();
    if (req.json.contains("maxLimit")) a->maxLimit = req.json["maxLimit"].get<double>();
    if (req.json.contains("multiplier")) a->multiplier = req.json["multiplier"].get<double>();
    if (req.json.contains("useMaxLimit")) a->useMaxLimit = req.json.value("useMaxLimit", 0) ? 1 : 0;
    if (req.json.contains("positions") && req.json["positions"].is_object()) {
      // The codes given are merged into the account: positions that are not named stay as they
      // are, and a share count of zero or less removes the position.
      for (const auto& [code, shares] : req.json["positions"].items()) {
        if (!shares.is_number_integer() || !deps_.market.listing(code)) return fail(400, "positions: code -> shares");
        const auto n = shares.get<std::int64_t>();
        if (n <= 0) {
          a->positions.erase(code);
        } else {
          Holding& h = a->positions[code];
          // A new position has no buying price yet and takes the current one. An existing average
          // is kept, so changing the share count does not reset the gain or loss.
          if (h.avgPrice == 0) h.avgPrice = static_cast<double>(deps_.market.quote(code)->current);
          h.total = h.available = n;
        }
      }
      publish(Change{Change::Stock, a->username, "", 0, 0});
    }
    publish(Change{Change::Balance, a->username, "", 0, 0});
    return ok(balance(*a), "Account set");
  });
  control.post("/portfolio/match", Guard::None, [this](Request& req) {
    std::optional<std::int64_t> lots;
    // Leaving out "lots" fills everything that remains, so a value that is present but unreadable
    // must be refused rather than treated as absent.
    if (req.json.is_object() && req.json.contains("lots")) {
      lots = whole(req.json, "lots");
      if (!lots || *lots < 1) return fail(400, "lots must be at least 1");
    }
    const std::string code = upper(req.text("code").value_or(""));
    const auto filled = ledger_.matchNow(code, req.text("username").value_or(""), lots);
    return ok(Json{{"filled", filled}}, "Matched");
  });
  control.get("/portfolio/state", Guard::None, [this](Request& req) {
    Account* a = ledger_.account(req.query["username"]);
    if (!a) return fail(404, "Unknown user");
    Json orders = Json::array();
    // Oldest first, as the ledger stores them; GET /portfolio/order returns the same orders in
    // reverse.
    for (const auto& o : a->orders) orders.push_back(orderJson(o));
    return ok(Json{{"balance", balance(*a)}, {"positions", positions(*a, false)}, {"orders", orders}});
  });
}

// Only the form of the request is checked here; the trading rules are applied by Ledger::place,
// whose refusal text becomes the 400 answer. One request can create several orders when it asks
// for a split, hence a list of ids.
Response PortfolioArea::createOrder(Request& req) {
  if (!req.json.is_object()) return fail(400, "Invalid order");
  NewOrder o;
  const auto qty = whole(req.json, "qty");
  const auto price = whole(req.json, "price");
  const auto isBuy = flag(req.json, "isBuy");
  const auto code = req.text("code");
  if (!qty || !price || !isBuy || !code) return fail(400, "qty, price, isBuy and code are required");
  o.code = upper(*code);
  o.buy = *isBuy;
  o.qty = *qty;
  o.price = *price;
  o.gtc = flag(req.json, "gtc").value_or(false);
  o.useLimit = flag(req.json, "useLimit").value_or(true);
  o.tn = flag(req.json, "isTn").value_or(false);
  o.orderType = req.text("orderType").value_or("limit");
  // The default depends on the order type, so orderType must be read first: a market order without
  // "expire" becomes "fak", anything else "day".
  o.expiry = req.text("expire").value_or(o.orderType == "market" ? "fak" : "day");
  // Clamped while still 64 bits wide, because narrowing to int could turn a huge number into a
  // plausible small one: 4294967298 would commonly become 2, but here becomes 1000.
  o.split = static_cast<int>(std::clamp<std::int64_t>(whole(req.json, "split").value_or(0), -1, 1000));
  const auto splitMin = whole(req.json, "splitMin").value_or(0), splitMax = whole(req.json, "splitMax").value_or(0);
  // A splitMax of 0 means no upper bound: a minimum of 5 passes with a maximum of 0 but is refused
  // with a maximum of 3.
  if (splitMin < 0 || splitMax < 0 || (splitMax && splitMin > splitMax)) return fail(400, "Split range is not valid");
  o.form = req.header("x-app-form");
  const auto r = ledger_.place(req.principal->username, o);
  if (auto* err = std::get_if<std::string>(&r)) return fail(400, *err);
  return ok(Json{{"ids", std::get<std::vector<std::int64_t>>(r)}}, "Order sent");
}

Response PortfolioArea::amendOrder(Request& req) {
  // At most 15 digits and nothing else, so std::stoll below can neither throw nor overflow. Text
  // that cannot be an id is answered like an unknown order.
  const std::string& idText = req.params["id"];
  if (idText.empty() || idText.size() > 15 || idText.find_first_not_of("0123456789") != std::string::npos)
    return fail(404, "Order not found");
  const auto qty = whole(req.json, "qty");
  const auto price = whole(req.json, "price");
  if (!qty || !price) return fail(400, "qty and price are required");
  const auto r = ledger_.amend(req.principal->username, std::stoll(idText), *qty, *price,
                               flag(req.json, "useLimit").value_or(true));
  // The status depends on the exact wording of the ledger's message; changing that text on one
  // side only turns the 404 into a 400.
  if (auto* err = std::get_if<std::string>(&r)) return fail(*err == "Order not found" ? 404 : 400, *err);
  return ok(Json{{"id", std::get<std::int64_t>(r)}}, "Order amended");
}

// Shared by the two queue routes. On failure the result is empty and `error` tells which kind: a
// text means a bad request (400), an empty string means an unknown code (404). Callers must test
// it in that way.
std::optional<std::vector<QueueEntry>> PortfolioArea::queueOf(Request& req, std::string& error) {
  const std::string code = upper(req.params["code"]);
  const auto type = req.query.find("type");
  const auto priceText = req.query.find("price");
  if (type == req.query.end() || (type->second != "buy" && type->second != "sell")) {
    error = "type must be buy or sell";
    return std::nullopt;
  }
  // The id parser serves here as a strict digits-only reader that rejects signs, spaces and
  // decimals. The upper limit also keeps the later cast to a signed number in range.
  const auto price = priceText == req.query.end() ? std::nullopt : parseExchangeId(priceText->second);
  if (!price || *price == 0 || *price > 1000000000ULL) {
    error = "price must be a positive whole number";
    return std::nullopt;
  }
  if (!deps_.market.listing(code)) {
    error.clear();
    return std::nullopt;
  }
  const bool buy = type->second == "buy";
  const auto p = static_cast<std::int64_t>(*price);
  const auto slots = deps_.market.queue(code, buy, p);
  std::int64_t crowdFreq = 0;
  if (const market::Book* b = deps_.market.book(code))
    for (const auto& l : buy ? b->bids : b->offers)
      if (l.price == p) crowdFreq = l.freq;
  // The book's frequency counts the users' own orders too, so they are taken out to leave the
  // crowd's: 7 orders with 2 own slots leave 5. The result may reach zero or below, which layQueue
  // raises to 1.
  for (const auto& s : slots)
    if (s.orderId) --crowdFreq;
  // An order whose jatsId is not a decimal id is reported as unknown, and layQueue then shows its
  // lots as the crowd's.
  const auto own = [this](std::int64_t id) -> std::optional<QueuedOrder> {
    const Order* o = ledger_.orderById(id);
    const auto exchangeId = o ? parseExchangeId(o->jatsId) : std::nullopt;
    if (!exchangeId) return std::nullopt;
    const auto second = static_cast<long long>(o->createdAt) + kJakartaOffsetSeconds;
    // The double modulo keeps the second within 0 to 86399 even for a negative time, where a
    // single % would give a negative remainder.
    return QueuedOrder{*exchangeId, o->qty, static_cast<int>(((second % 86400) + 86400) % 86400)};
  };
  const auto now = std::chrono::duration<double>(deps_.clock.wallNow().time_since_epoch()).count();
  const auto nowSecond = static_cast<long long>(now) + kJakartaOffsetSeconds;
  return layQueue(slots, crowdFreq, buy, p, own, static_cast<int>(((nowSecond % 86400) + 86400) % 86400));
}

Response PortfolioArea::orderQueue(Request& req) {
  std::string error;
  const auto queue = queueOf(req, error);
  if (!queue) return error.empty() ? fail(404, "Company not found") : fail(400, error);
  const auto c = req.query.find("cursor");
  const std::string cursorText = c == req.query.end() || c->second.empty() ? "0" : c->second;
  const auto cursor = parseExchangeId(cursorText);
  if (!cursor) return fail(400, "cursor must be an order id");
  Json list = Json::array();
  for (const auto& e : *queue) {
    // The cursor is the id of the last row already received and is itself excluded, so a client
    // passes the last `seq` of a page to get the next one. The default of 0 lies below the ids and
    // starts at the head. The queue is laid out in full for each request, so idx and lotAhead
    // count from the head, not from the page.
    if (e.seq <= *cursor) continue;
    if (list.size() >= kQueuePage) break;
    list.push_back(Json{{"idx", e.idx}, {"time", e.time}, {"seq", std::to_string(e.seq)}, {"price", e.price},
                        {"isBuy", e.isBuy}, {"open", e.open}, {"total", e.total}, {"lotAhead", e.lotAhead}});
  }
  return ok(list);
}

// The id is the exchange id that the queue rows show as `seq`, not the ledger's order id. An order
// that has left this price level, or rests on the other side, gives a 404.
Response PortfolioArea::orderQueuePosition(Request& req) {
  const auto id = parseExchangeId(req.params["id"]);
  if (!id) return fail(400, "id must be an order id");
  std::string error;
  const auto queue = queueOf(req, error);
  if (!queue) return error.empty() ? fail(404, "Company not found") : fail(400, error);
  for (const auto& e : *queue)
    if (e.seq == *id)
      return ok(Json{{"idx", e.idx}, {"totalIdx", static_cast<int>(queue->size())}, {"lotAhead", e.lotAhead}});
  return fail(404, "Order not in the queue");
}

Response PortfolioArea::batchAmend(Request& req) {
  const auto to = whole(req.json, "toPrice");
  const auto from = whole(req.json, "fromPrice");
  const auto isBuy = flag(req.json, "isBuy");
  const auto code = req.text("code");
  if (!to || !from || !isBuy || !code) return fail(400, "toPrice, fromPrice, code and isBuy are required");
  const auto r = ledger_.amendAt(req.principal->username, upper(*code), *isBuy, *from, *to);
  if (auto* err = std::get_if<std::string>(&r)) return fail(400, *err);
  return ok(Json{{"amended", std::get<int>(r)}}, "Orders amended");
}

namespace {
// A withdrawal the exchange refuses later was still taken: only its frame tells the refusal.
Response withdrawAnswer(const Ledger::Withdrawn& w) {
  if (w.withdrawn == 0 && w.refused == 0) return fail(400, "No open order to withdraw");
  return ok(Json{{"withdrawn", w.withdrawn}}, "Orders withdrawn");
}
}  // namespace

// Works in two steps: select turns the filter into order ids, and withdraw acts on them. A price
// of -1 matches any price and the code "ALL" any stock. The type is checked after upper-casing
// because select expects exactly these three words.
Response PortfolioArea::batchCancel(Request& req) {
  const auto code = req.text("code");
  const auto price = whole(req.json, "price");
  const auto type = req.text("type");
  if (!code || !price || !type) return fail(400, "code, price and type are required");
  const std::string t = upper(*type);
  if (t != "BUY" && t != "SELL" && t != "ALL") return fail(400, "type must be BUY, SELL or ALL");
  const auto ids = ledger_.select(req.principal->username, upper(*code), *price, t);
  return withdrawAnswer(ledger_.withdraw(req.principal->username, ids));
}

// The body is the bare array of ids, not an object. The whole list is read before the ledger is
// called, so one bad entry refuses the request with nothing withdrawn.
Response PortfolioArea::cancelIds(Request& req) {
  if (!req.json.is_array() || req.json.empty()) return fail(400, "A list of order ids is required");
  std::vector<std::int64_t> ids;
  for (const auto& v : req.json) {
    if (!v.is_number_integer()) return fail(400, "Order ids are whole numbers");
    ids.push_back(v.get<std::int64_t>());
  }
  return withdrawAnswer(ledger_.withdraw(req.principal->username, ids));
}

// Gives two different answers: with an `id`, the executions of that one order; without it, a
// summary of the matched orders, newest first, optionally filtered by type and code.
Response PortfolioArea::done(Request& req) {
  Account* a = accountOf(req);
  if (!a) return fail(400, "No trading account");
  // Sums the executions and applies the fee to the whole amount. For a sell with an amount of
  // 1,000,000, a fee rate of 0.0025 and a cost of 900,000, the fee is 2,500, the total 997,500,
  // vantrel 97,500 and vantrelP 10.83. A buy has 0 for the last two. Callers read the array by
  // position, so its order is fixed.
  auto figures = [a](const Order& o) {
    double amount = 0, cost = 0;
    for (const auto& e : o.executions) {
      amount += static_cast<double>(e.lot) * static_cast<double>(e.price) * market::kLotShares;
      cost += static_cast<double>(e.lot) * e.avgAtSale * market::kLotShares;
    }
    const double fee = amount * (o.buy ? a->buyFee : a->sellFee);
    const double total = o.buy ? amount + fee : amount - fee;
    const double vantrel = o.buy ? 0 : total - cost;
    const double vantrelP = o.buy || cost == 0 ? 0 : vantrel / cost * 100;
    return std::array<double, 6>{amount, fee, total, vantrel, vantrelP, cost};
  };
  const std::string idText = req.query["id"];
  if (!idText.empty()) {
    if (idText.size() > 15 || idText.find_first_not_of("0123456789") != std::string::npos) return fail(404, "Order not found");
    const Order* o = ledger_.order(a->username, std::stoll(idText));
    if (!o) return fail(404, "Order not found");
    const auto f = figures(*o);
    Json items = Json::array();
    for (const auto& e : o->executions)
      items.push_back({{"time", jakarta(e.at, "%H:%M:%S") + ".000"}, {"qty", e.lot}, {"price", e.price}});
    return ok(Json{{"qty", o->done}, {"amount", round2(f[0])}, {"fee", round2(f[1])}, {"total", round2(f[2])},
                   {"vantrel", round2(f[3])}, {"vantrelP", round2(f[4])}, {"items", items}});
  }
  const std::string type = upper(req.query["type"]), code = upper(req.query["code"]);
  double totalBuy = 0, totalSell = 0, vantrel = 0, cost = 0;
  Json items = Json::array();
  for (auto it = a->orders.rbegin(); it != a->orders.rend(); ++it) {
    const Order& o = *it;
    // Skipping orders with nothing matched also protects the code below, which takes the last
    // execution and divides by the matched lots. It relies on `done` above zero going with at
    // least one execution.
    if (o.done == 0 || (!type.empty() && type != (o.buy ? "BUY" : "SELL")) || (!code.empty() && code != o.code)) continue;
    const auto f = figures(o);
    (o.buy ? totalBuy : totalSell) += f[0];
    vantrel += f[3];
    cost += f[5];
    // The time is that of the latest fill. A sell's avgPrice is its cost per share, weighted by
    // lots: 3 lots sold at an average of 900 and 1 at 940 give 910.
    items.push_back({{"id", o.id}, {"time", jakarta(o.executions.back().at, "%H:%M:%S")}, {"type", o.buy ? "BUY" : "SELL"},
                     {"code", o.code}, {"qty", o.done}, {"price", o.price},
                     {"avgPrice", o.buy ? 0.0 : round2(f[5] / (static_cast<double>(o.done) * market::kLotShares))},
                     {"total", round2(f[2])}, {"vantrel", round2(f[3])}, {"vantrelP", round2(f[4])}});
  }
  // The overall percentage is taken from the sums, not averaged over the orders: a result of 10 on
  // a cost of 100 and 0 on 900 gives 1 percent, not 5. With no cost it is 0 instead of a division
  // by zero.
  return ok(Json{{"totalBuy", round2(totalBuy)}, {"totalSell", round2(totalSell)}, {"vantrel", round2(vantrel)},
                 {"vantrelP", cost == 0 ? 0.0 : round2(vantrel / cost * 100)}, {"items", items}});
}

// Writes one row per execution, oldest order first, so an order filled in three steps takes three
// rows with the same id. Fees are rounded row by row, and their sum can therefore differ by a few
// cents from the fee that done() rounds once per order.
Response PortfolioArea::exportDone(Request& req) {
  Account* a = accountOf(req);
  if (!a) return fail(400, "No trading account");
  std::string csv = "Order ID,Time,Type,Code,Lot,Price,Amount,Fee,Total\r\n";
  for (const auto& o : a->orders) {
    for (const auto& e : o.executions) {
      const double amount = static_cast<double>(e.lot) * static_cast<double>(e.price) * market::kLotShares;
      const double fee = amount * (o.buy ? a->buyFee : a->sellFee);
      csv += std::to_string(o.id) + ',' + jakarta(e.at, "%H:%M:%S") + ',' + (o.buy ? "BUY" : "SELL") + ',' + o.code +
             ',' + std::to_string(e.lot) + ',' + std::to_string(e.price) + ',' + stream::number(amount) + ',' +
             stream::number(round2(fee)) + ',' + stream::number(round2(o.buy ? amount + fee : amount - fee)) + "\r\n";
    }
  }
  Response r;
  r.raw = csv;
  r.contentType = "text/csv; charset=utf-8";
  // The file name uses the Jakarta date, which is already the next day from 17:00 UTC on.
  const std::string day = jakarta(std::chrono::duration<double>(deps_.clock.wallNow().time_since_epoch()).count(), "%Y%m%d");
  r.headers.emplace_back("Content-Disposition", "attachment; filename=\"order-done-" + a->accountNumber + "-" + day + ".csv\"");
  return r;
}

}  // namespace sim::portfolio
