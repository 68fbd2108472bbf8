/*
 * Writes the text frames sent to stream clients and parses the commands they send back. A price,
 * trade or status frame is one run of fields, while an order book frame is a list of lines after
 * "?", joined by ";" and each starting with a letter that names its part. The order book builders
 * share the line helpers below, so partial and full frames keep the same layout. Everything here
 * is a pure function of its arguments; the field order is the wire format, and changing it breaks
 * readers.
 */
#include "stream/frames.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

namespace sim::stream {
namespace {

// Levels come out as price:lot:freq joined by "_", in the order given; no levels give an empty
// field.
std::string levels(const std::vector<market::Level>& ls) {
  std::string out;
  for (const auto& l : ls) {
    if (!out.empty()) out += '_';
    out += std::to_string(l.price) + ':' + std::to_string(l.lot) + ':' + std::to_string(l.freq);
  }
  return out;
}

// The totals come from the book while the levels are passed separately, so a partial frame can
// pair the book's totals with just the levels listed in a change.
std::string queueLine(char side, const market::Book& book, const std::vector<market::Level>& ls) {
  const bool bid = side == 'B';
  return std::string(1, side) + '|' + std::to_string(book.totalLot(bid)) + '|' + std::to_string(book.totalFreq(bid)) +
         '|' + levels(ls);
}

std::string summaryLine(const market::Quote& q) {
  return "S|" + std::to_string(q.open) + '|' + std::to_string(q.high) + '|' + std::to_string(q.low) + '|' +
         std::to_string(q.prev) + '|' + std::to_string(q.vol) + '|' + number(q.val) + '|' + number(q.avg());
}

std::string theoLine(const market::Theo& t) {
  return "T|" + std::to_string(t.price) + '|' + std::to_string(t.volume) + '|' + std::to_string(t.bbPrice) + '|' +
         std::to_string(t.bbVolume) + '|' + std::to_string(t.boPrice) + '|' + std::to_string(t.boVolume);
}

// `out` must already hold the frame's head ending in "?". That character marks that no line has
// been written yet, so the first line gets no ";".
void append(std::string& out, const std::string& line) {
  if (out.back() != '?') out += ';';
  out += line;
}

}  // namespace

std::string number(double v) {
  // The bound keeps the cast inside the range of long long; larger values and fractions are
  // printed by snprintf.
  if (std::floor(v) == v && std::fabs(v) < 1e18) return std::to_string(static_cast<long long>(v));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // Zeros go first, then a bare point: 2.50 becomes "2.5", and 2.999 rounds to "3.00" and ends as
  // "3".
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string priceFrame(const market::Quote& q) {
  return "price$" + q.code + '|' + std::to_string(q.current) + '|' + std::to_string(q.prev) + '|' +
         std::to_string(q.open) + '|' + std::to_string(q.high) + '|' + std::to_string(q.low);
}

// A null `book` leaves at most the summary line, since the other lines all read from it. A change
// that names no part gives just the head, "order_book$CODE?".
std::string orderBookFrame(const market::BookChange& c, const market::Quote& q, const market::Book* book) {
  std::string out = "order_book$" + c.code + '?';
  if (c.summary) append(out, summaryLine(q));
  if (book) {
    if (c.theo) append(out, theoLine(book->theo));
    if (c.bids) append(out, queueLine('B', *book, c.bidLevels));
    if (c.offers) append(out, queueLine('O', *book, c.offerLevels));
  }
  return out;
}

std::string fullOrderBookFrame(const market::Quote& q, const market::Book& book) {
  std::string out = "order_book$" + q.code + '?';
  append(out, summaryLine(q));
  append(out, queueLine('B', book, book.bids));
  append(out, queueLine('O', book, book.offers));
  return out;
}

std::string tradeFrame(const market::Trade& t) {
  char pct[32];
  // Two decimals are kept here, so 1.5 is sent as "1.50", where number() would write "1.5".
  std::snprintf(pct, sizeof pct, "%.2f", t.changeP);
  return "trade$" + std::to_string(t.id) + '|' + t.code + '|' + std::string(1, t.action) + '|' + t.time + '|' +
         std::to_string(t.lot) + '|' + std::to_string(t.price) + '|' + (t.change < 0 ? "-" : "+") + '|' + pct;
}

// The statuses travel as the enum's integer values, so renumbering the enum changes the protocol.
std::string statusFrame(market::Status current, market::Status prev) {
  return "status$TRADE|" + std::to_string(static_cast<int>(current)) + '|' + std::to_string(static_cast<int>(prev));
}

std::optional<Command> parseCommand(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto bar = text.find('|', start);
    // Empty parts are kept, so "sub|market|price|" has four parts and fails the emptiness check
    // below, while a fifth part fails the count. A comma list in the key passes through unsplit.
    parts.push_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  if (parts.size() != 4) return std::nullopt;
  Command c;
  if (parts[0] == "sub") {
    c.subscribe = true;
  } else if (parts[0] == "unsub") {
    c.subscribe = false;
  } else {
    return std::nullopt;
  }
  if (parts[1].empty() || parts[2].empty() || parts[3].empty()) return std::nullopt;
  c.channel = parts[1];
  c.type = parts[2];
  c.key = parts[3];
  return c;
}

}  // namespace sim::stream
