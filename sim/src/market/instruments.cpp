/*
 * Builds the fixed catalogue of stocks, rights, warrants and indices on first use and hands out
 * references to the same tables from then on. The indices are derived from the stocks:
 * `buildIndices` calls `listings()`, so asking for the indices first builds both, and the stock
 * side must never call back into `indices()`. Members are kept as codes, which the market later
 * resolves to its own quotes. The order of the `add` calls is the order of the listings, and the
 * market draws its random numbers in that order, so moving or inserting a row changes what a given
 * seed produces.
 */
#include "market/instruments.hpp"

#include <map>

namespace sim::market {
namespace {

// Sets only what every listing needs; the flags keep their defaults from the struct. `prevClose`
// has no default there, so it must be assigned here.
Listing stock(std::string code, std::string name, std::string sector, std::string sub, std::int64_t prev) {
  Listing l;
  l.code = std::move(code);
  l.name = std::move(name);
  l.sector = std::move(sector);
  l.subSector = std::move(sub);
  l.prevClose = prev;
  return l;
}

std::vector<Listing> buildListings() {
  std::vector<Listing> v;
  // Runs each flag function on the listing, left to right, before storing it. With no flags the
  // fold does nothing and the plain listing is stored.
  auto add = [&](Listing l, auto&&... flags) {
    (flags(l), ...);
    v.push_back(std::move(l));
  };
  auto syariah = [](Listing& l) { l.syariah = true; };
  auto suspended = [](Listing& l) { l.suspend = true; };
  auto unsuspended = [](Listing& l) { l.unsuspended = true; };
  auto uma = [](Listing& l) { l.uma = true; };
  auto ca = [](Listing& l) { l.corpAction = true; };
  auto fca = [](Listing& l) { l.fca = true; };
  auto fcaOut = [](Listing& l) { l.fcaOut = true; };
  auto accel = [](Listing& l) { l.accel = true; };
  auto dbx = [](Listing& l) { l.dbx = true; };
  auto day = [](Listing& l) { l.dayTrade = true; };
  auto today = [](Listing& l) { l.boardToday = true; };
  // The returned function keeps only the pointer, which is enough because the codes are string
  // literals that live as long as the program.
  auto notes = [](const char* codes) { return [codes](Listing& l) { l.notationCodes = codes; }; };

  // Step 1 (at most 200)
  add(stock("KRNG", "PT Karang Nusa Mineral Tbk", "IDXBASIC", "Metal & Mineral Mining", 118), fca, dbx, notes("X"), today);
  add(stock("PLWA", "PT Pelawan Agro Lestari Tbk", "IDXNONCYC", "Plantations", 86), uma, today);
  add(stock("TMBR", "PT Tambora Energi Tbk", "IDXENERGY", "Coal Production", 154), syariah, day);
  // The `accel` flag also lowers the floor from which the market computes this stock's price
  // limits, from 50 to 1.
  add(stock("SRKT", "PT Serikat Media Digital Tbk", "IDXTECHNO", "Online Applications", 63), accel, notes("E"));
  // Two notations in one string, one letter each: L and Y, both explained in `notations()`. Being
  // suspended, the stock is left out of every index below.
  add(stock("WNDU", "PT Wandu Properti Tbk", "IDXPROPERT", "Real Estate Development", 50), suspended, notes("LY"));
  // Step 2 (to 500)
  add(stock("BHRI", "PT Bahari Lintas Samudra Tbk", "IDXTRANS", "Shipping", 344), syariah);
  add(stock("GRTA", "PT Gerta Tekstil Tbk", "IDXCYCLIC", "Textile & Garment", 226), fcaOut);
  add(stock("MLTK", "PT Multi Teknika Persada Tbk", "IDXINDUST", "Machinery", 478), syariah, day);
  add(stock("NSRA", "PT Nusantara Rasa Pangan Tbk", "IDXNONCYC", "Processed Foods", 412), syariah, ca);
  add(stock("PKJA", "PT Pakuja Finansial Tbk", "IDXFINANCE", "Consumer Financing", 268), notes("S"));
  add(stock("DRMA", "PT Dirma Kesehatan Tbk", "IDXHEALTH", "Healthcare Providers", 302), syariah, uma);
  // Step 5 (to 2,000)
  add(stock("ARSA", "PT Arsa Energi Baru Tbk", "IDXENERGY", "Alternative Energy", 1245), syariah, day);
  // A new price has to be a multiple of its group's step, or it starts off the grid: 985 is 197
  // steps of 5.
  add(stock("BKNU", "PT Bank Kencana Nusantara Tbk", "IDXFINANCE", "Banks", 985), day);
  add(stock("CIPT", "PT Cipta Infra Telematika Tbk", "IDXINFRA", "Telecommunication", 1560), syariah);
  add(stock("JLRA", "PT Jalur Raya Logistik Tbk", "IDXTRANS", "Logistics & Deliveries", 730), syariah);
  add(stock("KSMA", "PT Kusuma Farma Tbk", "IDXHEALTH", "Pharmaceuticals", 1870), syariah);
  add(stock("RNTA", "PT Rantai Digital Indonesia Tbk", "IDXTECHNO", "IT Services & Consulting", 610), dbx);
  add(stock("SGRA", "PT Segara Properti Tbk", "IDXPROPERT", "Real Estate Management", 545), fca, notes("X"));
  add(stock("TKSI", "PT Teknosindo Kreasi Tbk", "IDXTECHNO", "Electronic Equipment", 1095), unsuspended, today);
  // Step 10 (to 5,000)
  add(stock("AMTR", "PT Amerta Tambang Tbk", "IDXBASIC", "Metal & Mineral Mining", 2480), syariah, day);
  add(stock("BNDA", "PT Bank Dana Andalan Tbk", "IDXFINANCE", "Banks", 4630), day);
  add(stock("HSTA", "PT Hasta Karya Konstruksi Tbk", "IDXINDUST", "Building Construction", 3120), syariah);
  add(stock("LMBA", "PT Lumbung Agro Sejahtera Tbk", "IDXNONCYC", "Agricultural Products", 2790), syariah);
  add(stock("PRWA", "PT Perwira Otomotif Tbk", "IDXCYCLIC", "Automobiles & Components", 3860), ca);
  add(stock("SMTA", "PT Semesta Telekomunikasi Tbk", "IDXINFRA", "Telecommunication", 4210), syariah, ca);
  add(stock("VRNA", "PT Varuna Pelayaran Tbk", "IDXTRANS", "Shipping", 2150), uma);
  // Step 25 (above 5,000)
  add(stock("BRTA", "PT Bank Rakyat Tanahair Tbk", "IDXFINANCE", "Banks", 5475), day);
  add(stock("GDNG", "PT Gudang Rempah Nusantara Tbk", "IDXNONCYC", "Tobacco", 23850));
  add(stock("MNRA", "PT Menara Sinyal Indonesia Tbk", "IDXINFRA", "Telecommunication Towers", 8125), syariah);
  add(stock("PTRK", "PT Petrokarya Indonesia Tbk", "IDXENERGY", "Oil & Gas Production", 12400), syariah);
  add(stock("SDRA", "PT Sudira Healthcare Tbk", "IDXHEALTH", "Healthcare Providers", 6750), syariah);
  add(stock("UNGR", "PT Unggul Ritel Tbk", "IDXCYCLIC", "Department Stores", 9975), syariah);
  add(stock("KPLA", "PT Kapuala Batubara Tbk", "IDXENERGY", "Coal Production", 34500), syariah, day);
  add(stock("BNKS", "PT Bank Kesatria Tbk", "IDXFINANCE", "Banks", 7200));
  add(stock("GRHA", "PT Graha Laut Properti Tbk", "IDXPROPERT", "Real Estate Development", 5025), syariah);
  // The widget catalogue's default stock.
  add(stock("ANTM", "PT Antara Tambang Mulia Tbk", "IDXBASIC", "Metal & Mineral Mining", 1625), syariah, day);
  // Rights and warrants last, so the stocks above keep their places (and the seeded holdings theirs).
  auto on = [](const char* code) { return [code](Listing& l) { l.derivative = true; l.underlying = code; }; };
  // The underlying is named by code and nothing here checks it, so it has to match a stock added
  // above.
  add(stock("BKNU-R", "HMETD PT Bank Kencana Nusantara Tbk", "IDXFINANCE", "Banks", 186), on("BKNU"));
  add(stock("ARSA-W", "Waran Seri I PT Arsa Energi Baru Tbk", "IDXENERGY", "Alternative Energy", 214), syariah, on("ARSA"));
  return v;
}

// The map is sorted by code, and `buildIndices` walks it, so the sector indices come out
// alphabetically, IDXBASIC first, whatever the order of the rows here.
const std::map<std::string, std::string>& sectorNames() {
  static const std::map<std::string, std::string> names = {
      {"IDXENERGY", "Energy"},
      {"IDXBASIC", "Basic Materials"},
      {"IDXINDUST", "Industrials"},
      {"IDXNONCYC", "Consumer Non-Cyclicals"},
      {"IDXCYCLIC", "Consumer Cyclicals"},
      {"IDXHEALTH", "Healthcare"},
      {"IDXFINANCE", "Financials"},
      {"IDXPROPERT", "Properties & Real Estate"},
      {"IDXTECHNO", "Technology"},
      {"IDXINFRA", "Infrastructures"},
      {"IDXTRANS", "Transportation & Logistic"},
  };
  return names;
}

std::vector<IndexListing> buildIndices() {
  const auto& stocks = listings();
  std::vector<IndexListing> v;
  // Levels are scaled by 10,000, so 72345700 stands for 7,234.57.
  IndexListing composite{"IHSG", "Composite Index", false, 72345700, {}};
  for (const auto& s : stocks)
    if (!s.suspend && !s.derivative) composite.members.push_back(s.code);
  v.push_back(std::move(composite));
  // Sector indices at plausible levels (scaled).
  const std::map<std::string, std::int64_t> levels = {
      {"IDXENERGY", 26871200}, {"IDXBASIC", 13254100}, {"IDXINDUST", 10498800}, {"IDXNONCYC", 7213300},
      {"IDXCYCLIC", 8402700},  {"IDXHEALTH", 14635000}, {"IDXFINANCE", 14127600}, {"IDXPROPERT", 7356900},
      {"IDXTECHNO", 34021500}, {"IDXINFRA", 15102300}, {"IDXTRANS", 13389400}};
  for (const auto& [code, name] : sectorNames()) {
    // `at` throws when a sector has a name but no level, so a new sector needs a row in both maps.
    IndexListing idx{code, name, true, levels.at(code), {}};
    for (const auto& s : stocks)
      if (s.sector == code && !s.suspend && !s.derivative) idx.members.push_back(s.code);
    v.push_back(std::move(idx));
  }
  IndexListing sharia{"IDXSHARIA", "Sharia Stock Index", false, 2235600, {}};
  IndexListing blue{"IDXBLUE20", "Blue Chip 20", false, 9873400, {}};
  IndexListing small{"IDXSMALL", "Small Cap Index", false, 3311800, {}};
  // A stock may join several of these: BHRI at 344 is in both the sharia and the small cap index.
  // One priced from 500 to 1,999, such as CIPT, is in neither of the two chosen by price.
  for (const auto& s : stocks) {
    if (s.suspend || s.derivative) continue;
    if (s.syariah) sharia.members.push_back(s.code);
    // Price alone decides, with no cap on the number of members.
    if (s.prevClose >= 2000) blue.members.push_back(s.code);
    if (s.prevClose < 500) small.members.push_back(s.code);
  }
  v.push_back(std::move(sharia));
  v.push_back(std::move(blue));
  v.push_back(std::move(small));
  return v;
}

}  // namespace

// The market keeps pointers to these elements, so the vector must stay unchanged once built. The
// static is initialised once, even when several threads make the first call.
const std::vector<Listing>& listings() {
  static const std::vector<Listing> all = buildListings();
  return all;
}

const std::vector<IndexListing>& indices() {
  static const std::vector<IndexListing> all = buildIndices();
  return all;
}

// Every letter passed to `notes` above has its entry here; a new letter needs one too.
const std::vector<Notation>& notations() {
  static const std::vector<Notation> all = {
      {'B', "Bankruptcy petition filed"},
      {'E', "Negative equity in the latest financial statement"},
      {'L', "Late submission of the financial statement"},
      {'S', "Latest financial statement shows no operating revenue"},
      {'X', "Listed on the watchlist board"},
      {'Y', "Annual general meeting not held"},
  };
  return all;
}

// An unknown code comes back unchanged, so the caller has something to show.
std::string sectorName(const std::string& sectorCode) {
  const auto& names = sectorNames();
  const auto it = names.find(sectorCode);
  return it == names.end() ? sectorCode : it->second;
}

}  // namespace sim::market
