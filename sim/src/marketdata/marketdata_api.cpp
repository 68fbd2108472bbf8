/*
 * Answers requests for the day's board totals, foreign and domestic activity, world quotes and the
 * most traded stocks, storing none of these figures. stockDay supplies a stock's regular board,
 * from its quote for today or from history_ for a past weekday; boardsOf derives the other two
 * boards from it, and flowsOf cuts each board into a foreign and a domestic part. The cuts come
 * from unitOf, a hash of text and salt, so repeated requests over the same input agree with each
 * other.
 */
#include "marketdata/marketdata_api.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace sim::marketdata {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

// A stable number in [0, 1) per text and salt.
double unitOf(const std::string& text, std::uint64_t salt) {
  // The salt enters before the text, so one code gives different draws for different salts.
  // Changing a constant here shifts the board shares, the foreign shares and the world quotes
  // together.
  std::uint64_t h = 1469598103934665603ull ^ (salt * 0x9E3779B97F4A7C15ull);
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  // Dropping 11 of the 64 bits leaves 53, which a double holds exactly, and the divisor is 2 to
  // the 53rd, so the result can be 0 but never reaches 1.
  return static_cast<double>(h >> 11) / 9007199254740992.0;
}

std::int64_t share(std::int64_t whole, double fraction) {
  return static_cast<std::int64_t>(std::floor(static_cast<double>(whole) * fraction));
}

double round2(double v) { return std::round(v * 100.0) / 100.0; }

// Money is rounded to whole Rupiah only here, on the way out; volumes and counts are integers
// already.
Json figures(const FlowFigures& f) {
  return Json{{"buyVal", std::round(f.buyVal)}, {"sellVal", std::round(f.sellVal)}, {"buyVol", f.buyVol},
              {"sellVol", f.sellVol},           {"buyFreq", f.buyFreq},             {"sellFreq", f.sellFreq}};
}

// The buy and sell shares apply independently to the same board, so a group may buy more than it
// sells. Values stay fractional while lots and trades are floored, and rest hands the lost
// fraction to the other group.
FlowFigures split(const BoardFigures& board, double buyShare, double sellShare) {
  FlowFigures f;
  f.buyVal = board.val * buyShare;
  f.sellVal = board.val * sellShare;
  f.buyVol = share(board.lot, buyShare);
  f.sellVol = share(board.lot, sellShare);
  f.buyFreq = share(board.freq, buyShare);
  f.sellFreq = share(board.freq, sellShare);
  return f;
}

// Takes the complement by subtraction rather than by a second share, so the two groups add up to
// the board on each side. With 1,000 lots traded and 333 bought by the foreign group, the domestic
// group bought exactly 667.
FlowFigures rest(const BoardFigures& board, const FlowFigures& foreign) {
  FlowFigures d;
  d.buyVal = board.val - foreign.buyVal;
  d.sellVal = board.val - foreign.sellVal;
  d.buyVol = board.lot - foreign.buyVol;
  d.sellVol = board.lot - foreign.sellVol;
  d.buyFreq = board.freq - foreign.buyFreq;
  d.sellFreq = board.freq - foreign.sellFreq;
  return d;
}

// One fixed world quote that global moves around its previous close. prevClose must not be 0,
// since the percentage change is divided by it.
struct GlobalListing {
  const char* code;
  const char* name;
  double prevClose;
  double swing;  // the day's largest move, as a fraction
};

// The tables are static, so the returned reference stays valid after the call. An unknown kind
// gives the empty table, which global turns into a 404.
const std::vector<GlobalListing>& globalListings(const std::string& kind) {
  static const std::vector<GlobalListing> indices = {
      {"NRDX", "Northern Exchange 100", 18452.30, 0.012}, {"ATLC", "Atlantic Industrial Average", 42310.75, 0.009},
      {"PCFN", "Pacific Nine Composite", 3321.48, 0.011}, {"HRBR", "Harbour Hang Index", 19874.12, 0.016},
      {"SKRA", "Sakura 225", 38762.90, 0.013},            {"STRT", "Straits Times Board", 3412.66, 0.007},
      {"EURX", "Euro Fifty", 4921.05, 0.010},             {"KSPX", "Korea Peninsula Index", 2584.37, 0.014},
  };
  static const std::vector<GlobalListing> commodities = {
      {"GOLD", "Gold (USD/oz)", 2387.40, 0.008},        {"SILV", "Silver (USD/oz)", 28.74, 0.015},
      {"BRNT", "Brent Crude (USD/bbl)", 82.16, 0.018},  {"COAL", "Newcastle Coal (USD/t)", 134.50, 0.021},
      {"CPO", "Crude Palm Oil (MYR/t)", 3912.00, 0.012}, {"NICK", "Nickel (USD/t)", 17240.00, 0.017},
      {"COPR", "Copper (USD/t)", 9485.50, 0.011},
  };
  static const std::vector<GlobalListing> currencies = {
      {"USDIDR", "US Dollar / Rupiah", 15865.00, 0.004}, {"EURIDR", "Euro / Rupiah", 17204.50, 0.005},
      {"JPYIDR", "Yen / Rupiah", 105.62, 0.006},         {"SGDIDR", "Singapore Dollar / Rupiah", 11798.30, 0.004},
      {"CNYIDR", "Yuan / Rupiah", 2190.45, 0.004},       {"AUDIDR", "Australian Dollar / Rupiah", 10472.80, 0.006},
  };
  static const std::vector<GlobalListing> none;
  if (kind == "index") return indices;
  if (kind == "commodity") return commodities;
  if (kind == "currency") return currencies;
  return none;
}

}  // namespace

void FlowFigures::add(const FlowFigures& o) {
  buyVal += o.buyVal;
  sellVal += o.sellVal;
  buyVol += o.buyVol;
  sellVol += o.sellVol;
  buyFreq += o.buyFreq;
  sellFreq += o.sellFreq;
}

// Keeps the boards and groups apart while days and stocks are summed; foreignDomestic merges the
// boards only at the end, because it reports both the totals and the single boards.
void Flows::add(const Flows& o) {
  foreignRg.add(o.foreignRg);
  foreignNg.add(o.foreignNg);
  foreignTn.add(o.foreignTn);
  domesticRg.add(o.domesticRg);
  domesticNg.add(o.domesticNg);
  domesticTn.add(o.domesticTn);
}

// Uses the code without the day, so a stock keeps the same board shares on all days. The
// negotiated share runs from 0.04 to just under 0.22. A draw of 0.5 gives 0.13, so 10,050 regular
// lots in 600 trades become 1,306 negotiated lots (1,306.5 floored) in 3 trades (600 * 0.0052 =
// 3.12).
DayBoards boardsOf(const std::string& code, const BoardFigures& regular) {
  DayBoards d;
  d.rg = regular;
  // Negotiated deals are few and large; the cash board is a sliver of the regular one.
  const double ng = 0.04 + 0.18 * unitOf(code, 11);
  d.ng.val = std::round(regular.val * ng);
  d.ng.lot = share(regular.lot, ng);
  d.ng.freq = share(regular.freq, ng / 25);
  // Between 0.001 and 0.005 of the regular board. A draw of 0.5 gives 0.003, so 10,050 lots yield
  // 30 cash lots, while a stock with 100 regular lots floors to 0.
  const double tn = 0.001 + 0.004 * unitOf(code, 12);
  d.tn.val = std::round(regular.val * tn);
  d.tn.lot = share(regular.lot, tn);
  d.tn.freq = share(regular.freq, tn * 2);
  return d;
}

Flows flowsOf(const std::string& code, std::chrono::sys_days day, const DayBoards& boards) {
  // The day is added as a count of days since the epoch, so the key changes daily while the plain
  // code does not.
  const std::string key = code + "@" + std::to_string(day.time_since_epoch().count());
  Flows f;
  auto group = [&](const BoardFigures& board, std::uint64_t salt, FlowFigures& foreign, FlowFigures& domestic) {
    // The base share, 0.15 to 0.45, belongs to the stock and board; the day then moves buying and
    // selling separately by up to 0.06 either way. A base of 0.30 with day draws of 0.75 and 0.25
    // gives a buy share of 0.33 and a sell share of 0.27.
    const double base = 0.15 + 0.3 * unitOf(code, salt);
    const double buy = std::clamp(base + 0.12 * (unitOf(key, salt + 1) - 0.5), 0.02, 0.9);
    const double sell = std::clamp(base + 0.12 * (unitOf(key, salt + 2) - 0.5), 0.02, 0.9);
    foreign = split(board, buy, sell);
    domestic = rest(board, foreign);
  };
  // Each group call uses its salt and the two after it, so the starting salts must stay at least 3
  // apart or two boards would share a draw.
  group(boards.rg, 21, f.foreignRg, f.domesticRg);
  group(boards.ng, 31, f.foreignNg, f.domesticNg);
  group(boards.tn, 41, f.foreignTn, f.domesticTn);
  return f;
}

std::optional<std::chrono::sys_days> parseIsoDate(const std::string& text) {
  // The length test comes first, since the fixed positions read below need all ten characters.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto digits = [&](std::size_t from, std::size_t n) -> int {
    int v = 0;
    for (std::size_t i = from; i < from + n; ++i) {
      // Signs and spaces are refused along with letters. The -1 cannot be mistaken for a value, as
      // a run of digits is never negative.
      if (text[i] < '0' || text[i] > '9') return -1;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
  if (y < 0 || m < 0 || d < 0) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                        std::chrono::day{static_cast<unsigned>(d)}};
  // Catches well-formed text that is no calendar day, such as month 13, day 00 or 30 February.
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days{ymd};
}

void MarketDataArea::registerRoutes(server::Router& api) {
  // The handlers hold a bare pointer to this object, so it has to outlive the router's use of
  // them. The names in braces in the paths are the keys the handlers read from req.params.
  auto bind = [this](Response (MarketDataArea::*fn)(Request&)) {
    return [this, fn](Request& r) { return (this->*fn)(r); };
  };
  api.get("/trade-book/trade-book/market", Guard::Access, bind(&MarketDataArea::summary));
  api.get("/analytics/broker/foreign-domestic/{code}", Guard::Access, bind(&MarketDataArea::foreignDomestic));
  api.get("/catalog/global/{kind}", Guard::Access, bind(&MarketDataArea::global));
  api.get("/trade-book/trade-book/top-stocks", Guard::Access, bind(&MarketDataArea::topStocks));
}

std::optional<DayBoards> MarketDataArea::stockDay(const std::string& code, std::chrono::sys_days day,
                                                  std::chrono::sys_days today) const {
  const market::Quote* q = deps_.market.quote(code);
  const market::Listing* l = deps_.market.listing(code);
  // Weekends, future days and unknown codes have no boards. today is passed in, so that one
  // request keeps a single idea of the day even when it runs across midnight.
  if (!q || !l || !market::isWeekday(day) || day > today) return std::nullopt;
  if (day == today) return boardsOf(code, BoardFigures{q->val, q->vol, q->freq});
  // Suspension only blocks past days; a suspended stock still reports today's quote above.
  if (l->suspend) return std::nullopt;
  const std::int64_t floorPrice = l->accel ? 1 : 50;
  // Walks the stock's candles until the day matches, so a day they don't cover falls through to
  // nothing and adds nothing to a range.
  for (const auto& c : history_.past(code, q->prev, false, floorPrice, today)) {
    if (c.day != day) continue;
    // A candle holds no traded value, so it is estimated at the midpoint of open and close: 960
    // and 980 price all lots at 970. Trades are taken as one per 25 lots, but at least one when
    // anything traded, so 10 lots count as 1 trade and 0 lots as none.
    const double price = static_cast<double>(c.open + c.close) / 2;
    BoardFigures rg{std::round(price * static_cast<double>(c.volume) * market::kLotShares), c.volume,
                    std::max<std::int64_t>(c.volume / 25, c.volume > 0 ? 1 : 0)};
    return boardsOf(code, rg);
  }
  return std::nullopt;
}

Response MarketDataArea::summary(Request&) {
  BoardFigures rg, ng, tn;
  int gain = 0, loss = 0, unchanged = 0;
  const auto today = market::jakartaDay(deps_.clock.wallNow());
  for (const auto& code : deps_.market.stockCodes()) {
    const market::Quote* q = deps_.market.quote(code);
    // Counted for each stock before the boards are looked up, so on a weekend the counts still
    // compare the quotes while the totals stay zero.
    if (q->current > q->prev) ++gain;
    else if (q->current < q->prev) ++loss;
    else ++unchanged;
    if (const auto day = stockDay(code, today, today)) {
      rg.add(day->rg);
      ng.add(day->ng);
      tn.add(day->tn);
    }
  }
  BoardFigures all = rg;
  all.add(ng);
  all.add(tn);
  return ok(Json{{"totalValue", std::round(all.val)}, {"totalLot", all.lot}, {"totalFreq", all.freq},
                 {"rgValue", std::round(rg.val)},     {"rgLot", rg.lot},     {"rgFreq", rg.freq},
                 {"ngValue", std::round(ng.val)},     {"ngLot", ng.lot},     {"ngFreq", ng.freq},
                 {"tnValue", std::round(tn.val)},     {"tnLot", tn.lot},     {"tnFreq", tn.freq},
                 {"gainCount", gain},                 {"lossCount", loss},   {"unchangedCount", unchanged}});
}

Response MarketDataArea::foreignDomestic(Request& req) {
  // Upper-cased before both lookups, so the path accepts either case.
  const std::string code = [&] {
    std::string c = req.params["code"];
    for (auto& ch : c) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return c;
  }();
  std::vector<std::string> codes;
  // Indices are tried first. A single stock becomes a list of one, so the summing below treats
  // both alike.
  if (const auto* idx = deps_.market.indexListing(code)) codes = idx->members;
  else if (deps_.market.listing(code)) codes = {code};
  else return fail(404, "Company not found");

  const auto today = market::jakartaDay(deps_.clock.wallNow());
  // A missing or empty date means today, while unreadable text gives nothing and leads to the 400
  // below.
  auto dateOf = [&](const char* name) -> std::optional<std::chrono::sys_days> {
    const auto it = req.query.find(name);
    if (it == req.query.end() || it->second.empty()) return today;
    return parseIsoDate(it->second);
  };
  const auto start = dateOf("start"), end = dateOf("end");
  if (!start || !end) return fail(400, "start and end must be dates (YYYY-MM-DD)");
  if (*start > *end) return fail(400, "start must not be after end");
  // Compares the distance, not the number of days covered: the same start and end is 0, and a
  // distance of exactly 400 still passes.
  if ((*end - *start).count() > kMaxRangeDays) return fail(400, "The date range is too long");

  Flows flows;
  // An end in the future is cut to today, and a start in the future skips the loop and answers
  // zeros. flowsOf runs per stock and day because its shares depend on both.
  for (auto day = *start; day <= std::min(*end, today); day += std::chrono::days{1}) {
    if (!market::isWeekday(day)) continue;
    for (const auto& c : codes)
      if (const auto boards = stockDay(c, day, today)) flows.add(flowsOf(c, day, *boards));
  }
  FlowFigures foreign = flows.foreignRg, domestic = flows.domesticRg;
  foreign.add(flows.foreignNg);
  foreign.add(flows.foreignTn);
  domestic.add(flows.domesticNg);
  domestic.add(flows.domesticTn);
  return ok(Json{{"foreignBuyVal", std::round(foreign.buyVal)},
                 {"foreignSellVal", std::round(foreign.sellVal)},
                 {"foreignBuyVol", foreign.buyVol},
                 {"foreignSellVol", foreign.sellVol},
                 {"foreignBuyFreq", foreign.buyFreq},
                 {"foreignSellFreq", foreign.sellFreq},
                 {"domesticBuyVal", std::round(domestic.buyVal)},
                 {"domesticSellVal", std::round(domestic.sellVal)},
                 {"domesticBuyVol", domestic.buyVol},
                 {"domesticSellVol", domestic.sellVol},
                 {"domesticBuyFreq", domestic.buyFreq},
                 {"domesticSellFreq", domestic.sellFreq},
                 {"foreignRg", figures(flows.foreignRg)},
                 {"foreignNg", figures(flows.foreignNg)},
                 {"foreignTn", figures(flows.foreignTn)},
                 {"domesticRg", figures(flows.domesticRg)}});
}

Response MarketDataArea::global(Request& req) {
  const std::string kind = req.params["kind"];
  const auto& list = globalListings(kind);
  if (list.empty()) return fail(404, "Unknown market kind");
  // Each quote drifts over the day along its own smooth path, so polls a minute apart differ a little.
  const auto now = deps_.clock.wallNow();
  // Minutes since the epoch drive the waves, so the price depends on the clock, the seed and the
  // code alone and needs no stored state.
  const double minutes = std::chrono::duration<double, std::ratio<60>>(now.time_since_epoch()).count();
  Json out = Json::array();
  for (const auto& g : list) {
    // Spreads the codes over roughly a full turn of the wave, so the quotes don't rise and fall
    // together.
    const double phase = 6.283 * unitOf(g.code, deps_.seed);
    // The weights add up to 1, so the shape stays within -1 and 1 and the price within swing of
    // the previous close. Gold at 2,387.40 with swing 0.008 and a shape of 0.5 is 2,396.95.
    const double dayShape = 0.6 * std::sin(minutes / 97.0 + phase) + 0.4 * std::sin(minutes / 23.0 + 2 * phase);
    const double price = round2(g.prevClose * (1 + g.swing * dayShape));
    // Taken from the rounded price, so that price minus change gives back the previous close shown
    // to two decimals; for that gold price it is 9.55, or 0.4 percent.
    const double change = round2(price - g.prevClose);
    out.push_back(Json{{"code", g.code},
                       {"name", g.name},
                       {"logo", ""},
                       {"price", price},
                       {"change", change},
                       {"changeP", round2(change / g.prevClose * 100)}});
  }
  return ok(out);
}

namespace {

// An absent parameter and an empty one look the same to the callers.
std::string queryOf(const Request& req, const char* name) {
  const auto it = req.query.find(name);
  return it == req.query.end() ? "" : it->second;
}

// A query number from 0, `fallback` when absent; nothing for any other text.
std::optional<std::size_t> countOf(const Request& req, const char* name, std::size_t fallback) {
  const auto text = queryOf(req, name);
  if (text.empty()) return fallback;
  std::size_t v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Both tests are needed: the error code catches signs, letters at the start and overflow, the
  // end pointer catches trailing text such as "12x".
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

// One ranked row of one side. val, lot and freq are what is shown, while avgVal and avgLot may
// differ from them: on the net tab the first three are balances and the last two the full side.
struct TopSide {
  std::string code;
  double val = 0;
  std::int64_t lot = 0, freq = 0;
  double avgVal = 0;  // the value and lots the average price is taken over
  std::int64_t avgLot = 0;
};

}  // namespace

// The day's most traded stocks. "total" ranks every stock by what it traded on the chosen boards (buy side
// only); "gross" ranks foreign buying and foreign selling apart; "net" puts the stocks foreign investors
// bought on balance on the buy side and those they sold on balance on the sell side, each at its own side's
// average price. Every figure comes from the quotes, as the market summary does.
Response MarketDataArea::topStocks(Request& req) {
  const std::string tab = queryOf(req, "tab");
  if (tab != "net" && tab != "gross" && tab != "total") return fail(400, "tab is net, gross or total");
  const std::string market = queryOf(req, "market");
  if (!market.empty() && market != "RG" && market != "NG" && market != "TN")
    return fail(400, "market is RG, NG or TN (none for all boards)");
  const auto page = countOf(req, "p", 0);
  if (!page) return fail(400, "p is a page index from 0");
  const auto size = countOf(req, "s", 50);
  if (!size || *size == 0 || *size > 500) return fail(400, "s is a page size from 1 to 500");

  const auto today = market::jakartaDay(deps_.clock.wallNow());
  // Works for BoardFigures and FlowFigures alike, as both start at zero and have add. An empty
  // market takes all three boards.
  auto chosen = [&](const auto& rg, const auto& ng, const auto& tn) {
    std::decay_t<decltype(rg)> out{};
    if (market.empty() || market == "RG") out.add(rg);
    if (market.empty() || market == "NG") out.add(ng);
    if (market.empty() || market == "TN") out.add(tn);
    return out;
  };
  std::vector<TopSide> buys, sells;
  for (const auto& code : deps_.market.stockCodes()) {
    const auto boards = stockDay(code, today, today);
    if (!boards) continue;
    const BoardFigures all = chosen(boards->rg, boards->ng, boards->tn);
    // A thin stock's cash board can floor to 0 lots; it is left out rather than listed without
    // volume.
    if (all.lot <= 0) continue;
    if (tab == "total") {
      buys.push_back({code, all.val, all.lot, all.freq, all.val, all.lot});
      continue;
    }
    const Flows flows = flowsOf(code, today, *boards);
    const FlowFigures f = chosen(flows.foreignRg, flows.foreignNg, flows.foreignTn);
    if (tab == "gross") {
      if (f.buyVol > 0) buys.push_back({code, f.buyVal, f.buyVol, f.buyFreq, f.buyVal, f.buyVol});
      if (f.sellVol > 0) sells.push_back({code, f.sellVal, f.sellVol, f.sellFreq, f.sellVal, f.sellVol});
    } else if (const double n = f.buyVal - f.sellVal; n > 0 && f.buyVol > 0) {
      buys.push_back({code, n, f.buyVol - f.sellVol, f.buyFreq - f.sellFreq, f.buyVal, f.buyVol});
    } else if (n < 0 && f.sellVol > 0) {
      sells.push_back({code, -n, f.sellVol - f.buyVol, f.sellFreq - f.buyFreq, f.sellVal, f.sellVol});
    }
  }
  // Equal values fall back to the code, which gives a fixed order, so rows don't swap between
  // pages.
  auto byValue = [](const TopSide& a, const TopSide& b) { return a.val > b.val || (a.val == b.val && a.code < b.code); };
  std::sort(buys.begin(), buys.end(), byValue);
  std::sort(sells.begin(), sells.end(), byValue);

  auto sideJson = [&](const TopSide& s) {
    const market::Quote* q = deps_.market.quote(s.code);
    return Json{{"code", s.code},
                {"curr", q->current},
                {"change", q->current - q->prev},
                {"val", std::round(s.val)},
                {"lot", s.lot},
                {"avg", s.avgLot > 0 ? round2(s.avgVal / static_cast<double>(s.avgLot * market::kLotShares)) : 0.0},
                {"freq", s.freq}};
  };
  Json out = Json::array();
  const std::size_t rows = std::max(buys.size(), sells.size());
  // A page past the end answers empty (and a huge page index must not overflow).
  const std::size_t first = *page > rows ? rows : *page * *size;
  // Row i pairs the i-th buyer with the i-th seller, two unrelated stocks, and the shorter list
  // leaves its key out. With 120 rows and a size of 50, page 2 starts at 100 and holds 20 rows.
  for (std::size_t i = first; i < rows && i - first < *size; ++i) {
    Json row = Json::object();
    if (i < buys.size()) row["buy"] = sideJson(buys[i]);
    if (i < sells.size()) row["sell"] = sideJson(sells[i]);
    out.push_back(row);
  }
  return ok(out);
}

}  // namespace sim::marketdata
