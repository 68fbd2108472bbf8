/*
 * Answers analytics requests on who traded what: summaries per stock and per broker, rankings,
 * pivot levels and trading ideas. No totals are kept between requests. The candles helper gets a
 * code's daily history from its current quote, eachFlow has each day in the range split into
 * broker participations, and the handlers add up those the filter admits before sorting and
 * paging. Pivot levels and ideas use the same candles without the flows. Handlers read their query
 * first through the read helpers, which return a refusal to send back, or nothing when all is
 * well.
 */
#include "broker/broker_api.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include "market/instruments.hpp"

namespace sim::broker {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;
using std::chrono::sys_days;

namespace {

// The refusal text in readPage spells this limit out, so change both together.
constexpr std::size_t kMaxPageSize = 500;

// Rounds to two decimals, halves away from zero: 1234.567 becomes 1234.57.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

// Lets codes in the path be typed in either case. The cast keeps toupper defined for bytes above
// 127.
std::string upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Uses find because the request is const here. A missing parameter and an empty one look the same
// to the callers.
std::string queryText(const Request& req, const char* name) {
  const auto it = req.query.find(name);
  return it == req.query.end() ? "" : it->second;
}

// Both ends are included, and readRange fills it only when start is not after end.
struct Range {
  sys_days start, end;
};

// The query's date range, or the refusal that names what is wrong.
std::optional<Response> readRange(const Request& req, Range& out) {
  // parseDate gives nothing for text it cannot read, so a missing date and a malformed one share
  // the refusal below. Equal dates pass and mean a single day.
  const auto start = parseDate(queryText(req, "start"));
  const auto end = parseDate(queryText(req, "end"));
  if (!start || !end) return fail(400, "start and end are required as dates written yyyy-MM-dd");
  if (*start > *end) return fail(400, "start is after end");
  out = {*start, *end};
  return std::nullopt;
}

// market ("" all, RG, NG, TN) and investor ("" all, A foreign, I domestic).
std::optional<Response> readFilter(const Request& req, Filter& out, bool withInvestor) {
  // A filter field left unset admits everything, so an absent parameter needs no branch of its
  // own. out.board may be left empty when the text is unknown, but then the request is refused.
  const auto market = queryText(req, "market");
  if (!market.empty()) {
    out.board = boardOf(market);
    if (!out.board) return fail(400, "market is RG, NG or TN (none for all boards)");
  }
  if (!withInvestor) return std::nullopt;
  const auto investor = queryText(req, "investor");
  // foreign has three states: true for A, false for I, and unset for both.
  if (investor == "A") out.foreign = true;
  else if (investor == "I") out.foreign = false;
  else if (!investor.empty()) return fail(400, "investor is A or I (none for all investors)");
  return std::nullopt;
}

// Without a fallback the flag is mandatory, since empty text then matches neither word and is
// refused. Only the exact words count: "1" and "TRUE" are refused.
std::optional<Response> readFlag(const Request& req, const char* name, bool& out, std::optional<bool> fallback) {
  const auto text = queryText(req, name);
  if (text.empty() && fallback) {
    out = *fallback;
    return std::nullopt;
  }
  if (text == "true") out = true;
  else if (text == "false") out = false;
  else return fail(400, std::string(name) + " is true or false");
  return std::nullopt;
}

// Reads p, counted from 0, and s. An absent p means the first page and an absent s the caller's
// default size.
std::optional<Response> readPage(const Request& req, std::size_t& page, std::size_t& size, std::size_t defaultSize) {
  auto number = [&](const char* name, std::size_t fallback, std::size_t& v) -> bool {
    const auto text = queryText(req, name);
    if (text.empty()) {
      v = fallback;
      return true;
    }
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up, so "12x" is refused. A minus sign fails as well, because the
    // target is unsigned, and so does a number too large for it.
    return ec == std::errc() && ptr == text.data() + text.size();
  };
  if (!number("p", 0, page)) return fail(400, "p is a page index from 0");
  if (!number("s", defaultSize, size) || size == 0 || size > kMaxPageSize) return fail(400, "s is a page size from 1 to 500");
  return std::nullopt;
}

// Takes the basis of the average apart from the value and lots shown, since the two differ in a
// net ranking. The average is per share, hence the lots times kLotShares; no lots gives 0 instead
// of a division by zero.
Json sideJson(const std::string& code, double val, std::int64_t lot, double avgVal, std::int64_t avgLot) {
  return Json{{"code", code}, {"val", val}, {"vol", lot},
              {"avg", avgLot > 0 ? round2(avgVal / static_cast<double>(avgLot * market::kLotShares)) : 0.0}};
}

// One side of a ranking: who (or what) bought and sold, gross or net, largest value first.
struct Side {
  std::string key;
  double val;
  std::int64_t lot;
  // The gross value and lots of this side, from which the average price comes. In a gross ranking
  // they equal val and lot.
  double avgVal;
  std::int64_t avgLot;
};

// Turns summed flows into two sorted lists. Take a broker that bought 30 lots for 3000 and sold 10
// for 1200: net, it appears only among the buyers with value 1800 and 20 lots, its average still
// taken from 3000 over 30 lots. Gross, it appears on both sides with its full figures.
void sideLists(const std::map<std::string, Flow>& flows, bool net, std::vector<Side>& buys, std::vector<Side>& sells) {
  for (const auto& [key, f] : flows) {
    if (net) {
      // The side follows from the value, not the lots. A key whose buying and selling values are
      // equal appears on neither side.
      const double n = f.buyVal - f.sellVal;
      // A net buyer shows what it netted at its buying price, a net seller at its selling price.
      if (n > 0) buys.push_back({key, n, f.buyLot - f.sellLot, f.buyVal, f.buyLot});
      else if (n < 0) sells.push_back({key, -n, f.sellLot - f.buyLot, f.sellVal, f.sellLot});
    } else {
      if (f.buyLot > 0) buys.push_back({key, f.buyVal, f.buyLot, f.buyVal, f.buyLot});
      if (f.sellLot > 0) sells.push_back({key, f.sellVal, f.sellLot, f.sellVal, f.sellLot});
    }
  }
  // Equal values fall back to the key, which is unique within a list. The order is thus fully
  // determined, and pages cut from it by separate requests fit together.
  auto byValue = [](const Side& a, const Side& b) { return a.val > b.val || (a.val == b.val && a.key < b.key); };
  std::sort(buys.begin(), buys.end(), byValue);
  std::sort(sells.begin(), sells.end(), byValue);
}

}  // namespace

void BrokerArea::registerRoutes(server::Router& api) {
  // Wraps a member function as a route handler. The handler keeps a pointer to this area, so the
  // area must outlive the router.
  auto bind = [this](Response (BrokerArea::*fn)(Request&)) {
    return [this, fn](Request& r) { return (this->*fn)(r); };
  };
  api.get("/analytics/broker", Guard::Access, bind(&BrokerArea::list));
  api.get("/analytics/broker/summary/{code}", Guard::Access, bind(&BrokerArea::summary));
  api.get("/analytics/broker/activity/{broker}", Guard::Access, bind(&BrokerArea::activity));
  api.get("/analytics/broker/top-stocks", Guard::Access, bind(&BrokerArea::topStocks));
  api.get("/analytics/broker/rank", Guard::Access, bind(&BrokerArea::rank));
  // "trading-idea" would also fit the {code} pattern of the next route. Keep it registered first
  // unless the router is known to prefer fixed segments.
  api.get("/analytics/pivot/trading-idea", Guard::Access, bind(&BrokerArea::ideas));
  api.get("/analytics/pivot/{code}", Guard::Access, bind(&BrokerArea::pivot));
}

void BrokerArea::reset() {
  // History and flows restart from the same seed; reset both together, as the flows are derived
  // from the history's candles.
  history_.reset(deps_.seed);
  flows_.reset(deps_.seed);
}

std::vector<market::DailyCandle> BrokerArea::candles(const std::string& code) const {
  const market::Quote* q = deps_.market.quote(code);
  // An unknown code has no days, so callers get an empty list and not an error.
  if (!q) return {};
  const market::Listing* listing = q->index ? nullptr : deps_.market.listing(code);
  // The lowest price allowed is 1 for a listing with accel set and 50 for everything else,
  // including an index, for which no listing is looked up. pivot repeats this choice and must stay
  // in step.
  const std::int64_t floorPrice = listing && listing->accel ? 1 : 50;
  return history_.candles(*q, floorPrice, market::jakartaDay(deps_.clock.wallNow()));
}

void BrokerArea::eachFlow(const std::string& code, sys_days start, sys_days end,
                          const std::function<void(const Participation&)>& visit) const {
  const market::Quote* q = deps_.market.quote(code);
  // Brokers do not trade an index, so it ends here without a visit, just as an unknown code does.
  if (!q || q->index) return;
  for (const auto& c : candles(code)) {
    // Both range ends are included. Days the history does not cover are simply not visited, so a
    // wide range gives fewer days and no error.
    if (c.day < start || c.day > end) continue;
    for (const auto& p : flows_.day(code, c, false)) visit(p);
  }
}

Response BrokerArea::list(Request&) {
  Json out = Json::array();
  for (const auto& b : brokers()) out.push_back({{"code", b.code}, {"name", b.name}, {"type", b.type}});
  return ok(out);
}

Response BrokerArea::summary(Request& req) {
  const std::string code = upper(req.params["code"]);
  const market::Quote* q = deps_.market.quote(code);
  // An index has a quote but no broker flows, so it is answered like an unknown stock.
  if (!q || q->index) return fail(404, "Stock not found");
  Range range;
  Filter filter;
  bool net = false;
  if (auto bad = readRange(req, range)) return *bad;
  if (auto bad = readFilter(req, filter, true)) return *bad;
  if (auto bad = readFlag(req, "net", net, false)) return *bad;

  std::map<std::string, Flow> byBroker;
  double foreignBuy = 0, foreignSell = 0;
  eachFlow(code, range.start, range.end, [&](const Participation& p) {
    // The foreign totals follow the board filter but not the investor filter, so they stay the
    // same whether the caller asks for foreign, domestic or all investors.
    if (p.foreign && (!filter.board || p.board == *filter.board)) {
      foreignBuy += p.flow.buyVal;
      foreignSell += p.flow.sellVal;
    }
    // The entry is created on first use, so a broker with nothing admitted is absent from the map.
    if (filter.admits(p)) byBroker[brokers()[p.broker].code] += p.flow;
  });
  std::vector<Side> buys, sells;
  sideLists(byBroker, net, buys, sells);
  auto rows = [](const std::vector<Side>& side) {
    Json out = Json::array();
    for (const auto& s : side) {
      Json row = sideJson(s.key, s.val, s.lot, s.avgVal, s.avgLot);
      // The index can be used unchecked because each key was taken from brokers() above.
      row["type"] = brokers()[*brokerIndex(s.key)].type;
      out.push_back(row);
    }
    return out;
  };
  Json data{{"buys", rows(buys)}, {"sells", rows(sells)}, {"foreign", {{"foreignBuyVal", foreignBuy}, {"foreignSellVal", foreignSell}}}};
  // The gauge: the five largest buyers' share of what the five largest on both sides moved; left out
  // when nothing traded.
  double top = 0, bottom = 0;
  // The lists are already sorted by value, so the first five entries are the largest; a shorter
  // list just adds up what it has.
  for (std::size_t i = 0; i < 5 && i < buys.size(); ++i) top += buys[i].val;
  for (std::size_t i = 0; i < 5 && i < sells.size(); ++i) bottom += sells[i].val;
  // Kept to four decimals. With 600 on the buying side and 400 on the selling side it is 0.6; 0.5
  // means balance.
  if (top + bottom > 0) data["actionRate"] = std::round(top / (top + bottom) * 10000.0) / 10000.0;
  return ok(data);
}

Response BrokerArea::activity(Request& req) {
  const std::string broker = upper(req.params["broker"]);
  Range range;
  Filter filter;
  bool net = false;
  std::size_t page = 0, size = 0;
  if (auto bad = readRange(req, range)) return *bad;
  if (auto bad = readFilter(req, filter, true)) return *bad;
  if (auto bad = readFlag(req, "net", net, false)) return *bad;
  if (auto bad = readPage(req, page, size, 50)) return *bad;
  // A member not on the list traded nothing.
  const auto index = brokerIndex(broker);
  // Comes after the query checks, so a malformed query is refused even for an unknown broker.
  if (!index) return ok(Json::array());

  std::map<std::string, Flow> byStock;
  // Flows can only be walked stock by stock, so each request goes through the whole market and
  // keeps this broker's share.
  for (const auto& code : deps_.market.stockCodes()) {
    eachFlow(code, range.start, range.end, [&](const Participation& p) {
      if (p.broker == *index && filter.admits(p)) byStock[code] += p.flow;
    });
  }
  std::vector<Side> buys, sells;
  sideLists(byStock, net, buys, sells);
  Json out = Json::array();
  const std::size_t rows = std::max(buys.size(), sells.size());
  // A row pairs the buy and the sell of equal rank, which are usually different stocks. With 7
  // buys and 3 sells there are 7 rows, and the last four have no "sell". Page 1 of size 50 covers
  // ranks 50 to 99; a page past the end is an empty list.
  for (std::size_t i = page * size; i < rows && i < (page + 1) * size; ++i) {
    Json row = Json::object();
    if (i < buys.size()) row["buy"] = sideJson(buys[i].key, buys[i].val, buys[i].lot, buys[i].avgVal, buys[i].avgLot);
    if (i < sells.size()) row["sell"] = sideJson(sells[i].key, sells[i].val, sells[i].lot, sells[i].avgVal, sells[i].avgLot);
    out.push_back(row);
  }
  return ok(out);
}

Response BrokerArea::topStocks(Request& req) {
  Range range;
  Filter filter;
  std::size_t page = 0, size = 0;
  if (auto bad = readRange(req, range)) return *bad;
  if (auto bad = readFilter(req, filter, true)) return *bad;
  if (auto bad = readPage(req, page, size, 50)) return *bad;
  struct Row {
    std::string code;
    Flow flow;
  };
  std::vector<Row> rows;
  for (const auto& code : deps_.market.stockCodes()) {
    Row row{code, {}};
    eachFlow(code, range.start, range.end, [&](const Participation& p) {
      if (filter.admits(p)) row.flow += p.flow;
    });
    // Stocks in which nothing passed the filter are left out instead of being listed with zeros.
    if (row.flow.buyLot + row.flow.sellLot > 0) rows.push_back(row);
  }
  // Each trade has a buyer and a seller: a stock's day counts both sides once.
  auto value = [](const Flow& f) { return (f.buyVal + f.sellVal) / 2; };
  // Equal values are ordered by code, so the pages stay consistent between requests.
  std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    return value(a.flow) > value(b.flow) || (value(a.flow) == value(b.flow) && a.code < b.code);
  });
  Json out = Json::array();
  for (std::size_t i = page * size; i < rows.size() && i < (page + 1) * size; ++i) {
    const auto& f = rows[i].flow;
    // Whole-number halving drops an odd lot, which can arise when the filter admits the two sides
    // unequally: 4 bought and 3 sold give 3. A total of 1 gives 0 lots, the case the average below
    // guards against.
    const std::int64_t lot = (f.buyLot + f.sellLot) / 2;
    const double val = value(f);
    out.push_back({{"code", rows[i].code}, {"val", val}, {"lot", lot}, {"freq", (f.buyFreq + f.sellFreq) / 2},
                   {"avg", lot > 0 ? round2(val / static_cast<double>(lot * market::kLotShares)) : 0.0}});
  }
  return ok(out);
}

Response BrokerArea::rank(Request& req) {
  Range range;
  Filter filter;
  if (auto bad = readRange(req, range)) return *bad;
  if (auto bad = readFilter(req, filter, true)) return *bad;
  // Indexed by a broker's position in brokers(), the same number p.broker carries, so no lookup by
  // code is needed.
  std::vector<Flow> byBroker(brokers().size());
  for (const auto& code : deps_.market.stockCodes()) {
    eachFlow(code, range.start, range.end, [&](const Participation& p) {
      if (filter.admits(p)) byBroker[p.broker] += p.flow;
    });
  }
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < byBroker.size(); ++i)
    if (byBroker[i].buyLot + byBroker[i].sellLot > 0) order.push_back(i);
  // Buying and selling are added without halving, unlike in topStocks, because here they are one
  // broker's own two sides. Brokers with equal totals keep their order in brokers().
  auto total = [&](std::size_t i) { return byBroker[i].buyVal + byBroker[i].sellVal; };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return total(a) > total(b) || (total(a) == total(b) && a < b); });
  Json out = Json::array();
  for (const auto i : order) {
    const auto& f = byBroker[i];
    // nVal is negative for a net seller: 300 bought and 500 sold give a tVal of 800 and an nVal of
    // -200.
    out.push_back({{"code", brokers()[i].code}, {"type", brokers()[i].type}, {"tVal", f.buyVal + f.sellVal},
                   {"nVal", f.buyVal - f.sellVal}, {"bVal", f.buyVal}, {"sVal", f.sellVal},
                   {"tVol", f.buyLot + f.sellLot}, {"tFreq", f.buyFreq + f.sellFreq}});
  }
  return ok(out);
}

std::vector<TradingIdea> BrokerArea::allIdeas() const {
  std::vector<std::string> codes;
  for (const auto& code : deps_.market.stockCodes()) {
    const auto* listing = deps_.market.listing(code);
    // Suspended stocks and codes without a listing get no ideas.
    if (listing && !listing->suspend) codes.push_back(code);
  }
  return tradingIdeas(IdeaInputs{deps_.seed, deps_.clock.wallNow(), codes, [this](const std::string& c) { return candles(c); }});
}

Json BrokerArea::ideaJson(const TradingIdea& idea) const {
  return Json{{"id", idea.id},
              {"code", idea.code},
              {"company", {{"logo", deps_.baseUrl() + "/__sim/media/logo/" + idea.code + ".svg"}}},
              {"entry", idea.entry},
              {"target", idea.target},
              {"targetP", idea.targetP},
              {"stopLoss", idea.stopLoss},
              {"stopLossP", idea.stopLossP},
              {"startedAt", jakartaTimeText(idea.startedAt)},
              {"expiredAt", jakartaTimeText(idea.expiredAt)},
              {"status", idea.status},
              {"expired", idea.expired},
              {"notes", idea.notes}};
}

Response BrokerArea::pivot(Request& req) {
  const std::string code = upper(req.params["code"]);
  bool withIdea = false;
  if (auto bad = readFlag(req, "idea", withIdea, false)) return *bad;
  const market::Quote* q = deps_.market.quote(code);
  if (!q) return fail(404, "Stock not found");
  // An index is accepted here, unlike in summary, since levels need only candles.
  const auto all = candles(code);
  const auto today = market::jakartaDay(deps_.clock.wallNow());
  // From the last finished day.
  auto last = std::find_if(all.rbegin(), all.rend(), [&](const auto& c) { return c.day < today; });
  // Both lists exist from the start, so a code with no finished day still answers with empty
  // arrays.
  Json data{{"supports", Json::array()}, {"resistances", Json::array()}};
  if (last != all.rend()) {
    const market::Listing* listing = q->index ? nullptr : deps_.market.listing(code);
    const auto levels = pivotLevels(*last, q->index, listing && listing->accel ? 1 : 50);
    data["supports"] = levels.supports;
    data["resistances"] = levels.resistances;
  }
  // Takes the first idea for this code that has not expired. Without one the "idea" key is absent,
  // not null.
  if (withIdea && !q->index) {
    for (const auto& idea : allIdeas()) {
      if (idea.code == code && !idea.expired) {
        data["idea"] = ideaJson(idea);
        break;
      }
    }
  }
  return ok(data);
}

Response BrokerArea::ideas(Request& req) {
  bool expired = false;
  std::size_t page = 0, size = 0;
  // No fallback is given, so the caller must say whether it wants expired or current ideas.
  if (auto bad = readFlag(req, "expired", expired, std::nullopt)) return *bad;
  if (auto bad = readPage(req, page, size, 10)) return *bad;
  std::vector<TradingIdea> chosen;
  for (auto& idea : allIdeas())
    if (idea.expired == expired) chosen.push_back(std::move(idea));
  Json out = Json::array();
  // Paging counts only the chosen ideas, so p=1 with the default size of 10 starts at the eleventh
  // match.
  for (std::size_t i = page * size; i < chosen.size() && i < (page + 1) * size; ++i) out.push_back(ideaJson(chosen[i]));
  return ok(out);
}

}  // namespace sim::broker
