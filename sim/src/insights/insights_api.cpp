/*
 * Answers three read-only queries: a paged trend list, one stock's trend with pivot levels, and
 * foreign net trading before midday. The two trend answers start from candles(), whose empty
 * result marks a stock to leave out, and readTrend turns the candles into a reading. The midday
 * answer instead adds up the minutes of the market's tape and ranks the stocks by net value.
 */
#include "insights/insights_api.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include "broker/pivots.hpp"
#include "insights/trend.hpp"
#include "market/instruments.hpp"
#include "marketdata/marketdata_api.hpp"

namespace sim::insights {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

constexpr std::size_t kMaxPageSize = 500;

std::string upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string queryText(const Request& req, const char* name) {
  const auto it = req.query.find(name);
  return it == req.query.end() ? "" : it->second;
}

// Gives a refusal to send back, or nothing when page and size are ready to use. Absent or empty
// parameters take their defaults.
std::optional<Response> readPage(const Request& req, std::size_t& page, std::size_t& size, std::size_t defaultSize) {
  auto number = [&](const char* name, std::size_t fallback, std::size_t& v) -> bool {
    const auto text = queryText(req, name);
    if (text.empty()) {
      v = fallback;
      return true;
    }
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text has to be a number: "12a" stops early and is refused, and so is "-1", as the
    // target is unsigned.
    return ec == std::errc() && ptr == text.data() + text.size();
  };
  if (!number("p", 0, page)) return fail(400, "p is a page index from 0");
  if (!number("s", defaultSize, size) || size == 0 || size > kMaxPageSize) return fail(400, "s is a page size from 1 to 500");
  return std::nullopt;
}

Json readingJson(const TrendReading& r) {
  return Json{{"trendPrice", r.trendPrice}, {"ma5", r.ma5},           {"ma10", r.ma10},  {"ma20", r.ma20},
              {"ma100", r.ma100},           {"isBullish", r.isBullish}, {"trend", r.trend}};
}

}  // namespace

void InsightsArea::registerRoutes(server::Router& api) {
  api.get("/analytics/trend-meter/", Guard::Access, [this](Request& r) { return trendList(r); });
  api.get("/analytics/trend-meter/{code}", Guard::Access, [this](Request& r) { return trendDetail(r); });
  api.get("/analytics/foreign/midday-activity", Guard::Access, [this](Request& r) { return middayActivity(r); });
}

// An empty result covers unknown codes, indices and suspended stocks alike. A non-empty one proves
// that quote and listing exist, which the callers rely on when they use those pointers unchecked.
std::vector<market::DailyCandle> InsightsArea::candles(const std::string& code) const {
  const market::Quote* q = deps_.market.quote(code);
  const market::Listing* listing = deps_.market.listing(code);
  if (!q || q->index || !listing || listing->suspend) return {};
  // The value 1 or 50 chosen by accel is also passed to pivotLevels in trendDetail, so the two
  // places must stay alike.
  return history_.candles(*q, listing->accel ? 1 : 50, market::jakartaDay(deps_.clock.wallNow()));
}

Response InsightsArea::trendList(Request& req) {
  std::size_t page = 0, size = 0;
  if (auto bad = readPage(req, page, size, 10)) return *bad;
  const auto trend = queryText(req, "trend");
  if (!trend.empty() && trend != "bullish" && trend != "bearish")
    return fail(400, "trend is bullish or bearish (none for all)");
  const auto search = upper(queryText(req, "q"));

  std::vector<std::string> codes;
  for (const auto& code : deps_.market.stockCodes())
    if (!candles(code).empty()) codes.push_back(code);
  // Today's ideas that still run, by stock.
  const auto ideas = broker::tradingIdeas(broker::IdeaInputs{
      deps_.seed, deps_.clock.wallNow(), codes, [this](const std::string& c) { return candles(c); }});

  Json out = Json::array();
  std::size_t matched = 0;
  for (const auto& code : codes) {
    const market::Listing* listing = deps_.market.listing(code);
    // The search text is already upper case. Codes are compared as they stand, names after
    // conversion.
    if (!search.empty() && code.find(search) == std::string::npos && upper(listing->name).find(search) == std::string::npos)
      continue;
    // Stocks with too short a history give no reading and are left out before the paging count.
    const auto reading = readTrend(candles(code));
    if (!reading) continue;
    if (!trend.empty() && reading->isBullish != (trend == "bullish")) continue;
    // Counts each match, even those outside the page. With page 2 and size 10 the first 20 matches
    // are passed over and the 21st opens the page; once the page is full, the rest add nothing.
    if (matched++ < page * size || out.size() >= size) continue;
    Json item = readingJson(*reading);
    item["code"] = code;
    item["name"] = listing->name;
    item["logo"] = deps_.baseUrl() + "/__sim/media/logo/" + code + ".svg";
    item["price"] = deps_.market.quote(code)->current;
    // The first idea for this stock that has not expired is shown. Without one the item has no
    // tradingIdea field.
    for (const auto& idea : ideas) {
      if (idea.code != code || idea.expired) continue;
      item["tradingIdea"] = Json{{"id", idea.id},         {"code", idea.code},   {"entry", idea.entry},
                                 {"target", idea.target}, {"stopLoss", idea.stopLoss}, {"status", idea.status},
                                 {"startedAt", broker::jakartaTimeText(idea.startedAt)}};
      break;
    }
    out.push_back(std::move(item));
  }
  return ok(out);
}

Response InsightsArea::trendDetail(Request& req) {
  const std::string code = upper(req.params["code"]);
  const auto all = candles(code);
  const auto reading = readTrend(all);
  // Unknown, suspended and index codes end here as well, since their empty candle list gives no
  // reading.
  if (!reading) return fail(404, "Trend meter not found");
  Json data = readingJson(*reading);
  data["trendPercent"] = reading->trendPercent;
  const auto today = market::jakartaDay(deps_.clock.wallNow());
  // The levels of the last finished day, like the pivot area's.
  Json pivot{{"supports", Json::array()}, {"resistances", Json::array()}};
  // Searching from the newest candle backwards skips today's, which can still change. If no
  // earlier day exists, the level lists stay empty and the pivot value is absent.
  const auto last = std::find_if(all.rbegin(), all.rend(), [&](const auto& c) { return c.day < today; });
  if (last != all.rend()) {
    const market::Listing* listing = deps_.market.listing(code);
    const auto levels = broker::pivotLevels(*last, false, listing->accel ? 1 : 50);
    pivot["supports"] = levels.supports;
    pivot["resistances"] = levels.resistances;
    // For example, high 1020, low 1000 and close 1015 give 1011.67, rounded to 1012.
    pivot["pivot"] = std::round(static_cast<double>(last->high + last->low + last->close) / 3.0);
  }
  data["pivot"] = pivot;
  data["updatedAt"] = broker::jakartaTimeText(deps_.clock.wallNow());
  return ok(data);
}

// Sums each stock's trading before midday, takes the foreign part from flowsOf, then splits the
// stocks into net buyers and net sellers. The summary covers all the stocks that traded, whatever
// page is asked for.
Response InsightsArea::middayActivity(Request& req) {
  std::size_t page = 0, size = 0;
  if (auto bad = readPage(req, page, size, 50)) return *bad;
  const auto now = deps_.clock.wallNow();
  const auto today = market::jakartaDay(now);

  struct Net {
    std::string code;
    double nval;
    std::int64_t nvol, bvol, svol;
  };
  std::vector<Net> buys, sells;
  marketdata::FlowFigures total;
  for (const auto& code : deps_.market.stockCodes()) {
    const auto* tape = deps_.market.tape().stock(code);
    if (!tape) continue;
    // The regular board of the first session, from the tape's minutes.
    marketdata::BoardFigures rg;
    for (const auto& [minute, m] : tape->minutes) {
      // Leaving the loop here relies on the minutes coming in ascending order. Minute 720, which
      // is 12:00, is already outside.
      if (minute >= kSessionOneEnd) break;
      const std::int64_t lot = m.buyLot + m.sellLot;
      rg.lot += lot;
      rg.freq += m.buyFreq + m.sellFreq;
      // The whole minute is valued at its last price, so this is an approximation of the traded
      // value.
      rg.val += static_cast<double>(lot) * static_cast<double>(m.last) * market::kLotShares;
    }
    if (rg.lot == 0) continue;
    const auto f = marketdata::flowsOf(code, today, marketdata::boardsOf(code, rg)).foreignRg;
    total.add(f);
    const double net = f.buyVal - f.sellVal;
    // Sellers are stored with the sign turned, so both lists sort largest first by the same rule:
    // buying 300 and selling 500 is listed as 200. A net of exactly zero counts in the total but
    // enters neither list.
    if (net > 0) buys.push_back({code, net, f.buyVol - f.sellVol, f.buyVol, f.sellVol});
    else if (net < 0) sells.push_back({code, -net, f.sellVol - f.buyVol, f.buyVol, f.sellVol});
  }
  // Equal values are ordered by code, so that rows keep their place from page to page.
  auto byValue = [](const Net& a, const Net& b) { return a.nval > b.nval || (a.nval == b.nval && a.code < b.code); };
  std::sort(buys.begin(), buys.end(), byValue);
  std::sort(sells.begin(), sells.end(), byValue);
  auto side = [](const Net& n) {
    return Json{{"code", n.code}, {"nval", std::round(n.nval)}, {"nvol", n.nvol}, {"bvol", n.bvol}, {"svol", n.svol}};
  };
  Json stocks = Json::array();
  const std::size_t rows = std::max(buys.size(), sells.size());
  // A row pairs the buyer and seller of equal rank, not one stock's two sides. With 3 buyers and 5
  // sellers there are 5 rows, and the last two have only "sell".
  for (std::size_t i = page * size; i < rows && i < (page + 1) * size; ++i) {
    Json row = Json::object();
    if (i < buys.size()) row["buy"] = side(buys[i]);
    if (i < sells.size()) row["sell"] = side(sells[i]);
    stocks.push_back(std::move(row));
  }
  // Figures stand as of the session's end once it is over.
  const auto sessionEnd = std::chrono::sys_seconds{std::chrono::sys_days{today}} + std::chrono::minutes{kSessionOneEnd} -
                          std::chrono::hours{7};
  // Noon in Jakarta is 05:00 UTC, hence the seven hours taken off. Before then the current time is
  // reported.
  const auto asOf = std::min<Clock::WallTime>(now, std::chrono::time_point_cast<Clock::WallTime::duration>(sessionEnd));
  Json summary{{"foreignBuyVal", std::round(total.buyVal)}, {"foreignSellVal", std::round(total.sellVal)},
               {"foreignBuyVol", total.buyVol},             {"foreignSellVol", total.sellVol},
               {"lastUpdate", broker::jakartaTimeText(asOf)}};
  return ok(Json{{"stocks", stocks}, {"summary", summary}});
}

}  // namespace sim::insights
