#include "tradebook/tradebook_api.hpp"

#include <optional>

#include "catalog/catalog_api.hpp"

namespace sim::tradebook {
using market::StockTape;
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

constexpr const char* kNoTrades = "No trades today";
constexpr const char* kUnknown = "Company not found";

// "1,234,567", as the client shows lots.
std::string grouped(std::int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  const std::size_t lead = digits.size() % 3;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i && (i % 3) == lead % 3) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

// The first minute to answer: the client sends the time of the last item it holds, which is answered again
// (the current minute still grows). Nothing when the cursor is not a time of the day.
std::optional<int> cursorOf(const Request& req) {
  const auto it = req.query.find("cursor");
  if (it == req.query.end() || it->second.empty()) return 0;
  if (it->second.size() != 5) return std::nullopt;
  const int m = market::minuteOf(it->second);
  if (m < 0) return std::nullopt;
  return m;
}

Response badCursor() { return fail(400, "cursor must be a time of the day (HH:MM)"); }

Json timeRow(int minute, std::int64_t bid, std::int64_t offer) {
  return Json{{"time", market::minuteText(minute)},
              {"bid", bid},
              {"offer", offer},
              {"bidF", grouped(bid)},
              {"offerF", grouped(offer)}};
}

Json timeBook(const StockTape& t, Json items) {
  return Json{{"items", std::move(items)},
              {"totalBid", t.buyLot},
              {"totalOffer", t.sellLot},
              {"prePostLot", t.prePostLot}};
}

}  // namespace

void TradeBookArea::registerRoutes(server::Router& api) {
  auto bind = [this](Response (TradeBookArea::*fn)(Request&)) {
    return [this, fn](Request& r) { return (this->*fn)(r); };
  };
  api.get("/trade-book/trade-book/{code}/time", Guard::Access, bind(&TradeBookArea::time));
  api.get("/trade-book/trade-book/{code}/chart", Guard::Access, bind(&TradeBookArea::chart));
  api.get("/trade-book/trade-book/{code}/price", Guard::Access, bind(&TradeBookArea::price));
  api.get("/trade-book/chart/{code}/price", Guard::Access, bind(&TradeBookArea::priceChart));
}

// The tape of the path's stock; null with `error` set when the stock is unknown or has not traded today.
const StockTape* TradeBookArea::stockTape(Request& req, Response& error) const {
  const std::string code = catalog::normalizeCode(req.params["code"]);
  if (!deps_.market.listing(code)) {
    error = fail(404, kUnknown);
    return nullptr;
  }
  const StockTape* tape = deps_.market.tape().stock(code);
  if (!tape) error = fail(404, kNoTrades);
  return tape;
}

Response TradeBookArea::time(Request& req) {
  Response error;
  const StockTape* tape = stockTape(req, error);
  if (!tape) return error;
  const auto from = cursorOf(req);
  if (!from) return badCursor();
  Json items = Json::array();
  for (auto it = tape->minutes.lower_bound(*from); it != tape->minutes.end() && items.size() < kPageSize; ++it) {
    const auto& m = it->second;
    if (m.buyFreq + m.sellFreq == 0) continue;  // an auction print alone
    items.push_back(timeRow(it->first, m.buyLot, m.sellLot));
  }
  return ok(timeBook(*tape, std::move(items)));
}

// The intraday buy/sell chart: buy and sell lots summed from the start of the day up to each minute, so
// both lines only rise and the gap between them is the day's imbalance so far.
Response TradeBookArea::chart(Request& req) {
  Response error;
  const StockTape* tape = stockTape(req, error);
  if (!tape) return error;
  const auto from = cursorOf(req);
  if (!from) return badCursor();
  Json items = Json::array();
  std::int64_t buy = 0, sell = 0;
  for (const auto& [minute, m] : tape->minutes) {
    if (items.size() >= kPageSize) break;
    buy += m.buyLot;
    sell += m.sellLot;
    if (minute < *from || m.buyFreq + m.sellFreq == 0) continue;
    items.push_back(timeRow(minute, buy, sell));
  }
  return ok(timeBook(*tape, std::move(items)));
}

Response TradeBookArea::price(Request& req) {
  Response error;
  const StockTape* tape = stockTape(req, error);
  if (!tape) return error;
  Json items = Json::array();
  for (auto it = tape->prices.rbegin(); it != tape->prices.rend(); ++it) {
    const auto& p = it->second;
    items.push_back({{"price", it->first},
                     {"bidLot", p.buyLot},
                     {"bidFreq", p.buyFreq},
                     {"offerLot", p.sellLot},
                     {"offerFreq", p.sellFreq},
                     {"prePostLot", p.prePostLot},
                     {"prePostFreq", p.prePostFreq}});
  }
  return ok(Json{{"items", std::move(items)},
                 {"totalBidLot", tape->buyLot},
                 {"totalBidFreq", tape->buyFreq},
                 {"totalOfferLot", tape->sellLot},
                 {"totalOfferFreq", tape->sellFreq},
                 {"prePostLot", tape->prePostLot},
                 {"prePostFreq", tape->prePostFreq}});
}

// The last price of each minute from the cursor on, all in one answer: the line is not paged, so a chart opened
// late in the day has the whole day at once. An index answers its points (its value divided by the index scale).
Response TradeBookArea::priceChart(Request& req) {
  const std::string code = catalog::normalizeCode(req.params["code"]);
  const auto from = cursorOf(req);
  if (!from) return badCursor();
  Json items = Json::array();
  if (deps_.market.indexListing(code)) {
    const auto* values = deps_.market.tape().index(code);
    if (!values) return fail(404, kNoTrades);
    for (auto it = values->lower_bound(*from); it != values->end(); ++it)
      items.push_back({{"time", market::minuteText(it->first)},
                       {"price", static_cast<double>(it->second) / static_cast<double>(market::kIndexScale)}});
    return ok(std::move(items));
  }
  Response error;
  const StockTape* tape = stockTape(req, error);
  if (!tape) return error;
  for (auto it = tape->minutes.lower_bound(*from); it != tape->minutes.end(); ++it)
    items.push_back({{"time", market::minuteText(it->first)}, {"price", it->second.last}});
  return ok(std::move(items));
}

}  // namespace sim::tradebook
