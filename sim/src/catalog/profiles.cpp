/*
 * Builds an invented but steady company profile for a listing. companyProfile is the way in: it
 * combines the listing's own name, sector and flags with details drawn from fixed tables and
 * number ranges. Each draw hashes the stock code with a salt through pick, so one code gives the
 * same profile on every call and nothing has to be stored. The names on both boards come from a
 * single People object, which makes the order of those draws part of the result.
 */
#include "catalog/profiles.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace sim::catalog {
using server::Json;

namespace {

// Returns a number from 0 to n - 1 that depends only on the code and the salt; n must not be zero.
// The same code and salt always give the same hash, so a new detail needs a salt of its own or it
// will move in step with another one.
std::size_t pick(const std::string& code, std::size_t salt, std::size_t n) {
  std::size_t h = 1469598103u + salt * 7919u;
  for (unsigned char c : code) h = (h ^ c) * 1099511u;
  // Drops the seven lowest bits before the remainder, so the choice rests on the higher bits of
  // the hash.
  return (h >> 7) % n;
}

// The length of each table below is the n passed to pick. Adding or removing an entry therefore
// changes the details of existing companies, not just of new ones.
const char* const kGiven[] = {"Budi",   "Sari",  "Agung", "Rini",    "Hendra", "Wulan",  "Teguh",  "Maya",
                              "Yusuf",  "Lestari", "Bambang", "Indah", "Rudi", "Fitri",  "Joko",   "Ayu",
                              "Darmawan", "Kartika", "Surya", "Melati", "Arif", "Novita", "Heru", "Ratna"};
const char* const kFamily[] = {"Santoso", "Wibowo",  "Hartono",  "Kusuma",  "Pratama", "Saputra",  "Halim",
                               "Nugroho", "Gunawan", "Setiawan", "Wijaya",  "Rahman",  "Siregar",  "Tanjung",
                               "Hasibuan", "Lubis",  "Purnomo",  "Susanto", "Hidayat", "Simanjuntak"};
const char* const kStreets[] = {"Jl. Jend. Gatot Subroto", "Jl. M.H. Thamrin", "Jl. H.R. Rasuna Said",
                                "Jl. Prof. Dr. Satrio",    "Jl. Gajah Mada",   "Jl. Pluit Raya",
                                "Jl. Kebon Sirih",         "Jl. Jend. Sudirman", "Jl. Mega Kuningan Barat"};
const char* const kTowers[] = {"Menara Cakra", "Wisma Nusa", "Gedung Arunika", "Graha Samudra", "Menara Kencana",
                               "Wisma Baskara", "Plaza Lintang"};
const char* const kCities[] = {"Jakarta", "Surabaya", "Bandung", "Medan", "Semarang", "Makassar", "Balikpapan"};
const char* const kHolders[] = {"Investama", "Holdindo", "Sarana Modal", "Multi Kapital", "Graha Investasi"};
const char* const kFunds[] = {"PT Asuransi Jiwa Sentosa", "Dana Pensiun Karya Bakti", "PT Taspen Mitra Abadi",
                              "Norvale Capital Pte. Ltd.", "Halden Emerging Markets Fund", "Koperasi Karyawan Sejahtera",
                              "PT Reksa Dana Arunika", "Brightwater Asia Fund"};

// What each line of business does, in the words of an annual report.
const std::map<std::string, std::string>& activities() {
  // Built once, on the first call, and handed out by reference. The keys must match a listing's
  // subSector letter for letter. Each text starts with a verb and has no full stop, because
  // companyProfile puts the company's name before it and the stop after it.
  static const std::map<std::string, std::string> m = {
      {"Metal & Mineral Mining", "explores and mines nickel and bauxite in Sulawesi and Kalimantan and sells the ore to smelters at home and abroad"},
      {"Plantations", "runs oil palm plantations and crude palm oil mills in Riau and West Kalimantan"},
      {"Coal Production", "mines thermal coal in East Kalimantan and ships it to power plants in Indonesia and East Asia"},
      {"Online Applications", "builds consumer applications for digital news, short video and online advertising"},
      {"Real Estate Development", "develops landed housing, apartments and township estates around Greater Jakarta"},
      {"Shipping", "operates tankers and bulk carriers serving the domestic coastal trade"},
      {"Textile & Garment", "spins yarn and weaves fabric for garment makers in Central Java"},
      {"Machinery", "makes and services agricultural and construction machinery"},
      {"Processed Foods", "produces instant noodles, snacks and seasonings sold through traditional and modern retail"},
      {"Consumer Financing", "finances motorcycles, cars and household goods for retail customers across the archipelago"},
      {"Healthcare Providers", "runs general hospitals and clinics in Java and Sumatra"},
      {"Alternative Energy", "develops and operates solar, mini-hydro and geothermal power plants"},
      {"Banks", "provides savings, lending, payment and treasury services to retail and corporate customers"},
      {"Telecommunication", "provides fixed broadband, data centre and enterprise connectivity services"},
      {"Logistics & Deliveries", "runs warehousing, trucking and last-mile parcel delivery for e-commerce sellers"},
      {"Pharmaceuticals", "manufactures generic medicines, vitamins and over-the-counter products"},
      {"IT Services & Consulting", "delivers system integration, cloud migration and managed IT services to banks and government"},
      {"Real Estate Management", "owns and manages office towers, shopping centres and serviced apartments"},
      {"Electronic Equipment", "assembles electronic components, meters and household appliances"},
      {"Building Construction", "builds toll roads, bridges and high-rise buildings as a general contractor"},
      {"Agricultural Products", "trades and processes rice, corn and sugar, and supplies animal feed"},
      {"Automobiles & Components", "distributes cars and motorcycles and makes batteries and spare parts"},
      {"Tobacco", "produces hand-rolled and machine-made clove cigarettes"},
      {"Telecommunication Towers", "leases telecommunication towers and fibre backbone to mobile operators"},
      {"Oil & Gas Production", "produces oil and natural gas from onshore and offshore blocks under production sharing contracts"},
      {"Department Stores", "operates department stores and fashion outlets in major cities"},
  };
  return m;
}

// Whole sentences with their own full stop, as they end the about text unchanged.
const char* const kClosings[] = {
    "It serves its customers through branches and partners in more than twenty provinces.",
    "Its strategy rests on operational efficiency, prudent financing and sustainable growth.",
    "The Company keeps expanding its capacity while strengthening its governance and environmental practices.",
    "Its subsidiaries cover the whole chain from sourcing to distribution.",
};

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "PT Karang Nusa Mineral Tbk" -> "karangnusa": the first two words of the name.
std::string slug(const std::string& name) {
  std::vector<std::string> words;
  std::size_t start = 0;
  // Cuts the name at spaces. Doubled spaces give empty words, which are skipped, and "PT" and
  // "Tbk" are compared before lower-casing, so only that exact spelling is dropped.
  while (start < name.size()) {
    const auto space = name.find(' ', start);
    const std::string w = name.substr(start, space == std::string::npos ? std::string::npos : space - start);
    if (!w.empty() && w != "PT" && w != "Tbk") words.push_back(lower(w));
    if (space == std::string::npos) break;
    start = space + 1;
  }
  std::string out;
  // A name with a single word left gives just that word, and one with none gives an empty text.
  for (std::size_t i = 0; i < words.size() && i < 2; ++i) out += words[i];
  return out;
}

std::string website(const market::Listing& l) {
  const std::string s = slug(l.name);
  // A few odd entries, as the back end does hold them: no website, or a text that is no web address.
  if (l.code == "GRTA") return "javascript:alert(1)";
  if (l.code == "WNDU") return "";
  if (l.code == "TKSI") return "ftp://files." + s + ".co.id";
  switch (pick(l.code, 2, 6)) {
    case 0: return "https://www." + s + ".co.id";
    case 1: return "https://" + s + ".com";
    default: return "www." + s + ".co.id";
  }
}

// Distinct names for one company's boards.
class People {
public:
  explicit People(std::string code) : code_(std::move(code)) {}
  std::string next() {
    // Tries one salt after another until a name is new. The loop needs unused names to remain: 24
    // given and 20 family names make 480 pairs, while a profile asks for at most 16.
    for (;;) {
      const std::string name =
          std::string(kGiven[pick(code_, salt_, std::size(kGiven))]) + " " + kFamily[pick(code_, salt_ + 101, std::size(kFamily))];
      // Moves on even when the name was taken; otherwise the next try would draw the same name
      // again and never end.
      ++salt_;
      if (used_.insert(name).second) return name;
    }
  }
  // Draws from the same pool as next, so these names also differ from those already given to other
  // seats.
  Json several(std::size_t n) {
    Json out = Json::array();
    for (std::size_t i = 0; i < n; ++i) out.push_back(next());
    return out;
  }

private:
  // The state covers the whole object, so names are distinct only among seats served by the same
  // People.
  std::string code_;
  std::size_t salt_ = 40;
  std::set<std::string> used_;
};

std::string phone(const std::string& code, std::size_t salt) {
  // Both groups have four digits, 5000 to 9998 and 1000 to 9998. The second uses salt + 1, so a
  // caller takes up two salts: 19 and 20 for the phone, 23 and 24 for the fax.
  return "(021) " + std::to_string(5000 + pick(code, salt, 4999)) + " " + std::to_string(1000 + pick(code, salt + 1, 8999));
}

Json holders(const market::Listing& l) {
  const std::string& code = l.code;
  // Gives 1 to 40 billion shares plus 0 to 999 million, always a multiple of a million.
  const double shares = static_cast<double>(1 + pick(code, 11, 40)) * 1e9 + static_cast<double>(pick(code, 12, 1000)) * 1e6;
  const std::size_t count = 3 + pick(code, 13, 4);  // 3 to 6, the public last
  // Hundredths of a percent, so the parts add up to exactly 100.
  int left = 10000;
  std::vector<std::pair<std::string, int>> parts;
  // From 4000 to 7099, which is 40.00 to 70.99 percent. It goes in first, and the output loop
  // relies on that position to mark the controlling holder.
  const int controlling = 4000 + static_cast<int>(pick(code, 14, 3100));
  parts.emplace_back(std::string("PT ") + kFamily[pick(code, 15, std::size(kFamily))] + " " + kHolders[pick(code, 16, std::size(kHolders))],
                     controlling);
  left -= controlling;
  std::set<std::size_t> usedFunds;
  // Adds count - 2 funds, leaving room for the controlling holder and the public: one fund for a
  // count of 3, four for a count of 6.
  for (std::size_t i = 1; i + 1 < count; ++i) {
    // The draw may hit a fund already used. The step below then moves to the next one, wrapping at
    // the end of the table, and always finds a free one because at most four of the eight are
    // needed.
    std::size_t f = pick(code, 20 + i, std::size(kFunds));
    while (!usedFunds.insert(f).second) f = (f + 1) % std::size(kFunds);
    const int share = 150 + static_cast<int>(pick(code, 30 + i, 850)) + (i == 1 ? 321 : 0);
    parts.emplace_back(kFunds[f], share);
    left -= share;
  }
  parts.emplace_back("Masyarakat", left);
  Json out = Json::array();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Turns hundredths into percent: 5125 becomes 51.25, and of 2 billion shares that is
    // 1,025,000,000. As the total is a multiple of a million, each part is a whole number of
    // shares, and the rounding only clears floating-point noise.
    const double p = parts[i].second / 100.0;
    out.push_back({{"name", parts[i].first}, {"psp", i == 0}, {"amount", std::round(shares * p / 100.0)}, {"amountP", p}});
  }
  return out;
}

}  // namespace

Json companyProfile(const market::Listing& l) {
  const std::string& code = l.code;
  const auto& acts = activities();
  const auto act = acts.find(l.subSector);
  // A subSector without an entry in the table still gives a full sentence, built from its own
  // name.
  const std::string activity = act == acts.end() ? "runs its business in " + l.subSector : act->second;
  const int founded = 1965 + static_cast<int>(pick(code, 3, 40));
  // Listing follows founding by 8 to 27 years, capped at 2024. Founded in 2003 with a draw of 15
  // would give 2026, so the text says 2024.
  const int listed = std::min(2024, founded + 8 + static_cast<int>(pick(code, 4, 20)));
  // Used only as the place of founding; the address below names Jakarta for every company.
  const std::string city = kCities[pick(code, 5, std::size(kCities))];
  const std::string about = l.name + " " + activity + ". Founded in " + city + " in " + std::to_string(founded) +
                            ", the Company listed its shares on the exchange in " + std::to_string(listed) + ". " +
                            kClosings[pick(code, 6, std::size(kClosings))];

  // Sector and subSector always come first, and the conditional tags follow in a fixed order.
  Json tags = Json::array({market::sectorName(l.sector), l.subSector});
  if (l.syariah) tags.push_back("Syariah");
  if (l.prevClose >= 5000) tags.push_back("Blue Chip");

  // One object serves both boards, so nobody sits on two seats of the same company.
  People people(code);
  const bool noViceInde = pick(code, 50, 3) != 0;  // most boards have no independent vice president
  // A braced list is evaluated from left to right, so the order of the entries decides who gets
  // which seat. An empty seat draws no name. Moving, adding or removing a people.next() changes
  // the names in the seats after it.
  Json profile{
      {"about", about},
      {"tags", tags},
      {"website", website(l)},
      {"address", std::string(kTowers[pick(code, 7, std::size(kTowers))]) + " Lt. " + std::to_string(3 + pick(code, 8, 30)) + ", " +
                      kStreets[pick(code, 9, std::size(kStreets))] + " Kav. " + std::to_string(1 + pick(code, 10, 80)) + ", Jakarta " +
                      std::to_string(10110 + pick(code, 17, 2800))},
      {"phone", phone(code, 19)},
      {"fax", pick(code, 21, 5) == 0 ? "" : phone(code, 23)},
      {"code", code},
      {"sector", market::sectorName(l.sector)},
      {"businessSector", l.subSector},
      {"shareholders", holders(l)},
      {"commPresident", people.next()},
      {"commPresidentInde", people.next()},
      {"commVicePresident", pick(code, 51, 4) == 0 ? "" : people.next()},
      {"commVicePresidentInde", noViceInde ? "" : people.next()},
      {"commCommissioners", people.several(1 + pick(code, 52, 3))},
      {"commCommissionersInde", people.several(1 + pick(code, 53, 2))},
      {"dirPresident", people.next()},
      {"dirVicePresident", pick(code, 54, 3) == 0 ? "" : people.next()},
      {"dirDirectors", people.several(2 + pick(code, 55, 4))},
  };
  return profile;
}

}  // namespace sim::catalog
