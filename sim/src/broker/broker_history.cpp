/*
 * Invents who traded a stock on a given day, straight from the day's candle and without storing
 * anything. The seed, stock code and day number start a random generator; the candle's volume is
 * then split over the boards, each board's lots over its members, and each member's lots into a
 * foreign and a domestic row. These splits work in whole lots and keep exact sums. The order of
 * the draws is part of the result, so adding, dropping or moving one changes the generated day
 * from that point on. The member table, board names and date parsing support queries over these
 * rows.
 */
#include "broker/broker_history.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>

#include "market/ticks.hpp"

namespace sim::broker {
namespace {

// XORs in each byte and then multiplies, relying on unsigned overflow wrapping around. Unlike
// std::hash, the result does not depend on the standard library, so a stock code leads to the same
// day everywhere.
std::uint64_t hashText(const std::string& text) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

// Spelled out rather than a standard distribution, whose output differs between libraries.
class Draw {
public:
  explicit Draw(std::uint64_t seed) : engine_(seed) {}
  // Keeps the top 53 bits, as many as a double holds exactly, so the largest result is just under
  // 1 and cannot round up to it.
  double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }  // [0, 1)
  double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
  // Needs n of at least 1. A draw of 0.5 with n = 9 gives 4.5, cut to 4; the modulo covers a
  // product that rounds up to n.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(unit() * static_cast<double>(n)) % n; }

private:
  std::mt19937_64 engine_;
};

// `total` split by `weights`, in whole units, adding up exactly (the remainder goes to the largest shares).
std::vector<std::int64_t> split(std::int64_t total, const std::vector<double>& weights) {
  const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
  std::vector<std::int64_t> out(weights.size(), 0);
  // Zeros for every weight, which also avoids dividing by a zero sum.
  if (total <= 0 || sum <= 0) return out;
  std::vector<std::pair<double, std::size_t>> rest;
  std::int64_t given = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    // Splitting 10 by weights 1, 1, 1 gives 3.33 each: the floors add up to 9, and the one unit
    // left goes to index 0, making 4, 3, 3.
    const double exact = static_cast<double>(total) * weights[i] / sum;
    out[i] = static_cast<std::int64_t>(std::floor(exact));
    given += out[i];
    rest.emplace_back(exact - std::floor(exact), i);
  }
  // The index breaks ties between equal fractions. std::sort is not stable, so without it the
  // remainder could land on different entries with different libraries.
  std::sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
  // Each floor drops less than one unit, so a single pass over the entries normally suffices; the
  // modulo keeps the index in range regardless.
  for (std::size_t k = 0; given < total; ++k, ++given) out[rest[k % rest.size()].second] += 1;
  return out;
}

struct BoardShape {
  Board board;
  double share;        // of the day's lots
  std::size_t minMembers, maxMembers;
};
constexpr std::array<BoardShape, 3> kBoards{{{Board::RG, 0.90, 10, 18}, {Board::NG, 0.07, 2, 4}, {Board::TN, 0.03, 2, 5}}};

}  // namespace

// Participation::broker is an index into this list, and the daily shuffle starts from its order,
// so inserting or reordering members changes the generated days.
const std::vector<Broker>& brokers() {
  static const std::vector<Broker> all{
      {"ZV", "Talvessor Veskarind", "D"},   {"AK", "Arkaloka Sekuritas", "F"},      {"BK", "Bentala Kapital", "F"},
      {"CD", "Cendrawasih Dana", "D"},      {"DX", "Dharmaputra Sekuritas", "D"},   {"EP", "Ekaprasetya Sekuritas", "D"},
      {"FG", "Fengard Securities", "F"},     {"GR", "Garuda Raya Sekuritas", "B"},   {"HN", "Hanjaya Niaga", "D"},
      {"IL", "Ilmare Capital", "F"},         {"JM", "Jamrud Mandiri Sekuritas", "B"}, {"KW", "Kawula Wicaksana", "D"},
      {"LS", "Lintas Samudra Sekuritas", "D"}, {"MR", "Meridale Securities", "F"},   {"NX", "Nusantara Xpress Sekuritas", "D"},
      {"OT", "Ostrava Trust Securities", "F"}, {"PK", "Pusaka Kencana", "D"},         {"QN", "Quenby North Securities", "F"},
      {"RB", "Rajabumi Sekuritas", "B"},     {"SJ", "Sinar Jaya Sekuritas", "D"},    {"TF", "Tarvel Financial", "F"},
      {"UM", "Utama Makmur Sekuritas", "D"}, {"VK", "Varden Kline Securities", "F"}, {"WS", "Wira Sentosa", "D"},
      {"XG", "Xenfold Global Markets", "F"}, {"YP", "Yudha Perkasa Sekuritas", "D"}, {"BZ", "Bumiraya Persero Sekuritas", "B"},
      {"DW", "Dwipantara Sekuritas", "D"},   {"MQ", "Maquaine Capital", "F"},        {"SR", "Sriwangi Reksa", "D"},
  };
  return all;
}

std::optional<std::size_t> brokerIndex(const std::string& code) {
  const auto& all = brokers();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].code == code) return i;
  return std::nullopt;
}

std::optional<Board> boardOf(const std::string& text) {
  if (text == "RG") return Board::RG;
  if (text == "NG") return Board::NG;
  if (text == "TN") return Board::TN;
  return std::nullopt;
}

Flow& Flow::operator+=(const Flow& o) {
  buyLot += o.buyLot;
  sellLot += o.sellLot;
  buyVal += o.buyVal;
  sellVal += o.sellVal;
  buyFreq += o.buyFreq;
  sellFreq += o.sellFreq;
  return *this;
}

// Rows come out board by board, foreign before domestic for each member. A member may appear on
// several boards, so totals per member have to be summed over the rows.
std::vector<Participation> BrokerHistory::day(const std::string& code, const market::DailyCandle& candle, bool index) const {
  std::vector<Participation> out;
  if (index || candle.volume <= 0) return out;
  const auto dayNumber = static_cast<std::uint64_t>(candle.day.time_since_epoch().count());
  // Multiplying by a large odd constant spreads consecutive day numbers over all 64 bits, so
  // neighbouring days start from very different seeds.
  Draw draw(seed_ ^ hashText(code) ^ (dayNumber * 0x9e3779b97f4a7c15ULL));
  const auto& members = brokers();
  // Forces 1 <= low <= high even for an odd candle, as std::clamp requires its bounds in order.
  const std::int64_t low = std::max<std::int64_t>(1, std::min(candle.low, candle.high));
  const std::int64_t high = std::max(candle.high, low);
  auto priceInRange = [&] {
    const auto p = static_cast<std::int64_t>(std::llround(static_cast<double>(low) + static_cast<double>(high - low) * draw.unit()));
    // Rounding down to a tick can fall below the day's low, so the clamp comes last.
    return std::clamp(market::tickFloor(std::max<std::int64_t>(p, 1)), low, high);
  };

  std::vector<double> boardWeights;
  // RG's weight lands between 0.63 and 1.17. The weights need not add up to 1, because split
  // divides by their sum.
  for (const auto& b : kBoards) boardWeights.push_back(b.share * draw.between(0.7, 1.3));
  const auto boardLots = split(candle.volume, boardWeights);

  for (std::size_t bi = 0; bi < kBoards.size(); ++bi) {
    const auto lots = boardLots[bi];
    if (lots <= 0) continue;
    const auto& shape = kBoards[bi];
    // A partial shuffle picks the board's members of the day.
    std::vector<std::size_t> order(members.size());
    std::iota(order.begin(), order.end(), 0);
    // Both limits are included: for RG, 10 plus a draw below 9 gives 10 to 18 members.
    const std::size_t count = std::min(order.size(), shape.minMembers + draw.below(shape.maxMembers - shape.minMembers + 1));
    // Position i swaps only with itself or a later one, so no member is picked twice.
    for (std::size_t i = 0; i < count; ++i) std::swap(order[i], order[i + draw.below(order.size() - i)]);
    order.resize(count);

    std::vector<double> buyW(count), sellW(count);
    for (std::size_t i = 0; i < count; ++i) {
      // Squared draws: a few members carry most of the day, as on a real tape.
      const double b = draw.unit(), s = draw.unit();
      // Draws of 0.5 and 0.9 weigh 0.127 and 0.731. The added 0.002 keeps the sum above zero,
      // since split would otherwise hand out nothing.
      buyW[i] = b * b * b + 0.002;
      sellW[i] = s * s * s + 0.002;
    }
    // Both sides split the same lots with separate weights, so the board balances while single
    // members end up net buyers or sellers.
    const auto buys = split(lots, buyW);
    const auto sells = split(lots, sellW);
    for (std::size_t i = 0; i < count; ++i) {
      const auto& member = members[order[i]];
      const double foreignShare = member.type == "F" ? draw.between(0.55, 0.9) : member.type == "D" ? draw.between(0.02, 0.25) : draw.between(0.0, 0.08);
      // One price per side, shared by the member's foreign and domestic rows.
      const std::int64_t buyPrice = priceInRange(), sellPrice = priceInRange();
      const double lotsPerTrade = draw.between(3, 40);
      // Only the foreign part is rounded; the domestic row takes the rest. Of 101 lots at a share
      // of 0.6, 61 are foreign and 40 domestic.
      const std::array<std::int64_t, 2> buySplit{static_cast<std::int64_t>(std::llround(static_cast<double>(buys[i]) * foreignShare)), 0};
      const std::array<std::int64_t, 2> sellSplit{static_cast<std::int64_t>(std::llround(static_cast<double>(sells[i]) * foreignShare)), 0};
      for (int side = 0; side < 2; ++side) {
        const bool foreign = side == 0;
        Participation p;
        p.broker = order[i];
        p.board = shape.board;
        p.foreign = foreign;
        p.flow.buyLot = foreign ? buySplit[0] : buys[i] - buySplit[0];
        p.flow.sellLot = foreign ? sellSplit[0] : sells[i] - sellSplit[0];
        if (p.flow.buyLot == 0 && p.flow.sellLot == 0) continue;
        p.flow.buyVal = static_cast<double>(p.flow.buyLot) * market::kLotShares * static_cast<double>(buyPrice);
        p.flow.sellVal = static_cast<double>(p.flow.sellLot) * market::kLotShares * static_cast<double>(sellPrice);
        // Rounding up gives any traded side at least one trade: 45 lots at 20 per trade make 3.
        p.flow.buyFreq = p.flow.buyLot > 0 ? static_cast<std::int64_t>(std::ceil(static_cast<double>(p.flow.buyLot) / lotsPerTrade)) : 0;
        p.flow.sellFreq = p.flow.sellLot > 0 ? static_cast<std::int64_t>(std::ceil(static_cast<double>(p.flow.sellLot) / lotsPerTrade)) : 0;
        out.push_back(p);
      }
    }
  }
  return out;
}

std::optional<std::chrono::sys_days> parseDate(const std::string& text) {
  // Length, dashes and digits are checked first, so the std::stoi calls below cannot throw.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) return std::nullopt;
  const int y = std::stoi(text.substr(0, 4));
  const unsigned m = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
  const unsigned d = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
  const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
  // Turns down dates the calendar lacks, such as 2025-02-30.
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days{ymd};
}

}  // namespace sim::broker
