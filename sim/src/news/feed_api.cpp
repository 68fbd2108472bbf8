/*
 * Serves a fixed list of stories as a news feed, together with the small pictures they point at.
 * feedItems builds the whole feed anew on each request, deriving ids and dates from a story's
 * position, and feedPage then cuts one filtered page out of it after the cursor. Nothing is kept
 * between requests: the ids stay the same from call to call, which is what makes a cursor usable,
 * while the dates move with the clock.
 */
#include "news/feed_api.hpp"

#include <cstdio>
#include <vector>

#include "catalog/catalog_api.hpp"

namespace sim::news {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

// Bounds the picture numbers accepted by picture and must match the length of both colour tables
// there. The file name check reads a single digit, so it cannot go above 9.
constexpr int kPictures = 6;
// The id of the first story; later ones count down from it in feedItems.
constexpr std::int64_t kNewestId = 90500;

// The idea flag defaults to false, so an entry only names it when it is set.
struct Story {
  const char* title;
  const char* content;
  const char* source;
  const char* stock;   // empty when about the market as a whole
  const char* url;     // empty when the item carries its own text
  int picture;         // 0 for none
  bool idea = false;
};

// Newest first. Some texts carry markup and some links other schemes: the feed is outside input.
const std::vector<Story>& stories() {
  // Position is meaningful here: the entry's place gives its id and age. Inserting one at the top
  // moves the ids of all those below, so a cursor held by a client would then point at another
  // story.
  static const std::vector<Story> v = {
      {"IHSG ditutup menguat 0,8% didorong saham perbankan",
       "Indeks Harga Saham Gabungan ditutup naik 0,8% pada perdagangan hari ini.\nSaham perbankan menjadi penggerak utama, dipimpin BKNU dan BRTA.",
       "Vantrel Research", "", "", 1},
      {"BKNU catat laba bersih kuartal III naik 12%",
       "PT Bank Kencana Nusantara Tbk membukukan laba bersih yang tumbuh 12% secara tahunan.\n\nPertumbuhan ditopang penyaluran kredit konsumer.",
       "Kabar Pasar", "BKNU", "https://news.vantrel.invalid/bknu-laba-kuartal-iii", 2},
      {"<img src=x onerror=alert(1)> Analis: <b>BKNU</b> layak dicermati",
       "Catatan analis <script>alert('feed')</script> tentang prospek BKNU.\nBaris kedua tetap terpisah.\nBaris ketiga juga.",
       "Ruang Analis", "BKNU", "", 3},
      {"Ide trading: BKNU berpeluang lanjutkan penguatan", "Support 960, resistance 1.020. Disiplin dengan batas kerugian.",
       "Vantrel Research", "BKNU", "https://news.vantrel.invalid/ide-bknu", 4, true},
      {"BKNU umumkan rencana penerbitan obligasi", "Dana hasil penerbitan akan digunakan untuk ekspansi kredit.", "Kabar Pasar",
       "BKNU", "javascript:alert(document.cookie)", 5},
      {"Rupiah menguat tipis terhadap dolar AS", "Rupiah ditutup menguat 0,2% di pasar spot.", "Warta Ekonomi Nusantara", "", "",
       0},
      {"BKNU perluas layanan digital ke 50 kota", "Layanan perbankan digital kini menjangkau 50 kota baru.", "Teknologi Finansial",
       "BKNU", "data:text/html,<script>alert(1)</script>", 6},
      {"Harga batu bara acuan turun", "Harga batu bara acuan bulan ini turun 3% dibanding bulan lalu.", "Energi Kini", "TMBR",
       "https://news.vantrel.invalid/hba-turun", 1},
      {"BKNU: rapat umum pemegang saham setujui dividen", "Pemegang saham menyetujui pembagian dividen tunai.",
       "Kabar Pasar", "BKNU", "file:///etc/passwd", 2},
      {"Asing catat beli bersih Rp 1,2 triliun", "Investor asing membukukan beli bersih di pasar reguler.", "Vantrel Research",
       "", "http://news.vantrel.invalid/asing-beli-bersih", 3},
      {"BKNU tunjuk direktur baru", "Rapat memutuskan pengangkatan direktur kepatuhan yang baru.", "Kabar Pasar", "BKNU", "", 0},
      {"NSRA siapkan ekspansi pabrik", "PT Nusantara Rasa Pangan Tbk menyiapkan pabrik baru di Jawa Timur.", "Industri Pangan",
       "NSRA", "https://news.vantrel.invalid/nsra-pabrik", 4},
      {"BKNU masuk daftar saham likuid", "Saham BKNU kembali masuk daftar saham paling likuid.", "Warta Ekonomi Nusantara", "BKNU",
       "ftp://files.vantrel.invalid/likuid.pdf", 5},
      {"Sektor properti menanti suku bunga", "Pelaku pasar menanti keputusan suku bunga bulan depan.", "Properti Hari Ini", "", "",
       6},
      {"BKNU raih penghargaan bank digital", "Penghargaan diberikan untuk inovasi layanan.", "Teknologi Finansial", "BKNU",
       "https://news.vantrel.invalid/bknu-penghargaan", 1},
      {"SMTA umumkan tender offer wajib", "Pengendali baru wajib melakukan penawaran tender.", "Kabar Pasar", "SMTA", "", 2},
      {"BKNU buyback saham Rp 500 miliar", "Perseroan akan membeli kembali saham dalam tiga bulan.", "Kabar Pasar", "BKNU",
       "https://news.vantrel.invalid/bknu-buyback", 3},
      {"Inflasi tahunan 2,6%", "Badan statistik mencatat inflasi tahunan 2,6%.", "Warta Ekonomi Nusantara", "", "", 4},
      {"BKNU salurkan kredit UMKM", "Penyaluran kredit UMKM tumbuh dua digit.", "Kabar Pasar", "BKNU", "", 0},
      {"PRWA pecah saham 1:5", "Pemecahan nilai nominal saham untuk meningkatkan likuiditas.", "Kabar Pasar", "PRWA",
       "https://news.vantrel.invalid/prwa-split", 5},
      {"BKNU jajaki kemitraan asuransi", "Kemitraan bancassurance tengah dijajaki.", "Kabar Pasar", "BKNU", "", 6},
      {"Harga minyak dunia naik", "Harga minyak mentah naik di tengah pasokan yang ketat.", "Energi Kini", "PTRK", "", 1},
      {"BKNU pangkas biaya operasional", "Efisiensi menurunkan rasio biaya terhadap pendapatan.", "Kabar Pasar", "BKNU",
       "https://news.vantrel.invalid/bknu-efisiensi", 2},
      {"Bursa luncurkan papan pemantauan", "Papan pemantauan khusus mulai diberlakukan.", "Vantrel Research", "", "", 3},
      {"BKNU perkuat modal inti", "Modal inti diperkuat melalui laba ditahan.", "Kabar Pasar", "BKNU", "", 4},
  };
  return v;
}

std::string isoTime(Clock::WallTime t) {
  // Jakarta local time with its offset.
  const auto secs = std::chrono::time_point_cast<std::chrono::seconds>(t) + std::chrono::hours{7};
  // The split into day and time happens after the seven hours were added, so the date rolls over
  // at Jakarta midnight: 20:00 UTC prints as 03:00 of the next day.
  const auto day = std::chrono::floor<std::chrono::days>(secs);
  const std::chrono::year_month_day ymd{day};
  const std::chrono::hh_mm_ss hms{secs - day};
  // A four-digit year gives 25 characters, which leaves room to spare; snprintf would cut longer
  // text rather than write past the end.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d+07:00", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
  return buf;
}

// Works byte by byte. The cast to unsigned char is required, because tolower is undefined for
// negative values other than EOF.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

Json feedItems(Clock::WallTime now, const std::string& baseUrl) {
  Json out = Json::array();
  std::int64_t id = kNewestId;
  int hoursBack = 0;
  for (const auto& s : stories()) {
    // Picture 0 gives an empty imageUrl, so clients can tell that there is none. The texts and
    // links are copied as they stand in the table.
    Json item{{"id", id},
              {"title", s.title},
              {"content", s.content},
              {"imageUrl", s.picture ? baseUrl + "/__sim/media/feed/" + std::to_string(s.picture) + ".svg" : std::string()},
              {"feedDate", isoTime(now - std::chrono::hours{hoursBack})},
              {"source", s.source},
              {"feedUrl", s.url},
              {"stockCode", s.stock},
              {"idea", s.idea}};
    out.push_back(std::move(item));
    // The third story thus gets 90500 - 14 = 90486 and a date 10 hours back.
    id -= 7;  // ids are not consecutive; only their order counts
    hoursBack += 5;
  }
  return out;
}

// Filters while walking, so the page size counts matches and not items looked at, and a page
// shorter than kPageSize means the end was reached. The code must match exactly after normalizing,
// while the text may appear anywhere in title or content in either case.
Json feedPage(const Json& items, const std::string& cursor, const std::string& keywords, const std::string& q) {
  const std::string code = catalog::normalizeCode(keywords);
  const std::string text = lower(q);
  bool started = cursor.empty();
  Json page = Json::array();
  for (const auto& item : items) {
    if (!started) {
      // The cursor is compared as text and before the filters, so its item needn't match them. The
      // item itself is skipped too: after "90493" the first candidate is 90486. An id that isn't
      // in the feed never starts the page, which stays empty.
      started = std::to_string(item["id"].get<std::int64_t>()) == cursor;
      continue;
    }
    // Stories about the market as a whole have an empty stockCode and so drop out once a code is
    // asked for.
    if (!code.empty() && item["stockCode"] != code) continue;
    if (!text.empty() && lower(item["title"].get<std::string>()).find(text) == std::string::npos &&
        lower(item["content"].get<std::string>()).find(text) == std::string::npos)
      continue;
    page.push_back(item);
    if (static_cast<int>(page.size()) == FeedArea::kPageSize) break;
  }
  return page;
}

// The feed needs an access session, the pictures go on the control router without a guard. Both
// handlers keep a pointer to this object, which has to outlive them.
void FeedArea::registerRoutes(server::Router& api, server::Router& control) {
  api.get("/analytics/feed", Guard::Access, [this](Request& r) { return feed(r); });
  control.get("/media/feed/{file}", Guard::None, [this](Request& r) { return picture(r); });
}

Response FeedArea::feed(Request& req) {
  // An absent parameter reads as empty, which feedPage takes as "from the start" or "no filter".
  auto param = [&](const char* k) { return req.query.count(k) ? req.query[k] : std::string(); };
  const std::string cursor = param("c");
  // An empty cursor passes this test, as it has no character outside the digits.
  if (cursor.size() > 20 || cursor.find_first_not_of("0123456789") != std::string::npos)
    return fail(400, "Invalid cursor");
  return ok(feedPage(feedItems(deps_.clock.wallNow(), deps_.baseUrl()), cursor, param("keywords"), param("q")));
}

Response FeedArea::picture(Request& req) {
  const std::string file = req.params["file"];
  int n = 0;
  // Five characters are one digit plus ".svg". The digit must lie between 1 and kPictures, so
  // "0.svg" and "7.svg" are refused and n - 1 stays a valid index into the tables below.
  if (file.size() != 5 || file.substr(1) != ".svg" || file[0] < '1' || file[0] > '0' + kPictures) return fail(404, "Not Found");
  n = file[0] - '0';
  // Sky and hill colours are paired by index, so both tables need one entry per picture.
  static const char* const kSkies[] = {"#1E6091", "#34A0A4", "#D62828", "#F77F00", "#6A4C93", "#2B9348"};
  static const char* const kHills[] = {"#168AAD", "#52B69A", "#9D0208", "#E85D04", "#8338EC", "#55A630"};
  Response r;
  r.contentType = "image/svg+xml";
  // Appended in place: GCC 12 warns falsely (-Warray-bounds) on a chain of temporaries joined with +.
  r.raw = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 160 120\" width=\"160\" height=\"120\">";
  r.raw->append("<rect width=\"160\" height=\"120\" fill=\"").append(kSkies[n - 1]).append("\"/>");
  // The number also moves the shapes, so the pictures differ in more than colour: the circle's
  // centre goes from 45 for picture 1 to 120 for picture 6, inside the width of 160.
  r.raw->append("<circle cx=\"").append(std::to_string(30 + n * 15)).append("\" cy=\"32\" r=\"14\" fill=\"#FFD166\"/>");
  r.raw->append("<path d=\"M0 120 L0 80 L40 ").append(std::to_string(50 + n * 3));
  r.raw->append(" L90 85 L130 60 L160 78 L160 120 Z\" fill=\"").append(kHills[n - 1]).append("\"/></svg>");
  return r;
}

}  // namespace sim::news
