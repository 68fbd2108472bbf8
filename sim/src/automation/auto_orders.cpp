/*
 * Keeps users' automated stock orders and places real ones through the ledger once a trade meets
 * their condition. An order starts ACTIVE after validation. A matching trade marks it TRIGGERED
 * and puts its id on a due queue, which is drained separately because placing an order trades and
 * can trigger more orders. The placed order is then followed in the ledger until the automated one
 * ends EXECUTED or CANCELLED. Expiry and ledger results are picked up lazily, so the listing,
 * amending and withdrawing calls refresh all orders before they look at any status.
 */
#include "automation/auto_orders.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace sim::automation {

namespace {

// Jakarta keeps UTC+7 all year, so a fixed offset is enough.
constexpr int kJakartaOffsetSeconds = 7 * 3600;
constexpr int kMaxDaysAhead = 31;  // a month ahead, with a day's room for the client's own time zone

// Shifting the time first and then formatting it as UTC gives the Jakarta date whatever the
// machine's time zone: 18:00 UTC on the 1st becomes 01:00 on the 2nd. The year-month-day form also
// lets dates be compared as plain strings.
std::string dateText(double epochSeconds) {
  const auto t = static_cast<std::time_t>(epochSeconds) + kJakartaOffsetSeconds;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// A conditional order takes its side from the request instead, so callers must look at the buy
// flag for that kind.
bool sells(Kind k) { return k != Kind::Conditional; }

}  // namespace

const char* pathOf(Kind k) {
  switch (k) {
    case Kind::StopLoss: return "stoploss";
    case Kind::TrailingStop: return "trailingStop";
    case Kind::Conditional: return "conditionalOrder";
    case Kind::TakeProfit: return "takeProfit";
  }
  return "";
}

// Searching through pathOf keeps the two directions in step, but a new kind must also be added to
// this list to be found. The match is exact, including case.
std::optional<Kind> kindOfPath(const std::string& segment) {
  for (Kind k : {Kind::StopLoss, Kind::TrailingStop, Kind::Conditional, Kind::TakeProfit})
    if (segment == pathOf(k)) return k;
  return std::nullopt;
}

void AutoOrders::reset() {
  orders_.clear();
  dueIds_.clear();
  nextId_ = 501;
  nextSeq_ = 1;
}

double AutoOrders::wallSeconds() const {
  return std::chrono::duration<double>(clock_.wallNow().time_since_epoch()).count();
}

std::string AutoOrders::today() const { return dateText(wallSeconds()); }

// Returns the text of the first rule broken, or nullopt when the request is acceptable. It only
// reads market and ledger and sets no money or shares aside, so the ledger can still refuse the
// order when it fires.
std::optional<std::string> AutoOrders::check(const std::string& username, Kind kind, const Params& p,
                                             const AutoOrder* amended) const {
  const market::Listing* listing = market_.listing(p.code);
  const market::Quote* quote = market_.quote(p.code);
  if (!listing || !quote) return "Company not found";
  if (listing->suspend) return "The stock is suspended";
  if (p.lots < 1 || p.lots > portfolio::Ledger::kMaxLots) return "Lot must be 1 to 50,000";
  if (p.trigger < 1) return "Trigger price must be above 0";
  const bool conditional = kind == Kind::Conditional;
  const std::vector<std::string> modes = kind == Kind::TrailingStop ? std::vector<std::string>{"LAST_PRICE", "BEST_BID"}
                                         : conditional ? std::vector<std::string>{"LAST_PRICE", "BEST_BID", "BEST_OFFER", "CUSTOM"}
                                                       : std::vector<std::string>{"LAST_PRICE", "BEST_BID", "CUSTOM"};
  if (std::find(modes.begin(), modes.end(), p.mode) == modes.end()) return "Execute price mode is not valid";
  if (p.mode == "CUSTOM") {
    if (p.customPrice < 1) return "Custom price must be above 0";
    if (!market::onTick(p.customPrice)) return "Custom price is off the tick grid";
  }
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (kind == Kind::TrailingStop && !(p.stopPercentage > 0 && p.stopPercentage < 100))
    return "Stop percentage must be above 0 and below 100";
  if (conditional) {
    static const char* const kConditions[] = {"EQUAL",        "LESS_THAN",          "LESS_THAN_EQUAL",
                                              "GREATER_THAN", "GREATER_THAN_EQUAL", "RANGE"};
    if (std::none_of(std::begin(kConditions), std::end(kConditions), [&](const char* c) { return p.condition == c; }))
      return "Trigger condition is not valid";
    if (p.condition == "RANGE" && p.triggerEnd <= p.trigger) return "Trigger price end must be above the start";
  }
  const std::string day = today();
  const std::string last = dateText(wallSeconds() + kMaxDaysAhead * 86400.0);
  // Both ends are inclusive. The length test comes first because string order matches date order
  // only for texts of the same fixed layout.
  if (p.expireDate.size() != 10 || p.expireDate < day || p.expireDate > last)
    return "Expire date must be from today up to a month ahead";

  const portfolio::Account* a = ledger_.account(username);
  if (!a) return "No trading account";
  // Selling needs the shares on hand now. The division rounds down, so shares short of a full lot
  // do not count.
  if (sells(kind) || !p.buy) {
    const auto it = a->positions.find(p.code);
    const std::int64_t available = it == a->positions.end() ? 0 : it->second.available / market::kLotShares;
    if (p.lots > available) return "Insufficient stock balance";
  } else {
    // The cost is estimated at the custom price, at the upper end of a range, or else at the
    // trigger. For 5 lots on a range of 1000 to 1100 that is 5 * 1100 * kLotShares, plus the buy
    // fee.
    const std::int64_t price = p.mode == "CUSTOM" ? p.customPrice : p.condition == "RANGE" ? p.triggerEnd : p.trigger;
    const double cost = static_cast<double>(p.lots) * static_cast<double>(price) * market::kLotShares * (1 + a->buyFee);
    if (cost > ledger_.tradable(*a, p.code)) return "Insufficient trading limit";
  }
  (void)amended;
  return std::nullopt;
}

// Needs kind to be set already, as it clears the fields which that kind does not use; a buy flag
// sent with a stop loss is dropped, for example.
void AutoOrders::apply(AutoOrder& o, const Params& p) {
  o.code = p.code;
  o.buy = o.kind == Kind::Conditional && p.buy;
  o.condition = o.kind == Kind::Conditional ? p.condition : "";
  o.trigger = p.trigger;
  o.triggerEnd = o.kind == Kind::Conditional && p.condition == "RANGE" ? p.triggerEnd : 0;
  o.lots = p.lots;
  o.mode = p.mode;
  o.customPrice = p.mode == "CUSTOM" ? p.customPrice : 0;
  o.stopPercentage = o.kind == Kind::TrailingStop ? p.stopPercentage : 0;
  o.expireDate = p.expireDate;
  o.updatedAt = wallSeconds();
  if (o.kind == Kind::TrailingStop) {
    const market::Quote* q = market_.quote(o.code);
    // Starting from the current quote as well as the earlier high means the stop trails from the
    // best price known, even before the next trade.
    o.high = std::max(o.high, q ? q->current : 0);
    const double reference = static_cast<double>(std::max(o.trigger, o.high));
    o.stopPrice = reference - reference * o.stopPercentage / 100;
  }
}

// An id and sequence number are used up only once the check has passed. The returned pointer
// refers to the stored order, not to a copy.
Result<const AutoOrder*> AutoOrders::create(const std::string& username, Kind kind, const Params& p) {
  if (auto err = check(username, kind, p, nullptr)) return *err;
  AutoOrder o;
  o.id = std::to_string(nextId_++);
  o.kind = kind;
  o.username = username;
  o.status = "ACTIVE";
  o.createdAt = wallSeconds();
  o.seq = nextSeq_++;
  apply(o, p);
  orders_.push_back(std::move(o));
  return &orders_.back();
}

AutoOrder* AutoOrders::findMine(const std::string& username, Kind kind, const std::string& id) {
  for (auto& o : orders_)
    if (o.id == id && o.username == username && o.kind == kind) return &o;
  return nullptr;
}

const AutoOrder* AutoOrders::find(const std::string& username, const std::string& id) const {
  for (const auto& o : orders_)
    if (o.id == id && o.username == username) return &o;
  return nullptr;
}

std::optional<std::string> AutoOrders::amend(const std::string& username, Kind kind, const std::string& id,
                                             const Params& p) {
  // Refreshing first makes an order whose last day has passed count as expired here, even if no
  // trade has come in since.
  refresh();
  AutoOrder* o = findMine(username, kind, id);
  if (!o) return "Automated order not found";
  // Once its order is in the market, that order is what the user amends.
  if (o->status != "ACTIVE") return "Only an active automated order can be amended";
  if (auto err = check(username, kind, p, o)) return *err;
  if (o->code != p.code) o->high = 0;  // another stock's highs mean nothing here
  apply(*o, p);
  return std::nullopt;
}

std::optional<std::string> AutoOrders::withdraw(const std::string& username, Kind kind, const std::string& id) {
  refresh();
  AutoOrder* o = findMine(username, kind, id);
  if (!o) return "Automated order not found";
  if (!o->active()) return "The automated order is no longer active";
  // orderId is set only after a successful placement. Before that there is nothing in the ledger
  // to take back.
  if (o->orderId) {
    const portfolio::Order* placed = ledger_.order(username, o->orderId);
    if (placed && placed->inProgress()) ledger_.withdraw(username, {o->orderId});
  }
  o->status = "WITHDRAWN";
  // The id may still be waiting in the due queue; with this flag cleared, fireDue passes over it.
  o->firing = false;
  o->updatedAt = wallSeconds();
  return std::nullopt;
}

int AutoOrders::withdrawAll(const std::string& username, Kind kind) {
  refresh();
  std::vector<std::string> ids;
  for (const auto& o : orders_)
    if (o.username == username && o.kind == kind && o.active()) ids.push_back(o.id);
  int n = 0;
  // withdraw returns an error text or nothing, so an empty result is the success being counted.
  for (const auto& id : ids)
    if (!withdraw(username, kind, id)) ++n;
  return n;
}

std::vector<const AutoOrder*> AutoOrders::list(const std::string& username, Kind kind, bool active) {
  refresh();
  std::vector<const AutoOrder*> out;
  // Walking backwards lists the newest order first.
  for (auto it = orders_.rbegin(); it != orders_.rend(); ++it)
    if (it->username == username && it->kind == kind && it->active() == active) out.push_back(&*it);
  return out;
}

// Not a pure test: for a trailing stop it also raises the high and recomputes the stop, so it must
// see each trade in turn.
bool AutoOrders::met(AutoOrder& o, std::int64_t price) {
  switch (o.kind) {
    case Kind::StopLoss: return price <= o.trigger;
    case Kind::TakeProfit: return price >= o.trigger;
    case Kind::TrailingStop: {
      o.high = std::max(o.high, price);
      // The trigger acts as a floor for the reference. With trigger 1000, high 1200 and 5 percent,
      // the stop is 1200 - 60 = 1140, and a trade at 1140 or lower fires; had the high been 900,
      // the stop would be 950.
      const double reference = static_cast<double>(std::max(o.trigger, o.high));
      o.stopPrice = reference - reference * o.stopPercentage / 100;
      return static_cast<double>(price) <= o.stopPrice;
    }
    case Kind::Conditional:
      if (o.condition == "EQUAL") return price == o.trigger;
      if (o.condition == "LESS_THAN") return price < o.trigger;
      if (o.condition == "LESS_THAN_EQUAL") return price <= o.trigger;
      if (o.condition == "GREATER_THAN") return price > o.trigger;
      if (o.condition == "GREATER_THAN_EQUAL") return price >= o.trigger;
      if (o.condition == "RANGE") return price >= o.trigger && price <= o.triggerEnd;
      return false;
  }
  return false;
}

void AutoOrders::marketTrade(const market::Trade& t) {
  // Auction prints come when no order could be placed at once; only continuous trading triggers.
  if (!market_.continuous()) return;
  const std::string day = today();
  bool any = false;
  for (auto& o : orders_) {
    if (o.code != t.code || o.status != "ACTIVE") continue;
    // Strictly earlier, so an order still works throughout its expiry date.
    if (o.expireDate < day) {
      o.status = "EXPIRED";
      o.updatedAt = wallSeconds();
      continue;
    }
    if (!met(o, t.price)) continue;
    o.status = "TRIGGERED";
    // Marks the gap between being triggered and being placed, when there is no ledger order to
    // follow yet.
    o.firing = true;
    o.triggeredAt = o.updatedAt = wallSeconds();
    dueIds_.push_back(o.id);
    any = true;
  }
  // While fireDue is running, its loop picks up the new ids itself, so no further notice is
  // needed.
  if (any && due_ && !firing_) due_();
}

void AutoOrders::fireDue() {
  // Placing an order trades, and those trades may trigger further orders: they join the queue.
  if (firing_) return;
  firing_ = true;
  while (!dueIds_.empty()) {
    // Copied, because pop_front destroys the element that front refers to.
    const std::string id = dueIds_.front();
    dueIds_.pop_front();
    for (auto& o : orders_)
      if (o.id == id && o.firing) fire(o);
  }
  firing_ = false;
}

void AutoOrders::fire(AutoOrder& o) {
  o.firing = false;
  if (o.status != "TRIGGERED") return;
  const market::Quote* q = market_.quote(o.code);
  const market::Book* b = market_.book(o.code);
  // The last price is the fallback for the book modes: BEST_BID with no bids in the book sells at
  // the current quote.
  std::int64_t price = q ? q->current : 0;
  if (o.mode == "CUSTOM") price = o.customPrice;
  if (o.mode == "BEST_BID" && b && !b->bids.empty()) price = b->bids.front().price;
  if (o.mode == "BEST_OFFER" && b && !b->offers.empty()) price = b->offers.front().price;
  portfolio::NewOrder n;
  n.code = o.code;
  n.buy = o.buy;
  n.price = price;
  n.qty = o.lots;
  n.form = "automation";
  const auto placed = ledger_.place(o.username, n);
  o.updatedAt = wallSeconds();
  // A refusal is final: the order is cancelled with the ledger's reason as its message and is not
  // tried again.
  if (const auto* err = std::get_if<std::string>(&placed)) {
    o.status = "CANCELLED";
    o.message = *err;
    return;
  }
  o.orderId = std::get<std::vector<std::int64_t>>(placed).front();
  // The order may have matched during placement, so its result is read at once.
  follow(o);
}

// The placed order's fate: matched in full executes the automated order; refused or withdrawn cancels
// it. An amended order lives on in the one that replaced it.
void AutoOrders::follow(AutoOrder& o) {
  const portfolio::Account* a = ledger_.account(o.username);
  if (!a || !o.orderId) return;
  // Each hop moves to the replacement: if order 7 was amended, the order whose amendedId is 7
  // takes its place. Saving that id lets the next call start from there, and the limit guarantees
  // an end. Any status not handled below leaves the automated order TRIGGERED, to be looked at
  // again on the next refresh.
  for (int hops = 0; hops < 1000; ++hops) {
    const portfolio::Order* placed = ledger_.order(o.username, o.orderId);
    if (!placed) return;
    if (placed->status == "AMENDED") {
      const auto next = std::find_if(a->orders.begin(), a->orders.end(),
                                     [&](const portfolio::Order& x) { return x.amendedId == placed->id; });
      if (next == a->orders.end()) return;
      o.orderId = next->id;
      continue;
    }
    if (placed->status == "MATCHED") {
      o.status = "EXECUTED";
      o.updatedAt = wallSeconds();
    } else if (placed->status == "WITHDRAWN" || placed->status == "BAD") {
      o.status = "CANCELLED";
      o.message = placed->message.empty() ? "The order was withdrawn" : placed->message;
      o.updatedAt = wallSeconds();
    }
    return;
  }
}

void AutoOrders::refresh() {
  const std::string day = today();
  for (auto& o : orders_) {
    if (o.status == "ACTIVE" && o.expireDate < day) {
      o.status = "EXPIRED";
      o.updatedAt = wallSeconds();
    } else if (o.status == "TRIGGERED" && !o.firing) {
      follow(o);
    }
  }
}

}  // namespace sim::automation
