/*
 * Serves a trading account's realized profit and cash movements by joining an invented past, drawn
 * from the 400 days before today, to what the account's own orders have filled. The past is
 * generated once per username and kept in past_. It is fitted to the cash held before today's
 * fills, so pastOf first takes the sum of todayMoves off the account's cash. moves and realized
 * append the results of a.orders to that past, and the three route handlers filter by date. Dates
 * travel as yyyy-MM-dd text in Jakarta time, compared as text, while instants are epoch
 * milliseconds.
 */
#include "history/history_api.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <variant>

#include "market/ticks.hpp"

namespace sim::history {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

constexpr std::int64_t kJakartaOffsetMs = 7 * 3600 * 1000LL;
constexpr std::int64_t kDayMs = 86400 * 1000LL;
constexpr std::size_t kMaxPage = 100;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t daysFromCivil(int y, unsigned m, unsigned d) {
  // Years are counted from March here, so January and February belong to the year before and a
  // leap day falls at the very end of its year.
  y -= m <= 2;
  // Integer division truncates toward zero, so negative years are shifted first to round down; yoe
  // then stays within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year, from 0 on 1 March. 31 December has month index 9, so (153 * 9 +
  // 2) / 5 = 275 days come before its month, and 275 + 31 - 1 = 305.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year cycle has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverts daysFromCivil. The fixed-width, zero-padded result is what lets the rest of the code
// compare dates as plain strings.
std::string civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out of the day count before dividing by 365; without these corrections the
  // last days of some years would land in the next one.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // January and February were counted with the previous March-based year, so they get their
  // calendar year back here.
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
  return buf;
}

// A real calendar date "yyyy-MM-dd"; nothing otherwise.
std::optional<std::int64_t> dayNumber(const std::string& s) {
  // The length, dash and digit checks come first so that std::stoi below gets nothing but digits
  // and cannot throw.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
  const int y = std::stoi(s.substr(0, 4));
  const unsigned m = static_cast<unsigned>(std::stoi(s.substr(5, 2)));
  const unsigned d = static_cast<unsigned>(std::stoi(s.substr(8, 2)));
  // A coarse range check that keeps the month formula within its domain; days too high for their
  // month are caught by the round trip below.
  if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  const auto n = daysFromCivil(y, m, d);
  if (civilFromDays(n) != s) return std::nullopt;  // 31 April and the like
  return n;
}

// The extra + 7 and second % 7 keep the result in 0 to 6 for days before 1970 too. Day 2, 3
// January 1970, gives (2 + 4) % 7 = 6, a Saturday.
bool weekend(std::int64_t day) {
  const auto wd = ((day + 4) % 7 + 7) % 7;  // 1970-01-01 was a Thursday; 0 is Sunday
  return wd == 0 || wd == 6;
}

// The Jakarta day begins at 17:00 UTC of the day before: 61,200,000 ms plus the offset is
// 86,400,000, so the result is 1970-01-02. Negative times are shifted to round down rather than
// toward zero.
std::string jakartaDate(std::int64_t epochMs) {
  const std::int64_t local = epochMs + kJakartaOffsetMs;
  return civilFromDays((local >= 0 ? local : local - kDayMs + 1) / kDayMs);
}

// The paging key: UTC with milliseconds, so that text order is time order.
std::string createdAtText(std::int64_t epochMs) {
  // Rounds down so that rest is never negative: -1 ms gives day -1 and rest 86,399,999, which
  // prints as 1969-12-31T23:59:59.999Z.
  const std::int64_t day = (epochMs >= 0 ? epochMs : epochMs - kDayMs + 1) / kDayMs;
  const std::int64_t rest = epochMs - day * kDayMs;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%sT%02lld:%02lld:%02lld.%03lldZ", civilFromDays(day).c_str(),
                static_cast<long long>(rest / 3600000), static_cast<long long>(rest / 60000 % 60),
                static_cast<long long>(rest / 1000 % 60), static_cast<long long>(rest % 1000));
  return buf;
}

// Accepts just the 24-character form that createdAtText writes, so a createdAt handed back as a
// cursor yields the same millisecond. A wrong shape, an impossible date or an hour above 23 gives
// nothing.
std::optional<std::int64_t> parseCreatedAt(const std::string& s) {
  if (s.size() != 24 || s[10] != 'T' || s[13] != ':' || s[16] != ':' || s[19] != '.' || s[23] != 'Z')
    return std::nullopt;
  const auto day = dayNumber(s.substr(0, 10));
  if (!day) return std::nullopt;
  for (std::size_t i : {11, 12, 14, 15, 17, 18, 20, 21, 22})
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
  const int h = std::stoi(s.substr(11, 2)), m = std::stoi(s.substr(14, 2)), sec = std::stoi(s.substr(17, 2));
  if (h > 23 || m > 59 || sec > 59) return std::nullopt;
  return *day * kDayMs + (h * 3600 + m * 60 + sec) * 1000LL + std::stoi(s.substr(20, 3));
}

// Epoch milliseconds of a Jakarta date at a time of day.
std::int64_t atJakarta(const std::string& date, int seconds) {
  // The date must be one that dayNumber accepts, since the result is dereferenced unchecked.
  // Seconds count from Jakarta midnight, so 9 * 3600 is 02:00 UTC on the same date.
  return *dayNumber(date) * kDayMs + seconds * 1000LL - kJakartaOffsetMs;
}

double round2(double v) { return std::round(v * 100.0) / 100.0; }

// Rounds to a whole number and puts a comma wherever a multiple of three digits remains: 1234567
// gets one before the 2 and one before the 5, giving 1,234,567.
std::string thousands(double v) {
  const auto n = static_cast<long long>(std::llround(std::fabs(v)));
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return (v < 0 ? "-" : "") + out;
}

std::string tradeNote(bool buy, const std::string& code, std::int64_t lots, std::int64_t price, double fee) {
  return std::string(buy ? "Beli " : "Jual ") + code + " " + std::to_string(lots) + " lot @ " + thousands(static_cast<double>(price)) +
         "\nFee " + thousands(fee);
}

// Every weekday among the `count` days before `today`, oldest first.
std::vector<std::string> pastWeekdays(const std::string& today, int count) {
  // The count is in calendar days, so 400 yields 285 or 286 dates. Only Saturdays and Sundays are
  // left out, and today itself is not included.
  std::vector<std::string> out;
  const auto t = *dayNumber(today);
  for (std::int64_t d = t - count; d < t; ++d)
    if (!weekend(d)) out.push_back(civilFromDays(d));
  return out;
}

struct Period {
  std::string from, to;  // inclusive; empty for no bound
};

// The dates a period covers, or the error's message.
std::variant<Period, std::string> periodOf(const Request& req, const std::string& today) {
  // A missing parameter reads as an empty string, so absent and empty are treated alike.
  auto q = [&req](const char* k) {
    const auto it = req.query.find(k);
    return it == req.query.end() ? std::string() : it->second;
  };
  const std::string type = q("timeType");
  const auto t = *dayNumber(today);
  // Both bounds stay empty, which within takes as no limit on either side.
  if (type.empty()) return Period{};
  if (type == "ytd") return Period{today.substr(0, 4) + "-01-01", today};
  if (type == "3month" || type == "6month" || type == "1year") {
    const int months = type == "3month" ? 3 : type == "6month" ? 6 : 12;
    int y = std::stoi(today.substr(0, 4));
    // Going back past January borrows from the year: six months before February 2025 gives month
    // -4, which becomes 8 with the year 2024.
    int m = std::stoi(today.substr(5, 2)) - months;
    while (m < 1) m += 12, --y;
    const int d = std::stoi(today.substr(8, 2));
    // The same day of that month, or its last day.
    std::int64_t from = daysFromCivil(y, static_cast<unsigned>(m), 1) + d - 1;
    const std::int64_t nextMonth = m == 12 ? daysFromCivil(y + 1, 1, 1) : daysFromCivil(y, static_cast<unsigned>(m + 1), 1);
    // Three months before 31 May is first worked out as 1 February plus 30 days, which falls in
    // March; the cap brings it back to the last day of February.
    from = std::min(from, nextMonth - 1);
    (void)t;
    return Period{civilFromDays(from), today};
  }
  if (type == "custom") {
    const std::string start = q("start"), end = q("end");
    if (!dayNumber(start) || !dayNumber(end)) return std::string("start and end must read yyyy-MM-dd");
    // Comparing text is enough because both strings have just passed the fixed-width date check.
    // Equal dates are allowed and give a single day.
    if (end < start) return std::string("end is before start");
    return Period{start, end};
  }
  return std::string("timeType must be empty, ytd, 3month, 6month, 1year or custom");
}

bool within(const Period& p, const std::string& date) {
  return (p.from.empty() || date >= p.from) && (p.to.empty() || date <= p.to);
}

}  // namespace

std::string addDays(const std::string& date, int days) { return civilFromDays(*dayNumber(date) + days); }

// Used for settlement two weekdays after a trade: a Friday trade settles on Tuesday. With days at
// zero or below the date comes back unchanged, even on a weekend.
std::string addWeekdays(const std::string& date, int days) {
  auto d = *dayNumber(date);
  while (days > 0) {
    ++d;
    if (!weekend(d)) --days;
  }
  return civilFromDays(d);
}

// Builds the past in three passes (held positions, round trips, transfers), then adds an opening
// deposit and perhaps a closing withdrawal to fit cashBeforeToday. All passes draw from one
// generator, so adding, removing or reordering a draw changes everything invented after it.
Past generatePast(const portfolio::Account& a, double cashBeforeToday, const market::Market& market, std::uint64_t seed,
                  const std::string& today) {
  // Mixes the username into the seed so that each name gets its own repeatable sequence; unsigned
  // overflow simply wraps.
  std::uint64_t h = seed;
  for (char c : a.username) h = h * 1099511628211ULL ^ static_cast<unsigned char>(c);
  std::mt19937_64 rng(h);
  auto uniform = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  // Returns an index from 0 to n - 1. n must be above zero, because n - 1 would wrap around.
  auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng)); };
  // A second of the day between 09:05 and 15:45, both included. Transfers before 09:00 and the
  // closing withdrawal at 16:00 therefore fall outside trading times.
  auto sessionSecond = [&rng] { return std::uniform_int_distribution<int>(9 * 3600 + 5 * 60, 15 * 3600 + 45 * 60)(rng); };

  const auto days = pastWeekdays(today, 400);
  Past past;
  // Records the cash side of one trade and returns its value before the fee. A buy takes out value
  // plus fee, and a sale brings in value less fee.
  auto trade = [&](bool buy, const std::string& code, std::int64_t lots, std::int64_t price, const std::string& date,
                   int second) {
    const double value = static_cast<double>(lots * market::kLotShares * price);
    const double fee = round2(value * (buy ? a.buyFee : a.sellFee));
    past.moves.push_back(CashMove{date, addWeekdays(date, 2), atJakarta(date, second), round2(buy ? -(value + fee) : value - fee),
                                  tradeNote(buy, code, lots, price, fee)});
    return value;
  };

  // The buys behind today's positions, each at its average price.
  for (const auto& [code, held] : a.positions) {
    if (held.total <= 0) continue;
    // Picks an index from size - 229 to size - 30, so the list must hold at least 229 dates; 400
    // calendar days give enough.
    const std::string& date = days[days.size() - 30 - pick(200)];
    trade(true, code, held.total / market::kLotShares, static_cast<std::int64_t>(std::llround(held.avgPrice)), date, sessionSecond());
    // A cash dividend a while after the buy, if the holding was there long enough.
    const auto at = std::find(days.begin(), days.end(), date) - days.begin();
    // The buy sits at size - 30 at the latest, so the pay date is at most size - 5: inside the
    // list and before today. Changing either offset means checking this again.
    if (at + 25 < static_cast<long>(days.size()) - 1) {
      const std::string& payDate = days[static_cast<std::size_t>(at + 25)];
      // Between 1% and 4% of the average price, cut to a whole amount and at least 1 per share. An
      // average of 1,000 with a draw of 0.025 pays 25.
      const double perShare = std::max(1.0, std::floor(held.avgPrice * uniform(0.01, 0.04)));
      const double amount = perShare * static_cast<double>(held.total);
      past.moves.push_back(CashMove{payDate, payDate, atJakarta(payDate, 9 * 3600), amount,
                                    "Dividen tunai " + code + "\n" + thousands(static_cast<double>(held.total)) + " lembar x " +
                                        thousands(perShare)});
      // The percentage is just a filler here, as the profit route sends profitP for the source
      // "trade" alone.
      past.realized.push_back(Realized{code, "dividen", payDate, atJakarta(payDate, 9 * 3600), amount, 0});
    }
  }

  // Round trips of other stocks: bought, then sold a few days later at a gain or a loss.
  const auto& codes = market.stockCodes();
  // Makes 64 attempts, not 64 round trips: a rejected one is not repeated. The same code may come
  // up more than once.
  for (int k = 0; k < 64 && !codes.empty(); ++k) {
    const std::string& code = codes[pick(codes.size())];
    const market::Listing* l = market.listing(code);
    // Codes the account holds are skipped, so these trades do not mix with the buys already
    // written for its positions.
    if (!l || l->prevClose < 50 || a.positions.count(code)) continue;
    // buyAt is at most size - 21 and the sale follows 2 to 16 weekdays later, so sellAt is at most
    // size - 5 and stays inside the list.
    const std::size_t buyAt = pick(days.size() - 20);
    const std::size_t sellAt = buyAt + 2 + pick(15);
    const std::int64_t lots = 1 + static_cast<std::int64_t>(pick(40));
    const std::int64_t buyPrice = market::tickFloor(static_cast<std::int64_t>(static_cast<double>(l->prevClose) * uniform(0.75, 1.1)));
    const std::int64_t sellPrice = market::tickFloor(static_cast<std::int64_t>(static_cast<double>(buyPrice) * uniform(0.85, 1.2)));
    // Checked before either trade is recorded, so a rejected attempt leaves no buy without its
    // sale, and cost is above zero in the division below.
    if (buyPrice <= 0 || sellPrice <= 0) continue;
    const int buySecond = sessionSecond(), sellSecond = sessionSecond();
    const double cost = trade(true, code, lots, buyPrice, days[buyAt], buySecond);
    const double value = trade(false, code, lots, sellPrice, days[sellAt], sellSecond);
    // Profit takes off the sell fee but not the buy fee, which shows only in the cash move. With
    // cost 1,000,000, value 1,100,000 and a sell fee of 0.002 it is 1,097,800 - 1,000,000 =
    // 97,800, or 9.78%.
    const double profit = round2(value * (1 - a.sellFee) - cost);
    past.realized.push_back(Realized{code, "trade", days[sellAt], atJakarta(days[sellAt], sellSecond), profit, round2(profit / cost * 100)});
  }

  // Deposits now and then, and a withdrawal or two.
  for (int k = 0; k < 6; ++k) {
    const std::string& date = days[pick(days.size())];
    // True for k = 2 and k = 5, so there are four deposits and two withdrawals, each a whole
    // number of millions from 1 to 20.
    const bool out = k % 3 == 2;
    const double amount = std::round(uniform(1, 20)) * 1'000'000;
    past.moves.push_back(CashMove{date, date, atJakarta(date, 8 * 3600 + pick(3600)), out ? -amount : amount,
                                  out ? "Penarikan dana ke rekening bank" : "Setoran dana RDN"});
  }

  // The lowest balance below is found by adding up in time order, so the sort has to come first.
  std::sort(past.moves.begin(), past.moves.end(), [](const CashMove& x, const CashMove& y) { return x.atMs < y.atMs; });
  // The account opened with enough to pay for everything it did; what it held beyond today's cash went out
  // again yesterday, so the past ends exactly on the cash the day began with.
  double low = 0, running = 0;
  for (const auto& m : past.moves) low = std::min(low, running += m.amount);
  // Covers the deepest dip with 5,000,000 to spare, or more if the end would fall short. With low
  // -12,000,000, running -8,000,000 and 3,000,000 before today, the opening is 17,000,000 and the
  // surplus withdrawn below is 6,000,000.
  const double opening = std::round(std::max(-low + 5'000'000, cashBeforeToday - running));
  const std::string& first = days.front();
  // Put at the front without sorting again: no other move is earlier than 08:00 on the first day,
  // and one at that same instant must still come after the opening.
  past.moves.insert(past.moves.begin(), CashMove{first, first, atJakarta(first, 8 * 3600), opening, "Setoran awal RDN"});
  const double surplus = round2(opening + running - cashBeforeToday);
  if (surplus > 0) {
    const std::string& last = days.back();
    past.moves.push_back(CashMove{last, last, atJakarta(last, 16 * 3600), -surplus, "Penarikan dana ke rekening bank"});
  }
  return past;
}

std::string HistoryArea::today() const {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(deps_.clock.wallNow().time_since_epoch()).count();
  return jakartaDate(now);
}

// Generates the past on first use and returns the stored one afterwards, even if the account has
// changed since. Its cash target is today's cash with today's moves undone, so todayMoves must not
// itself depend on pastOf.
const Past& HistoryArea::pastOf(const portfolio::Account& a) {
  auto it = past_.find(a.username);
  if (it == past_.end()) {
    double cash = a.cash;
    for (const auto& m : todayMoves(a)) cash -= m.amount;
    it = past_.emplace(a.username, generatePast(a, cash, deps_.market, deps_.seed, today())).first;
  }
  return it->second;
}

// Past and present together add up to the account's current cash, which trxHistory relies on to
// work backwards. The stable sort keeps the opening deposit ahead of a transfer at the same
// instant.
std::vector<CashMove> HistoryArea::moves(const portfolio::Account& a) {
  std::vector<CashMove> out = pastOf(a).moves;
  for (auto& m : todayMoves(a)) out.push_back(std::move(m));
  std::stable_sort(out.begin(), out.end(), [](const CashMove& x, const CashMove& y) { return x.atMs < y.atMs; });
  return out;
}

// Gives one move per order with fills, however many there were, timed at the last fill and noted
// at the average price. Two lots at 1,000 and three at 1,010 read as five at 1,006. Amounts stay
// unrounded here.
std::vector<CashMove> HistoryArea::todayMoves(const portfolio::Account& a) const {
  std::vector<CashMove> out;
  for (const auto& o : a.orders) {
    std::int64_t lots = 0;
    double value = 0;
    for (const auto& e : o.executions) {
      lots += e.lot;
      value += static_cast<double>(e.lot * e.price * market::kLotShares);
    }
    // Skips orders with nothing filled; this also protects back() from an empty list and the
    // average from a division by zero.
    if (lots == 0) continue;
    const auto at = static_cast<std::int64_t>(std::llround(o.executions.back().at * 1000));
    const std::string date = jakartaDate(at);
    const double fee = value * (o.buy ? a.buyFee : a.sellFee);
    const auto avgPrice = static_cast<std::int64_t>(std::llround(value / static_cast<double>(lots * market::kLotShares)));
    out.push_back(CashMove{date, addWeekdays(date, 2), at, o.buy ? -(value + fee) : value - fee,
                           tradeNote(o.buy, o.code, lots, avgPrice, round2(fee))});
  }
  return out;
}

// Adds one entry for each sell order that has fills to the generated trades and dividends. Profit
// follows the same formula as in generatePast, sale value less sell fee less cost.
std::vector<Realized> HistoryArea::realized(const portfolio::Account& a) {
  std::vector<Realized> out = pastOf(a).realized;
  for (const auto& o : a.orders) {
    if (o.buy || o.executions.empty()) continue;
    double value = 0, cost = 0;
    for (const auto& e : o.executions) {
      value += static_cast<double>(e.lot * e.price * market::kLotShares);
      // The cost comes from the average stored with each fill, not from the position as it is now,
      // so later buys do not alter a past profit.
      cost += static_cast<double>(e.lot * market::kLotShares) * e.avgAtSale;
    }
    const double profit = value * (1 - a.sellFee) - cost;
    const auto at = static_cast<std::int64_t>(std::llround(o.executions.back().at * 1000));
    out.push_back(Realized{o.code, "trade", jakartaDate(at), at, round2(profit), cost == 0 ? 0 : round2(profit / cost * 100)});
  }
  // Newest first; equal times keep a stable, distinct order for the cursor.
  std::sort(out.begin(), out.end(), [](const Realized& x, const Realized& y) { return x.atMs > y.atMs; });
  // Pushes ties down one millisecond at a time, carrying on down the list: 1000, 1000, 999 becomes
  // 1000, 999, 998. Without this a page ending between equal times would lose the second entry.
  // The date field is left as it was.
  for (std::size_t i = 1; i < out.size(); ++i)
    if (out[i].atMs >= out[i - 1].atMs) out[i].atMs = out[i - 1].atMs - 1;
  return out;
}

void HistoryArea::registerRoutes(server::Router& api) {
  // Wraps a member function as a handler that captures this, so the HistoryArea must live as long
  // as the router can call it.
  auto bind = [this](Response (HistoryArea::*fn)(Request&)) { return [this, fn](Request& r) { return (this->*fn)(r); }; };
  api.get("/analytics/transaction/profit", Guard::Trading, bind(&HistoryArea::profit));
  api.get("/analytics/transaction/profit/total", Guard::Trading, bind(&HistoryArea::profitTotal));
  api.get("/analytics/transaction/trx-history", Guard::Trading, bind(&HistoryArea::trxHistory));
}

// Returns one page of month rows and their details, newest first. All rows in the period are built
// before paging, so a month's profit covers the whole month within the period even when its
// details spread over several pages.
Response HistoryArea::profit(Request& req) {
  const portfolio::Account* a = req.principal ? deps_.ledger.account(req.principal->username) : nullptr;
  if (!a) return fail(400, "No trading account");
  const auto period = periodOf(req, today());
  if (auto* err = std::get_if<std::string>(&period)) return fail(400, *err);
  std::size_t size = 50;
  if (const auto s = req.query.find("s"); s != req.query.end() && !s->second.empty()) {
    // At most three digits are let through, so std::stoul can neither throw nor overflow; the
    // range check then rejects 0 and anything above 100.
    if (s->second.size() > 3 || s->second.find_first_not_of("0123456789") != std::string::npos) return fail(400, "s must be a page size");
    size = std::stoul(s->second);
    if (size < 1 || size > kMaxPage) return fail(400, "s must be between 1 and 100");
  }
  std::optional<std::int64_t> cursor;
  if (const auto c = req.query.find("c"); c != req.query.end() && !c->second.empty()) {
    cursor = parseCreatedAt(c->second);
    if (!cursor) return fail(400, "c must be a createdAt of the list");
  }

  // The month rows go before their detail rows, one millisecond after the month's newest detail.
  struct Row {
    Json json;
    std::int64_t atMs;
  };
  std::vector<Row> rows;
  std::vector<Realized> list = realized(*a);
  std::string month;
  // An index rather than a pointer, because rows may move its elements as it grows.
  std::size_t groupAt = 0;
  for (const auto& r : list) {
    if (!within(std::get<Period>(period), r.date)) continue;
    // The list is in time order, so a month's entries stand together and a change of key is enough
    // to start a new group.
    const std::string key = r.date.substr(0, 7);
    if (key != month) {
      month = key;
      groupAt = rows.size();
      rows.push_back(Row{Json{{"group", key}, {"source", "trade"}, {"profit", 0.0}, {"date", key + "-01"},
                              {"createdAt", createdAtText(r.atMs + 1)}},
                         r.atMs + 1});
    }
    // This reference holds only until the push_back below, which may move the rows, so the total
    // is updated first.
    Json& group = rows[groupAt].json;
    group["profit"] = round2(group["profit"].get<double>() + r.profit);
    Json detail{{"group", key}, {"code", r.code}, {"source", r.source}, {"profit", r.profit}, {"date", r.date},
                {"createdAt", createdAtText(r.atMs)}};
    if (r.source == "trade") detail["profitP"] = r.profitP;
    rows.push_back(Row{std::move(detail), r.atMs});
  }
  Json page = Json::array();
  for (const auto& r : rows) {
    // Strictly older rows only, so the row whose createdAt was sent is not repeated: a cursor at
    // 5000 skips rows at 5001 and 5000 and starts with one at 4200.
    if (cursor && r.atMs >= *cursor) continue;
    // Month rows count toward the page size as well as details.
    if (page.size() >= size) break;
    page.push_back(r.json);
  }
  return ok(page);
}

// Sums the same entries that profit lists for the period, without paging, and gives 0 when there
// are none.
Response HistoryArea::profitTotal(Request& req) {
  const portfolio::Account* a = req.principal ? deps_.ledger.account(req.principal->username) : nullptr;
  if (!a) return fail(400, "No trading account");
  const auto period = periodOf(req, today());
  if (auto* err = std::get_if<std::string>(&period)) return fail(400, *err);
  double total = 0;
  for (const auto& r : realized(*a))
    if (within(std::get<Period>(period), r.date)) total += r.profit;
  return ok(round2(total));
}

Response HistoryArea::trxHistory(Request& req) {
  const portfolio::Account* a = req.principal ? deps_.ledger.account(req.principal->username) : nullptr;
  if (!a) return fail(400, "No trading account");
  const std::string start = req.query["start"], end = req.query["end"];
  // Both dates are required here, unlike in periodOf, where no timeType means no bounds.
  if (!dayNumber(start) || !dayNumber(end)) return fail(400, "start and end must read yyyy-MM-dd");
  if (end < start) return fail(400, "end is before start");
  const auto all = moves(*a);
  // The ledger ends on today's cash, so the balance before the range is the cash less all that came since.
  double initial = a->cash;
  // Moves after the end date count too, since they also lie between the range and today's cash.
  // With cash 10,000,000, a move of -2,000,000 in the range and +500,000 after it, the initial
  // balance is 11,500,000 and the final one 9,500,000.
  for (const auto& m : all)
    if (m.tradeDate >= start) initial -= m.amount;
  double credit = 0, debet = 0;
  Json items = Json::array();
  for (const auto& m : all) {
    // The range goes by trade date, so a trade near its end is listed even if it settles
    // afterwards.
    if (m.tradeDate < start || m.tradeDate > end) continue;
    (m.amount >= 0 ? credit : debet) += std::fabs(m.amount);
    items.push_back(Json{{"tradeDate", m.tradeDate}, {"settleDate", m.settleDate}, {"amount", round2(m.amount)}, {"notes", m.notes}});
  }
  // Totals are added up unrounded and rounded only here, so the rounding of single items does not
  // build up in the balances.
  return ok(Json{{"initialBalance", round2(initial)},
                 {"finalBalance", round2(initial + credit - debet)},
                 {"totalCredit", round2(credit)},
                 {"totalDebet", round2(debet)},
                 {"items", items}});
}

}  // namespace sim::history
