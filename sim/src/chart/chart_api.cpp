/*
 * Answers the requests behind the chart: daily candles as JSON behind an access guard, and the
 * HTML page with its script without one. The history path turns the symbol into a market code,
 * looks up its quote and lets history_ produce the candles for the clock's Jakarta day. A control
 * switch sets fail_, which page writes into the configuration inside the HTML, so a change reaches
 * a browser only when the page is loaded again. reset turns the switch off and restarts history_
 * from the configured seed.
 */
#include "chart/chart_api.hpp"

#include <cctype>
#include <charconv>
#include <optional>

namespace sim::chart {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

constexpr const char* kConfigMark = "__CHART_CONFIG__";

// The cast to unsigned char matters: std::toupper is undefined for a negative char, which any
// non-ASCII byte may be.
std::string upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A query value as whole seconds; nothing when absent, an error text when malformed.
std::optional<std::int64_t> secondsOf(const Request& req, const char* name, bool& bad) {
  // bad is set but never cleared, so one flag can serve several calls. Malformed text still
  // returns a value, so the caller has to test bad first: "12x" parses as 12 but stops before the
  // end and is marked bad.
  const auto it = req.query.find(name);
  if (it == req.query.end() || it->second.empty()) return std::nullopt;
  std::int64_t v = 0;
  const auto* end = it->second.data() + it->second.size();
  const auto [ptr, ec] = std::from_chars(it->second.data(), end, v);
  if (ec != std::errc() || ptr != end) bad = true;
  return v;
}

// JSON inside a <script> element must not be able to close it.
std::string scriptSafe(const std::string& json) {
  std::string out;
  for (char c : json) {
    if (c == '<') out += "\\u003c";
    else if (c == '>') out += "\\u003e";
    else if (c == '&') out += "\\u0026";
    else out += c;
  }
  return out;
}

}  // namespace

std::string ChartArea::codeOfSymbol(const std::string& symbol) {
  // Upper-casing comes first so that "idx:" is recognised as the prefix too. COMPOSITE is accepted
  // with or without the prefix.
  std::string code = upper(symbol);
  if (code.rfind("IDX:", 0) == 0) code = code.substr(4);
  if (code == "COMPOSITE") return market::indices().front().code;
  return code;
}

void ChartArea::registerRoutes(server::Router& api, server::Router& control, server::Router& site) {
  api.get("/chart/history", Guard::Access, [this](Request& r) { return history(r); });
  site.get("/chart", Guard::None, [this](Request& r) { return page(r); });
  site.get("/chart/chart.js", Guard::None, [this](Request& r) { return script(r); });
  control.get("/chart-page", Guard::None, [this](Request&) { return ok(Json{{"fail", fail_}}); });
  control.post("/chart-page", Guard::None, [this](Request& req) {
    if (!req.json.is_object() || !req.json.contains("fail") || !req.json["fail"].is_boolean())
      return fail(400, "fail (true or false) is required");
    fail_ = req.json["fail"].get<bool>();
    return ok(Json{{"fail", fail_}}, fail_ ? "The chart page reports an error once it has the token" : "The chart page draws");
  });
}

void ChartArea::reset() {
  fail_ = false;
  history_.reset(deps_.seed);
}

Response ChartArea::history(Request& req) {
  const auto sym = req.query.find("symbol");
  if (sym == req.query.end() || sym->second.empty()) return fail(400, "symbol is required");
  const auto res = req.query.find("resolution");
  const std::string resolution = res == req.query.end() || res->second.empty() ? "D" : upper(res->second);
  if (resolution != "D" && resolution != "1D") return fail(400, "Only the daily resolution (D) is served");
  bool bad = false;
  const auto from = secondsOf(req, "from", bad);
  const auto to = secondsOf(req, "to", bad);
  if (bad) return fail(400, "from and to are whole seconds since 1970");

  const std::string code = codeOfSymbol(sym->second);
  const market::Quote* q = deps_.market.quote(code);
  if (!q) return fail(404, "Symbol not found");
  // An index has no listing here and so takes the floor of 50; only a listing with accel set gets
  // 1.
  const market::Listing* listing = q->index ? nullptr : deps_.market.listing(code);
  const std::int64_t floorPrice = listing && listing->accel ? 1 : 50;
  const double scale = q->index ? static_cast<double>(market::kIndexScale) : 1.0;
  const auto today = market::jakartaDay(deps_.clock.wallNow());

  Json candles = Json::array();
  for (const auto& c : history_.candles(*q, floorPrice, today)) {
    // A candle's time is midnight UTC of its day and both limits are inclusive. A from one second
    // past midnight therefore drops that whole day: with 86401, the candle at 86400 is skipped.
    const std::int64_t time = std::chrono::duration_cast<std::chrono::seconds>(c.day.time_since_epoch()).count();
    if ((from && time < *from) || (to && time > *to)) continue;
    // Index levels are held as integers multiplied by kIndexScale and are divided back here; stock
    // prices stay whole numbers in the JSON.
    auto value = [&](std::int64_t v) -> Json {
      if (q->index) return static_cast<double>(v) / scale;
      return v;
    };
    candles.push_back({{"time", time}, {"date", market::isoDate(c.day)}, {"open", value(c.open)}, {"high", value(c.high)},
                       {"low", value(c.low)}, {"close", value(c.close)}, {"volume", c.volume}});
  }
  return ok(Json{{"symbol", "IDX:" + code}, {"code", code}, {"resolution", "D"}, {"index", q->index}, {"candles", candles}});
}

Response ChartArea::page(Request& req) {
  // Framed only by the desktop host's page and by pages of this same origin (the browser build).
  const std::string own = "http://" + req.header("host");
  const Json config{{"parentOrigins", Json::array({"app://localhost", own})}, {"fail", fail_}};
  std::string html = chartPageHtml();
  const auto at = html.find(kConfigMark);
  // Only the first mark is replaced, and a page without one goes out unchanged.
  if (at != std::string::npos) html.replace(at, std::string(kConfigMark).size(), scriptSafe(config.dump()));
  Response r;
  r.contentType = "text/html; charset=utf-8";
  r.raw = std::move(html);
  // With script-src 'self' the browser refuses inline code, so the page's logic has to come from
  // /chart/chart.js. no-store keeps a cached copy from showing an old fail value.
  r.headers = {
      {"Content-Security-Policy",
       "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; connect-src 'self'; "
       "frame-ancestors 'self' app://localhost app:"},
      {"Cache-Control", "no-store"},
      {"X-Content-Type-Options", "nosniff"},
  };
  return r;
}

Response ChartArea::script(Request&) {
  Response r;
  r.contentType = "text/javascript; charset=utf-8";
  r.raw = chartPageScript();
  r.headers = {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}};
  return r;
}

}  // namespace sim::chart
