/*
 * Keeps the trading accounts and carries their orders from entry to match, amendment or
 * withdrawal. place and amend ask check first, then enter books the order and matchOnEntry trades
 * it against the market; what is left of a regular limit order rests in the book through syncBook.
 * Later matches arrive through marketTrade or matchNow, which share walkFill, and executions are
 * booked in fill. Shares of a sell order leave the available balance at entry, whereas money for a
 * buy is only counted by open until it matches. Each step is reported through emit.
 */
#include "portfolio/ledger.hpp"

#include "portfolio/order_queue.hpp"

#include <algorithm>
#include <cmath>

namespace sim::portfolio {
namespace {

// Shares per lot as a double, so that lots times price times shares is computed in floating point
// and cannot overflow an integer.
constexpr double kShares = market::kLotShares;

// Orders are also taken during the break, though cash-market orders have a narrower rule of their
// own in check.
bool isStatusAccepting(market::Status s) {
  using market::Status;
  return s == Status::PreOpen || s == Status::FirstSession || s == Status::SecondSession || s == Status::PreClose ||
         s == Status::Break;
}

std::string money(double v) {
  // Whole Rupiah, grouped, for refusal texts.
  auto n = static_cast<long long>(std::llround(v));
  std::string digits = std::to_string(n < 0 ? -n : n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Counts the digits still to come, so 1234567 gets its commas before the second and the fifth
    // digit: 1,234,567. The sign is added last and never takes part in the grouping.
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return (n < 0 ? "-" : "") + out;
}

}  // namespace

// The market's resting orders go first: they are known by order id, and the ids start again at
// 1001 below, so leftovers would collide with new orders.
void Ledger::reset(const std::vector<Account>& seeded) {
  market_.clearResting();
  accounts_.clear();
  for (const auto& a : seeded) accounts_[a.username] = a;
  forced_.clear();
  withdrawRefusals_.clear();
  nextId_ = 1001;
  nextSeq_ = 1;
}

Account* Ledger::account(const std::string& username) {
  const auto it = accounts_.find(username);
  return it == accounts_.end() ? nullptr : &it->second;
}

// Returns a pointer into the account's orders. Callers that add orders or trade in between look
// the order up again by id instead of keeping it.
Order* Ledger::find(Account& a, std::int64_t id) {
  for (auto& o : a.orders)
    if (o.id == id) return &o;
  return nullptr;
}

const Order* Ledger::order(const std::string& username, std::int64_t id) const {
  const auto it = accounts_.find(username);
  if (it == accounts_.end()) return nullptr;
  for (const auto& o : it->second.orders)
    if (o.id == id) return &o;
  return nullptr;
}

// Needs no user, because all accounts draw their ids from the same counter.
const Order* Ledger::orderById(std::int64_t id) const {
  for (const auto& [name, a] : accounts_)
    for (const auto& o : a.orders)
      if (o.id == id) return &o;
  return nullptr;
}

// The percentage of a holding's value that doesn't count towards the limit; nothing for an unknown
// code, which callers treat as 100.
std::optional<double> Ledger::haircut(const std::string& code) const {
  const market::Listing* l = market_.listing(code);
  if (!l) return std::nullopt;
  // Stocks on watch boards carry no financing value.
  if (l->suspend || l->fca || l->accel || l->dbx || l->uma) return 100;
  static const double kSteps[] = {10, 20, 30, 40, 50, 60};
  // Derives the step from the letters, so a stock keeps its haircut without a table. A code "B"
  // gives 7 * 31 + 66 = 283, and 283 % 6 = 1 picks 20.
  std::size_t h = 7;
  for (unsigned char c : code) h = h * 31 + c;
  return kSteps[h % std::size(kSteps)];
}

// Money promised to unfinished buy orders, fee included. It is worked out anew on each call, so an
// order that ends frees its share without any bookkeeping.
double Ledger::open(const Account& a) const {
  double v = 0;
  for (const auto& o : a.orders)
    if (o.buy && o.inProgress()) v += static_cast<double>(o.remaining()) * static_cast<double>(o.price) * kShares * (1 + a.buyFee);
  return v;
}

double Ledger::potensial(const Account& a) const {
  double v = 0;
  for (const auto& [code, h] : a.positions) {
    const market::Quote* q = market_.quote(code);
    if (!q) continue;
    // Uses the total and not the available shares, so a holding keeps its value while a sell order
    // waits. 10,000 shares at 960 with a haircut of 20 count as 7,680,000.
    v += static_cast<double>(h.total) * static_cast<double>(q->current) * (1 - haircut(code).value_or(100) / 100.0);
  }
  return v;
}

double Ledger::tradable(const Account& a, const std::string& code) const {
  if (a.useMaxLimit == 1) return a.maxLimit;
  const double h = haircut(code).value_or(100) / 100.0;
  // Scales cash by the multiplier, weakened by the haircut of the stock to be bought: a multiplier
  // of 2 and a haircut of 20 give 1.8, while a haircut of 100 gives 1, plain cash.
  const double v = 1 + (a.multiplier - 1) * (1 - h);
  return potensial(a) + a.cash * v - open(a);
}

// Cash-market orders are paid from rdnCash, orders without useLimit from cash, and only the rest
// may draw on holdings and the multiplier.
double Ledger::limitFor(const Account& a, const NewOrder& o) const {
  if (o.tn) return a.rdnCash - open(a);
  if (!o.useLimit) return a.cash - open(a);
  return tradable(a, o.code);
}

// Queued refusals are used in the order they were added, one per place call, until the count of
// the front one runs out.
void Ledger::forceRejection(std::string message, bool atEntry, int count) {
  forced_.push_back(Forced{std::move(message), atEntry, count});
}

void Ledger::forceWithdrawRefusal(std::string message, int count) {
  withdrawRefusals_.push_back(Forced{std::move(message), false, count});
}

// Gives the reason to refuse, or nothing when the order may go in, and changes nothing itself.
// extraLimit and extraLots are what an amended order would free; they are 0 for a new one. Listing
// and quote are tested first because the later rules read them.
std::optional<std::string> Ledger::check(const Account& a, const NewOrder& o, double extraLimit,
                                         std::int64_t extraLots) const {
  const market::Listing* l = market_.listing(o.code);
  const market::Quote* q = market_.quote(o.code);
  if (!l || !q) return "Stock not found";
  if (l->suspend) return "Stock " + o.code + " is suspended";
  if (o.tn && market_.status() != market::Status::FirstSession)
    return "The Cash Market is open only during the first session.";
  if (!isStatusAccepting(market_.status())) return "Market is closed";
  if (o.qty < 1) return "Quantity must be at least 1 lot";
  if (o.qty > kMaxLots) return "Quantity must be at most 50,000 lots";
  if (o.price < 1) return "Price must be above 0";
  // Both limits are valid prices themselves.
  if (o.price > q->limits.ara || o.price < q->limits.arb)
    return "Price is outside the auto-rejection limits (" + money(static_cast<double>(q->limits.arb)) + " - " +
           money(static_cast<double>(q->limits.ara)) + ")";
  if (!market::onTick(o.price)) return "Price does not follow the tick size";
  if (o.buy) {
    const double cost = static_cast<double>(o.qty) * static_cast<double>(o.price) * kShares * (1 + a.buyFee);
    const double limit = limitFor(a, o) + extraLimit;
    // The small allowance keeps floating-point noise from refusing an order that costs exactly the
    // limit. A negative limit is shown as 0.
    if (cost > limit + 1e-6) return "Insufficient trading limit: the order needs Rp " + money(cost) + ", the limit is Rp " + money(std::max(0.0, limit));
  } else {
    // Holdings are in shares and orders in lots, so the division drops any odd shares: they can't
    // be sold here.
    const auto it = a.positions.find(o.code);
    const std::int64_t lots = (it == a.positions.end() ? 0 : it->second.available / market::kLotShares) + extraLots;
    if (o.qty > lots) return "Insufficient stock balance: " + std::to_string(lots) + " lot available";
  }
  return std::nullopt;
}

void Ledger::emit(Change::Kind k, const std::string& user, const std::string& action, std::int64_t id, std::int64_t done,
                  std::string refusal) {
  if (listener_) listener_(Change{k, user, action, id, done, std::move(refusal)});
}

// Gives the order its identity and puts it in the account. The new sequence number places it
// behind earlier orders at the same price, also after an amendment.
std::int64_t Ledger::enter(Account& a, Order o) {
  o.id = nextId_++;
  o.seq = nextSeq_++;
  o.jatsId = std::to_string(exchangeOrderId(o.seq));
  o.reqId = "REQ" + std::to_string(o.id);
  o.createdAt = std::chrono::duration<double>(clock_.wallNow().time_since_epoch()).count();
  o.status = "OPEN";
  // Taken at entry, so the same shares can't be offered twice. release gives back the part that
  // never matched.
  if (!o.buy) a.positions[o.code].available -= o.qty * market::kLotShares;
  a.orders.push_back(o);
  return a.orders.back().id;
}

Result<std::vector<std::int64_t>> Ledger::place(const std::string& username, const NewOrder& req) {
  Account* a = account(username);
  if (!a) return std::string("No trading account");
  std::optional<Forced> forced;
  // A count is used up even when the order is then refused for another reason further down.
  if (!forced_.empty()) {
    forced = forced_.front();
    if (--forced_.front().remaining <= 0) forced_.erase(forced_.begin());
  }
  if (forced && forced->atEntry) return forced->message;
  if (req.orderType != "limit" && req.orderType != "market") return std::string("Order type must be limit or market");
  const bool market = req.orderType == "market";
  // Market orders must end at once (fak or fok); limit orders wait for a day, a session or until
  // cancelled.
  if (market ? (req.expiry != "fak" && req.expiry != "fok")
             : (req.expiry != "day" && req.expiry != "gtc" && req.expiry != "session"))
    return std::string("Expiry " + req.expiry + " does not go with a " + req.orderType + " order");
  if (req.split < 0 || req.split > kMaxSplit) return std::string("Split must be 0 to 32 parts");
  // The request is checked once as a whole, before it is split, so no part can be refused after
  // others went in.
  if (auto refusal = check(*a, req, 0, 0)) return *refusal;

  std::vector<std::int64_t> ids;
  if (forced) {
    // Accepted, then refused by the exchange.
    Order o;
    o.code = req.code;
    o.buy = req.buy;
    o.price = req.price;
    o.qty = req.qty;
    o.expiry = req.expiry;
    o.orderType = req.orderType;
    o.board = req.tn ? "TN" : "RG";
    o.gtc = req.gtc;
    o.form = req.form;
    o.useLimit = req.useLimit;
    // Doesn't go through enter, so a refused sell takes no shares from the balance and nothing
    // reaches the book.
    o.id = nextId_++;
    o.seq = nextSeq_++;
    o.reqId = "REQ" + std::to_string(o.id);
    o.createdAt = std::chrono::duration<double>(clock_.wallNow().time_since_epoch()).count();
    o.status = "BAD";
    o.message = forced->message;
    a->orders.push_back(o);
    emit(Change::OrderChange, username, "R", o.id, 0);
    return std::vector<std::int64_t>{o.id};
  }

  // A split of 0 means one part, and there are never more parts than lots, so none is empty. 10
  // lots in 3 parts become 4, 3 and 3.
  const std::int64_t parts = std::min<std::int64_t>(std::max(1, req.split), req.qty);
  for (std::int64_t i = 0; i < parts; ++i) {
    Order o;
    o.code = req.code;
    o.buy = req.buy;
    o.price = req.price;
    // Even parts; the first ones take the remainder.
    o.qty = req.qty / parts + (i < req.qty % parts ? 1 : 0);
    o.expiry = req.expiry;
    o.orderType = req.orderType;
    o.board = req.tn ? "TN" : "RG";
    o.gtc = req.gtc || req.expiry == "gtc";
    o.form = req.form;
    o.useLimit = req.useLimit;
    const std::int64_t id = enter(*a, o);
    ids.push_back(id);
    emit(Change::OrderChange, username, "O", id, 0);
    emit(Change::Balance, username);
    if (!req.buy) emit(Change::Stock, username);
    // Each part trades before the next one is entered, so earlier parts get the better prices on
    // offer first.
    matchOnEntry(*a, *find(*a, id));
  }
  return ids;
}

void Ledger::matchOnEntry(Account& a, Order& o) {
  const bool marketOrder = o.orderType == "market";
  const market::Quote* q = market_.quote(o.code);
  // A market order may trade as far as the day's limit on its side, whatever price it carries.
  const std::int64_t limit = marketOrder ? (o.buy ? q->limits.ara : q->limits.arb) : o.price;
  const std::int64_t id = o.id;
  // Fill or kill is decided before anything trades, since a match can't be undone. The shares are
  // released first, while the order still counts as in progress.
  if (marketOrder && o.expiry == "fok" && market_.depth(o.code, o.buy, limit) < o.qty) {
    Order& k = *find(a, id);
    release(a, k);
    k.status = "WITHDRAWN";
    k.message = "Fill or kill: not enough volume to fill the order";
    emit(Change::OrderChange, a.username, "W", id, 0);
    emit(Change::Balance, a.username);
    if (!k.buy) emit(Change::Stock, a.username);
    return;
  }
  // While this is set, marketTrade returns at once, so trades made by this take are booked from
  // its fills alone and not a second time.
  taking_ = true;
  const auto fills = market_.take(o.code, o.buy, limit, o.remaining());
  taking_ = false;
  // Looked up by id for each fill, because fill calls the listener, and a reference might not stay
  // valid through that.
  for (const auto& f : fills) fill(a, *find(a, id), f.lot, f.price);
  Order& k = *find(a, id);
  if (marketOrder && k.inProgress()) {
    // What a market order cannot fill at once is killed.
    release(a, k);
    k.status = "WITHDRAWN";
    emit(Change::OrderChange, a.username, "W", id, k.done);
    emit(Change::Balance, a.username);
    if (!k.buy) emit(Change::Stock, a.username);
  } else if (k.inProgress() && k.board == "RG") {
    // The rest joins the back of its price level.
    k.inBook = true;
    syncBook(k);
  }
}

// Brings the market's book in line with the order and does nothing for one that isn't in it. A
// finished or withdrawn order is sent with 0 lots, and clearing inBook makes later calls harmless.
void Ledger::syncBook(Order& o) {
  if (!o.inBook) return;
  const bool rests = o.inProgress() && o.remaining() > 0;
  market_.rest(o.code, o.id, o.buy, o.price, rests ? o.remaining() : 0);
  o.inBook = rests;
}

void Ledger::fill(Account& a, Order& o, std::int64_t lot, std::int64_t price) {
  // Capped at what is left, so an order can't match more than its quantity.
  lot = std::min(lot, o.remaining());
  if (lot <= 0) return;
  const double value = static_cast<double>(lot) * static_cast<double>(price) * kShares;
  const std::int64_t shares = lot * market::kLotShares;
  Execution e;
  e.at = std::chrono::duration<double>(clock_.wallNow().time_since_epoch()).count();
  e.lot = lot;
  e.price = price;
  Holding& h = a.positions[o.code];
  if (o.buy) {
    a.cash -= value * (1 + a.buyFee);
    a.rdnCash -= value * (1 + a.buyFee);
    a.doneBuy += value;
    // The average is weighted by shares and leaves the fee out: 1,000 shares at 900 plus 1,000 at
    // 960 give 930.
    h.avgPrice = (h.avgPrice * static_cast<double>(h.total) + value) / static_cast<double>(h.total + shares);
    h.total += shares;
    h.available += shares;
  } else {
    a.cash += value * (1 - a.sellFee);
    a.rdnCash += value * (1 - a.sellFee);
    a.doneSell += value;
    // Kept with the execution, as the holding and its average may be erased just below.
    e.avgAtSale = h.avgPrice;
    // Only the total falls, because enter already took these shares from the available ones.
    h.total -= shares;
  }
  if (h.total <= 0 && h.available <= 0) a.positions.erase(o.code);
  o.executions.push_back(e);
  o.done += lot;
  const bool full = o.done >= o.qty;
  o.status = full ? "MATCHED" : "OPEN";
  syncBook(o);
  // A partial match reports the lots of this step, the final one the lots matched over the order's
  // whole life.
  emit(Change::OrderChange, a.username, "M", o.id, full ? o.done : lot);
  emit(Change::Balance, a.username);
  emit(Change::Stock, a.username);
}

// Has to run before the status changes: once the order is no longer in progress, this does nothing
// and the shares would stay blocked. Buys need no step here, since open stops counting them.
void Ledger::release(Account& a, const Order& o) {
  if (!o.buy && o.inProgress()) a.positions[o.code].available += o.remaining() * market::kLotShares;
}

Result<std::int64_t> Ledger::amend(const std::string& username, std::int64_t id, std::int64_t qty, std::int64_t price,
                                   bool useLimit) {
  Account* a = account(username);
  if (!a) return std::string("No trading account");
  Order* old = find(*a, id);
  if (!old) return std::string("Order not found");
  if (!old->inProgress()) return std::string("Order " + std::to_string(id) + " is " + old->status + " and cannot be amended");
  if (old->orderType == "market") return std::string("A market order cannot be amended");
  if (qty == old->qty && price == old->price) return std::string("Nothing to amend: price and quantity are unchanged");
  if (qty <= old->done) return std::string("Quantity must be more than the " + std::to_string(old->done) + " lot already matched");
  NewOrder n;
  n.code = old->code;
  n.buy = old->buy;
  n.price = price;
  // The new quantity includes the matched lots: an order for 100 with 40 done, amended to 120,
  // continues as a new order for 80.
  n.qty = qty - old->done;
  n.useLimit = useLimit;
  n.tn = old->board == "TN";
  const double ownCost = static_cast<double>(old->remaining()) * static_cast<double>(old->price) * kShares * (1 + a->buyFee);
  // The old order still blocks its money or shares at this point, so they are added back for the
  // check.
  if (auto refusal = check(*a, n, old->buy ? ownCost : 0, old->buy ? 0 : old->remaining())) return *refusal;

  // Copied before enter adds to the orders. The matches stay with the old order; the new one
  // starts at zero and points back through amendedId.
  Order o = *old;
  o.price = price;
  o.qty = n.qty;
  o.done = 0;
  o.executions.clear();
  o.useLimit = useLimit;
  o.amendedId = id;
  o.message.clear();
  o.inBook = false;
  // The order of steps matters: release needs the old status, syncBook needs the new one to take
  // the order out, and both come before enter takes the shares for the new order.
  release(*a, *old);
  old->status = "AMENDED";
  syncBook(*old);
  const std::int64_t newId = enter(*a, o);
  emit(Change::OrderChange, username, "A", newId, 0);
  emit(Change::Balance, username);
  if (!o.buy) emit(Change::Stock, username);
  matchOnEntry(*a, *find(*a, newId));
  return newId;
}

Result<int> Ledger::amendAt(const std::string& username, const std::string& code, bool buy, std::int64_t fromPrice,
                            std::int64_t toPrice) {
  Account* a = account(username);
  if (!a) return std::string("No trading account");
  std::vector<std::int64_t> ids;
  for (const auto& o : a->orders)
    if (o.inProgress() && o.code == code && o.buy == buy && o.price == fromPrice && o.orderType == "limit") ids.push_back(o.id);
  if (ids.empty()) return std::string("No open order at that price");
  if (fromPrice == toPrice) return std::string("Nothing to amend: the price is unchanged");
  // All or nothing: every order must pass at the new price with the limit freed by the ones before it.
  NewOrder all;
  all.code = code;
  all.buy = buy;
  all.price = toPrice;
  double ownCost = 0;
  std::int64_t ownLots = 0;
  for (auto id : ids) {
    const Order& o = *find(*a, id);
    all.qty += o.remaining();
    ownCost += static_cast<double>(o.remaining()) * static_cast<double>(o.price) * kShares * (1 + a->buyFee);
    ownLots += o.remaining();
  }
  // Tests the orders together, with everything they block added back, before the first one is
  // touched.
  if (auto refusal = check(*a, all, buy ? ownCost : 0, buy ? 0 : ownLots)) return *refusal;
  int n = 0;
  for (auto id : ids) {
    const Order& o = *find(*a, id);
    // Tested again, since each amend trades and calls the listener before the next order's turn.
    if (!o.inProgress()) continue;
    const auto r = amend(username, id, o.qty, toPrice, o.useLimit);
    if (std::holds_alternative<std::int64_t>(r)) ++n;
  }
  return n;
}

// Unknown and finished orders are skipped without being counted. A queued refusal is spent on each
// order still in progress and leaves it untouched. Balance and stock are reported once at the end,
// not per order.
Ledger::Withdrawn Ledger::withdraw(const std::string& username, const std::vector<std::int64_t>& ids) {
  Withdrawn out;
  Account* a = account(username);
  if (!a) return out;
  int& n = out.withdrawn;
  bool sells = false;
  for (auto id : ids) {
    Order* o = find(*a, id);
    if (!o || !o->inProgress()) continue;
    if (!withdrawRefusals_.empty()) {
      const std::string why = withdrawRefusals_.front().message;
      if (--withdrawRefusals_.front().remaining <= 0) withdrawRefusals_.erase(withdrawRefusals_.begin());
      emit(Change::OrderChange, username, "W", id, o->done, why);
      ++out.refused;
      continue;
    }
    release(*a, *o);
    o->status = "WITHDRAWN";
    syncBook(*o);
    sells = sells || !o->buy;
    emit(Change::OrderChange, username, "W", id, o->done);
    ++n;
  }
  if (n) emit(Change::Balance, username);
  if (sells) emit(Change::Stock, username);
  return out;
}

// "ALL" and a price of -1 switch a filter off. Any type other than "ALL" and "BUY" selects the
// sells.
std::vector<std::int64_t> Ledger::select(const std::string& username, const std::string& code, std::int64_t price,
                                         const std::string& type) const {
  std::vector<std::int64_t> ids;
  const auto it = accounts_.find(username);
  if (it == accounts_.end()) return ids;
  for (const auto& o : it->second.orders) {
    if (!o.inProgress()) continue;
    if (code != "ALL" && o.code != code) continue;
    if (price != -1 && o.price != price) continue;
    if (type != "ALL" && (type == "BUY") != o.buy) continue;
    ids.push_back(o.id);
  }
  return ids;
}

// Matches waiting limit orders on one side. A negative price sets no bound and negative lots fill
// everything; an empty user means all accounts. The queue is collected before the first fill, so
// changes made by fill can't disturb the walk.
void Ledger::walkFill(const std::string& code, bool buys, std::int64_t price, std::int64_t lots, const std::string& user) {
  struct Ref {
    Account* a;
    std::int64_t id;
    std::int64_t price;
    std::uint64_t seq;
  };
  std::vector<Ref> queue;
  for (auto& [name, a] : accounts_) {
    if (!user.empty() && name != user) continue;
    for (auto& o : a.orders) {
      if (!o.inProgress() || o.code != code || o.buy != buys || o.orderType != "limit") continue;
      // A trade at 960 reaches buys at 960 and above, and sells at 960 and below.
      if (price >= 0 && (buys ? o.price < price : o.price > price)) continue;
      queue.push_back(Ref{&a, o.id, o.price, o.seq});
    }
  }
  // Price, then time.
  std::sort(queue.begin(), queue.end(), [buys](const Ref& x, const Ref& y) {
    if (x.price != y.price) return buys ? x.price > y.price : x.price < y.price;
    return x.seq < y.seq;
  });
  for (const auto& r : queue) {
    if (lots == 0) break;
    Order* o = find(*r.a, r.id);
    const std::int64_t n = lots < 0 ? o->remaining() : std::min(lots, o->remaining());
    // Matches at the order's own price, not the trade's. With 50 lots and two orders of 30, the
    // first gets 30 and the second 20.
    fill(*r.a, *o, n, o->price);
    if (lots > 0) lots -= n;
  }
}

void Ledger::marketTrade(const market::Trade& t) {
  if (taking_) return;
  // A seller who sold at this price would have sold to any higher bid first, and a buyer likewise.
  walkFill(t.code, true, t.price, t.lot, "");
  walkFill(t.code, false, t.price, t.lot, "");
}

std::int64_t Ledger::matchNow(const std::string& code, const std::string& username, std::optional<std::int64_t> lots) {
  std::int64_t before = 0, after = 0;
  auto doneSum = [this]() {
    std::int64_t s = 0;
    for (const auto& [n, a] : accounts_)
      for (const auto& o : a.orders) s += o.done;
    return s;
  };
  // Measures the result as the growth in matched lots over all accounts, so it covers whatever the
  // fills below set off.
  before = doneSum();
  std::vector<std::string> codes;
  if (!code.empty()) {
    codes.push_back(code);
  } else {
    for (const auto& [n, a] : accounts_)
      for (const auto& o : a.orders)
        if (o.inProgress() && std::find(codes.begin(), codes.end(), o.code) == codes.end()) codes.push_back(o.code);
  }
  for (const auto& c : codes) {
    // The lots apply to each code and side separately and are not shared: 10 lots may fill 10 of
    // the buys and 10 of the sells.
    walkFill(c, true, -1, lots.value_or(-1), username);
    walkFill(c, false, -1, lots.value_or(-1), username);
  }
  after = doneSum();
  return after - before;
}

}  // namespace sim::portfolio
