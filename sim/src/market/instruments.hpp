#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sim::market {

// A listed stock as the exchange describes it; prices move, these facts do not.
struct Listing {
  std::string code;
  std::string name;
  std::string sector;     // the sector index code, e.g. "IDXENERGY"
  std::string subSector;
  std::int64_t prevClose; // yesterday's close, on the price grid
  bool syariah = false;
  bool suspend = false;
  bool unsuspended = false;  // suspension lifted recently
  bool uma = false;
  bool corpAction = false;
  bool fca = false;          // traded by full call auction
  bool fcaOut = false;       // recently left the full-call-auction board
  bool accel = false;        // acceleration board (lowest price 1)
  bool dbx = false;          // development board
  bool dayTrade = false;
  bool boardToday = false;   // joined its special board today
  std::string notationCodes; // letter codes of the special notations, e.g. "EL"
  // A right ("-R") or warrant ("-W") on `underlying`: listed and quoted, but outside the indices and the
  // market's random walk, so it trades only against the users' own orders.
  bool derivative = false;
  std::string underlying;
};

struct Notation {
  char letter;
  const char* text;
};

// An index computed from its members; prices of indices travel multiplied by 10,000.
struct IndexListing {
  std::string code;
  std::string name;
  bool sector = false;       // a sector index (members: the stocks of that sector)
  std::int64_t prevClose;    // scaled by kIndexScale
  std::vector<std::string> members;
};

inline constexpr std::int64_t kIndexScale = 10000;
inline constexpr int kLotShares = 100;

const std::vector<Listing>& listings();
// Indices (the composite "IHSG" first, then the sector indices, then the others) with members filled in.
const std::vector<IndexListing>& indices();
const std::vector<Notation>& notations();
std::string sectorName(const std::string& sectorCode);

}  // namespace sim::market
