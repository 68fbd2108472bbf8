/*
 * Answers the research and education requests from fixed tables held in memory; nothing here
 * changes after start. A list request has its query checked first, then pageOf picks table indices
 * by cursor and filter, and the handler turns each index into JSON. Ids are not stored: idAt
 * derives them from the position in the table and indexOf reverses that, so lists, single items,
 * reports and players agree on them. The JSON links to pictures, reports and players, which the
 * media handlers draw or write on request. Dates are counted from the simulation clock, and the
 * account's premium state decides what is withheld.
 */
#include "research/research_api.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

#include "broker/pivots.hpp"
#include "market/daily_history.hpp"

namespace sim::research {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;
using server::Response;

namespace {

// A research category: the number that requests filter by and posts carry, with the text shown for
// it.
struct Category {
  int value;
  const char* label;
};

const std::vector<Category>& researchCategories() {
  // Built once, on the first call, and constant afterwards, so the reference handed out stays
  // valid for the whole run. The other tables below work the same way.
  static const std::vector<Category> v = {
      {1, "Market Outlook"}, {2, "Company Update"}, {3, "Sector Analysis"}, {4, "Technical Analysis"}};
  return v;
}

// An education category. Its value must be unique over all three kinds, because educationLabel
// looks it up without knowing the kind.
struct EduCategory {
  int value;
  // Compared as text with the {kind} part of the route, so a new kind must also be added to the
  // check in educationCategories.
  const char* kind;  // "article", "video" or "class"
  const char* label;
  bool premium;
};

const std::vector<EduCategory>& educationCategoryTable() {
  static const std::vector<EduCategory> v = {
      {11, "article", "Basic Investing", false}, {12, "article", "Fundamental Analysis", false},
      {13, "article", "Advanced Strategy", true}, {21, "video", "Getting Started", false},
      {22, "video", "Chart Reading", false},      {23, "video", "Pro Trader Series", true},
      {31, "class", "Webinar", false},            {32, "class", "Offline Class", false},
      {33, "class", "Premium Masterclass", true}};
  return v;
}

// The label of the first entry with this value. An unknown value gives an empty text and not a
// null pointer, so callers can put the result straight into a string or JSON.
const char* educationLabel(int value) {
  for (const auto& c : educationCategoryTable())
    if (c.value == value) return c.label;
  return "";
}

// Same contract as educationLabel, over the research categories. The two tables use separate
// numbers, so callers choose the function by the table the post came from.
const char* researchLabel(int value) {
  for (const auto& c : researchCategories())
    if (c.value == value) return c.label;
  return "";
}

// What a post's small picture is: 1..6 a drawn picture, 0 none, -1 an address that answers 404.
struct Post {
  const char* title;
  const char* preview;
  // A value of researchCategories for research posts, and of an "article" entry of the education
  // table for articles.
  int category;
  // Must not be null: the search lowers it for every post it looks at.
  const char* code;    // the stock it is about, empty for the market
  const char* author;  // may be empty
  // Appended as it stands to the summary paragraph, so it has to be complete HTML by itself.
  const char* body;    // extra HTML, after the summary
  int smallPicture;
  int picture;
  // Only research posts may use 1: report() resolves the id in the link among the research posts,
  // so an article's id would not be found there.
  int pdf;              // 0 no report, 1 a report, 2 an address of another scheme
  // Any value above 0 marks the post as premium in lists, and the amount itself is sent back in
  // the refusal that post() gives.
  long long premium;    // the transaction value that unlocks it; 0 for everyone
  // Stock codes, each of which post() expands into a trading idea with computed prices.
  std::vector<const char*> ideas;
};

// Bodies are outside input for the page: some carry scripts, handlers, frames and script links.
const std::vector<Post>& researchPosts() {
  // Order matters: the first entry is the newest and gets the highest id and latest date.
  // Appending at the end leaves the other ids alone, while inserting at the front moves every
  // later post to another id and makes it 30 hours older.
  static const std::vector<Post> v = {
      {"IHSG Weekly Outlook: consolidation ahead of the rate decision",
       "The composite index is expected to move sideways between 7,050 and 7,250 while investors wait for the central bank.",
       1, "", "Rina Kusumawati",
       "<h3>Key levels</h3>\n<table><thead><tr><th>Level</th><th>Value</th></tr></thead>"
       "<tbody><tr><td>Support</td><td>7,050</td></tr><tr><td>Resistance</td><td>7,250</td></tr></tbody></table>\n"
       "<p>Full calendar on the <a href=\"https://research.vantrel.invalid/calendar\">research site</a>.</p>\n"
       "<script>window.__researchScript = true;</script>"
       "<p onclick=\"window.__researchHandler = true\">Stay disciplined with your stop loss.</p>\n"
       "<img src=\"x\" onerror=\"window.__researchImage = true\" alt=\"chart\">\n"
       "<p><a href=\"javascript:window.__researchLink = true\">Do not click</a></p>"
       "<iframe src=\"https://research.vantrel.invalid/frame\"></iframe>",
       1, 1, 1, 0, {"BKNU", "ANTM"}},
      {"ANTM: nickel output lifts third-quarter earnings",
       "Aneka Tambang booked a 14% rise in net profit on higher nickel ore sales; we keep our buy call.", 2, "ANTM",
       "Agus Prasetyo", "<p>Target price <b>2,150</b>, upside <i>18%</i>.</p>", 2, 2, 1, 0, {"ANTM"}},
      {"Banking sector: margins hold despite rate cuts",
       "Large banks keep net interest margins near 5%; we prefer lenders with strong deposit franchises.", 3, "BKNU", "",
       "<ol><li>BKNU: overweight</li><li>BRTA: neutral</li><li>BNKS: underweight</li></ol>", -1, 3, 0, 0, {}},
      {"Premium: BKNU deep dive and valuation model",
       "Our full valuation model for Bank Kencana Nusantara with three scenarios for next year.", 2, "BKNU",
       "Rina Kusumawati", "<p>Scenario table and sensitivity to credit costs.</p>", 4, 4, 1, 5000000, {"BKNU"}},
      {"Technical view: TMBR breaks its downtrend line",
       "Coal producer TMBR closed above its six-month downtrend line with rising volume.", 4, "TMBR", "Dimas Hartono",
       "<p>Watch <code>1,480</code> as the first resistance.</p>", 5, 5, 0, 0, {"TMBR"}},
      {"Consumer staples: demand steady into year end",
       "Food and beverage makers report stable volumes; input costs ease as commodity prices cool.", 3, "NSRA", "Sari Dewanti",
       "<p>We like NSRA for its pricing power.</p>", 0, 0, 2, 0, {}},
      {"Premium: foreign flow tracker, December edition",
       "Where foreign investors put their money this month, by sector and by stock.", 1, "", "Rina Kusumawati",
       "<p>Net foreign buy concentrated in banks.</p>", 6, 6, 1, 25000000, {}},
      {"SMTA tender offer: what minority holders should know",
       "The new controlling shareholder must offer to buy the remaining shares; we explain the timeline.", 2, "SMTA",
       "Agus Prasetyo", "<p>Timeline:</p>\n<ul><li>Announcement</li><li>Offer period of 30 days</li><li>Settlement</li></ul>", 1,
       1, 0, 0, {}},
      {"Property: waiting for cheaper mortgages",
       "Developers hold back launches until mortgage rates fall; presales are down 6% year on year.", 3, "", "Sari Dewanti",
       "<p>Sector rating: neutral.</p>", 2, 2, 1, 0, {}},
      {"Technical view: ANTM holds its 200-day average",
       "ANTM bounced off its 200-day moving average twice this month, a sign of support.", 4, "ANTM", "Dimas Hartono",
       "<p>Momentum indicators turn positive.</p>", 3, 3, 0, 0, {"ANTM"}},
      {"Rupiah outlook: stable with a slight bias to strengthen",
       "Trade surplus and steady inflows support the currency into the new year.", 1, "", "",
       "<p>Range 15,500 to 15,800 per dollar.</p>", 4, 4, 0, 0, {}},
      {"PRWA stock split: liquidity first",
       "The 1:5 split should widen the investor base; fundamentals are unchanged.", 2, "PRWA", "Agus Prasetyo",
       "<p>We keep a hold rating.</p>", 5, 5, 1, 0, {}},
      {"Energy: oil price spikes and what they mean for PTRK",
       "Higher crude prices lift upstream margins; downstream remains under pressure.", 3, "PTRK", "Sari Dewanti",
       "<p>Upstream earnings sensitivity: +3% for every $5 per barrel.</p>", 6, 6, 0, 0, {"PTRK"}},
  };
  return v;
}

const std::vector<Post>& educationArticles() {
  // Uses the same Post type as research, so posts() and post() serve both tables. The categories
  // here are the 11 to 13 of the education table, and no article has a report or trading ideas.
  static const std::vector<Post> v = {
      {"What is a stock and how does the exchange work?",
       "A first look at shares, lots of 100 and the trading sessions of the exchange.", 11, "", "Education Desk",
       "<p>One lot is <b>100 shares</b>.</p>\n<p>Read the <a href=\"https://learn.vantrel.invalid/lots\">guide to lots</a>.</p>"
       "<script>window.__articleScript = true;</script>",
       1, 1, 0, 0, {}},
      {"Reading a balance sheet in ten minutes", "Assets, liabilities and equity, and the three ratios worth checking first.",
       12, "", "Education Desk", "<ul><li>Current ratio</li><li>Debt to equity</li><li>Book value per share</li></ul>", 2, 2, 0,
       0, {}},
      {"Premium: building a swing trading plan", "Entry, exit and position size for trades that last days to weeks.", 13, "",
       "Rina Kusumawati", "<p>A plan written before the trade.</p>", 3, 3, 0, 5000000, {}},
      {"Dividends: cum date, ex date and payment date", "When you must hold a share to get its dividend, and when it is paid.",
       11, "", "", "<p>Buy before the cum date ends.</p>", 4, 4, 0, 0, {}},
      {"Price to earnings ratio explained", "What the P/E ratio tells you and where it misleads.", 12, "", "Education Desk",
       "<p>Compare within one sector.</p>", -1, 5, 0, 0, {}},
      {"Order types: limit, market and auto orders", "Which order to use and what happens when the price moves.", 11, "",
       "Education Desk", "<p>A limit order waits at its price.</p>", 6, 6, 0, 0, {}},
      {"Premium: options of hedging a stock portfolio", "Ways to limit losses when the market turns.", 13, "",
       "Rina Kusumawati", "<p>Diversification comes first.</p>", 1, 1, 0, 25000000, {}},
      {"Understanding auto rejection limits", "Why a price cannot move more than its band in one day.", 11, "",
       "Education Desk", "<p>Bands depend on the price.</p>", 2, 2, 0, 0, {}},
  };
  return v;
}

// A video of the education list. Its player address is built from its id, and picture is the
// number of a drawn thumbnail from 1 to kPictures.
struct Video {
  const char* title;
  int category;
  int picture;
  bool premium;
  // Written without the leading question mark, which videos() adds when the text is not empty.
  const char* query;  // what the player address already carries, may be empty
};

const std::vector<Video>& educationVideos() {
  static const std::vector<Video> v = {
      {"Opening your first order", 21, 1, false, ""},
      {"Candlestick patterns in five minutes", 22, 2, false, "lang=id"},
      {"Pro series: reading the order book", 23, 3, true, ""},
      {"Setting up your watchlist", 21, 4, false, ""},
      {"Support and resistance basics", 22, 5, false, ""},
      {"Pro series: volume and price action", 23, 6, true, "lang=id"},
      {"Using stop loss orders", 21, 1, false, ""},
  };
  return v;
}

// A class or webinar. It has no id, since classes() returns the whole filtered table and there is
// no route for a single one.
struct Class {
  const char* title;
  int category;
  const char* type;
  // Used less one as an index into the level names in classes(), so it must stay within 1 to 3.
  int level;  // 1 beginner, 2 intermediate, 3 advanced
  bool premium;
  const char* speaker;
  const char* time;
  // Counted from the current day in Jakarta, so the class stays ahead of the simulation clock
  // however long it runs.
  int daysAhead;
  // Days added to the first day to get the last one. The bootcamp, 10 days ahead with a span of 2,
  // starts at today + 10 and ends at today + 12.
  int spanDays;  // 0 for one day
  const char* venue;
  const char* status;
  const char* place;
  const char* calendar;
};

// Some addresses are of other schemes or already carry a query: outside input for the page.
const std::vector<Class>& educationClasses() {
  static const std::vector<Class> v = {
      {"Stock investing for beginners", 31, "Webinar", 1, false, "Rina Kusumawati", "19:00 - 21:00 WIB", 3, 0, "Online meeting",
       "Register", "https://events.vantrel.invalid/webinar/beginners", "https://calendar.vantrel.invalid/add?event=101"},
      {"Technical analysis bootcamp", 32, "Class", 2, false, "Dimas Hartono", "09:00 - 16:00 WIB", 10, 2,
       "Vantrel Learning Center, Jakarta", "Register", "https://events.vantrel.invalid/class/bootcamp?ref=app",
       "https://calendar.vantrel.invalid/add?event=102"},
      {"Masterclass: institutional order flow", 33, "Masterclass", 3, true, "Agus Prasetyo", "13:00 - 17:00 WIB", 17, 0,
       "Vantrel Tower, Jakarta", "Register", "https://events.vantrel.invalid/masterclass/order-flow",
       "https://calendar.vantrel.invalid/add?event=103"},
      {"Dividend investing evening", 31, "Webinar", 1, false, "Sari Dewanti", "19:30 - 21:00 WIB", 24, 0, "Online meeting",
       "Coming Soon", "https://events.vantrel.invalid/webinar/dividends", "https://calendar.vantrel.invalid/add?event=104"},
      {"Reading financial statements", 32, "Class", 2, false, "Sari Dewanti", "09:00 - 12:00 WIB", 31, 0,
       "Vantrel Learning Center, Surabaya", "Register", "javascript:alert(document.cookie)",
       "data:text/html,<script>alert(1)</script>"},
  };
  return v;
}

// The id of the first entry in each table; later entries count down from it by kIdStep. With 13
// research posts the ids run from 7300 to 7180, with 8 articles from 5100 to 5030, and with 7
// videos from 6100 to 6040. A table must not grow so long that its ids reach zero or below,
// because indexOf accepts digits only.
constexpr std::int64_t kNewestPost = 7300;
constexpr std::int64_t kNewestArticle = 5100;
constexpr std::int64_t kNewestVideo = 6100;
constexpr std::int64_t kIdStep = 10;
// How many drawn pictures there are. It bounds the pic- numbers and is also the divisor for the
// colour index, so kSkies in picture() needs at least this many entries.
constexpr int kPictures = 6;

// The id of the entry at an index: for research posts, index 2 gives 7300 - 2 * 10 = 7280.
std::int64_t idAt(std::int64_t newest, std::size_t index) { return newest - static_cast<std::int64_t>(index) * kIdStep; }

// The index of the item with this id, if any.
std::optional<std::size_t> indexOf(std::int64_t newest, std::size_t count, const std::string& id) {
  // Twelve digits at most always fit in 64 bits, so the conversion below cannot throw. Signs and
  // spaces are refused here too.
  if (id.empty() || id.size() > 12 || id.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const std::int64_t n = std::stoll(id);
  // Rejects ids above the newest, which would give a negative index, and ids between two steps.
  // With 7300 as the newest, 7280 is index 2, while 7285 leaves a remainder of 5 and names
  // nothing.
  if (n > newest || (newest - n) % kIdStep != 0) return std::nullopt;
  const auto index = static_cast<std::size_t>((newest - n) / kIdStep);
  // An id below the last entry has a valid step but no item: 7170 would be index 13 in a table of
  // 13.
  if (index >= count) return std::nullopt;
  return index;
}

std::string lower(std::string s) {
  // tolower is undefined for negative values other than EOF, which a plain char above 127 may be,
  // hence the cast to unsigned char.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Substring search without regard to case. The caller lowers the wanted text once, before going
// through a table; here only the searched text is lowered. An empty wanted text matches
// everything.
bool holds(const std::string& text, const std::string& wantedLower) {
  return wantedLower.empty() || lower(text).find(wantedLower) != std::string::npos;
}

// A key that is absent and one with an empty value both give an empty text, so callers treat them
// alike.
std::string param(const Request& req, const char* key) {
  const auto it = req.query.find(key);
  return it == req.query.end() ? std::string() : it->second;
}

// "0" or nothing is every category; anything else must be a number.
std::optional<int> readCategory(const Request& req, bool& bad) {
  // The two empty results differ only in `bad`: false means no filter, true means that the caller
  // must answer 400. A number that belongs to no category is not an error and simply matches no
  // item.
  const std::string c = param(req, "category");
  bad = false;
  if (c.empty() || c == "0") return std::nullopt;
  // Six digits keep stoi within the range of int.
  if (c.size() > 6 || c.find_first_not_of("0123456789") != std::string::npos) {
    bad = true;
    return std::nullopt;
  }
  // Only the exact text "0" stands for every category; "00" comes here, becomes category 0 and
  // matches nothing.
  return std::stoi(c);
}

// Checks the form only, and an empty cursor passes as the first page. Digits that name no item,
// among them those too long for indexOf, get through and lead to an empty page instead of a 400.
bool badCursor(const std::string& c) { return c.size() > 20 || c.find_first_not_of("0123456789") != std::string::npos; }

// The items after the one whose id is `cursor` (all when empty); a cursor of no item gives nothing.
template <typename Pred>
std::vector<std::size_t> pageOf(std::int64_t newest, std::size_t count, const std::string& cursor, Pred keep) {
  std::vector<std::size_t> out;
  std::size_t from = 0;
  if (!cursor.empty()) {
    // The cursor is looked up in the whole table, not in the filtered list, so it works even when
    // its own item does not pass the filter.
    const auto at = indexOf(newest, count, cursor);
    if (!at) return out;
    from = *at + 1;
  }
  // Only items that pass the filter count towards the page size. A page is therefore short only
  // when the table has run out, never because skipped items used up its places.
  for (std::size_t i = from; i < count && static_cast<int>(out.size()) < ResearchArea::kPageSize; ++i)
    if (keep(i)) out.push_back(i);
  return out;
}

// Prepares text for a PDF string written in parentheses. Parentheses and backslashes get a
// backslash, as they would otherwise end the string or start an escape. Other bytes outside
// printable ASCII become a question mark each, so a two-byte UTF-8 letter shows as two.
std::string pdfText(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      out += '?';
    }
  }
  return out;
}

// Words put on lines of at most `width` characters (a longer word keeps its own line): the page does not
// wrap text by itself, and a long title would run off its right edge.
std::vector<std::string> wrapWords(const std::string& text, std::size_t width) {
  std::vector<std::string> out;
  std::string line, word;
  // Moves the collected word to the current line, first closing that line if the word and a space
  // would not fit. With a width of 10, "aaaa bbbb cccc" gives "aaaa bbbb" at 9 characters, and
  // "cccc" would make 14, so it starts a new line. A word longer than the width is not cut.
  auto flushWord = [&] {
    // Runs of blanks end a word more than once; without this test each extra blank would add a
    // space to the line.
    if (word.empty()) return;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t') flushWord();
    else word += c;
  }
  // The last word has no blank after it, so it is still waiting when the loop ends.
  flushWord();
  // Empty text gives one empty line, so the result always has at least one entry.
  if (!line.empty() || out.empty()) out.push_back(line);
  return out;
}

}  // namespace

// Builds a complete PDF with a single page: the text stream first, then the five objects, then the
// table of their byte offsets. Nothing flows on to a second page. Under a title of one line the
// baselines start at 760 and go down by 20, so the 39th would sit at 0, the bottom edge; callers
// must pass few lines.
std::string pdfDocument(const std::string& title, const std::vector<std::string>& lines) {
  // What fits between margins of 56 points on an A4 page, in Helvetica at 18 and 11 points.
  constexpr std::size_t kTitleChars = 48, kLineChars = 85;
  std::string stream = "BT /F1 18 Tf 56 780 Td";
  bool first = true;
  for (const auto& part : wrapWords(title, kTitleChars)) {
    // Td moves relative to the start of the previous line. The first part uses the starting point
    // at 56, 780 set above, and each further part goes 22 points lower.
    stream += (first ? " (" : " 0 -22 Td (") + pdfText(part) + ") Tj";
    first = false;
  }
  // Changes the font size without moving, so the lines below continue from the last title line.
  // After a title of two lines, at 780 and 758, the first of them stands at 738.
  stream += " /F1 11 Tf";
  for (const auto& line : lines)
    for (const auto& part : wrapWords(line, kLineChars)) stream += " 0 -20 Td (" + pdfText(part) + ") Tj";
  stream += " ET";
  // The position in this list fixes the object number, starting at 1, and the references inside
  // the texts rely on it: 2 is the page tree, 3 the page, 4 the font and 5 the text stream.
  // Reordering means renumbering them and the /Root entry in the trailer. Helvetica is one of the
  // standard PDF fonts, so no font data is embedded.
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Must be taken before the object is appended, as the table needs the byte where its number
    // begins. The header line has 9 bytes, so the first offset is 9.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // The count is one more than the objects because entry 0 is the head of the free list, which the
  // format requires.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const auto off : offsets) {
    char row[24];
    // Each row must be exactly 20 bytes, including the space before the line end, because readers
    // reach a row by multiplication. The first object gives "0000000009 00000 n " and the line
    // end.
    std::snprintf(row, sizeof row, "%010zu 00000 n \n", off);
    pdf += row;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
  return pdf;
}

// Binds the data routes to `api` and the files they link to to `control`. The handlers build those
// links with /__sim in front of the media paths, so a path changed here has to change there as
// well.
void ResearchArea::registerRoutes(server::Router& api, server::Router& control) {
  // post(), videos() and classes() read req.principal without testing it for null, so their routes
  // depend on Guard::Access.
  api.get("/analytics/research/category", Guard::Access, [this](Request& r) { return categories(r); });
  api.get("/analytics/research/post", Guard::Access, [this](Request& r) { return posts(r, false); });
  api.get("/analytics/research/post/{id}", Guard::Access, [this](Request& r) { return post(r, false); });
  api.get("/analytics/research/education/category/{kind}", Guard::Access, [this](Request& r) { return educationCategories(r); });
  api.get("/analytics/research/education/article", Guard::Access, [this](Request& r) { return posts(r, true); });
  api.get("/analytics/research/education/article/{id}", Guard::Access, [this](Request& r) { return post(r, true); });
  api.get("/analytics/research/education/video", Guard::Access, [this](Request& r) { return videos(r); });
  api.get("/analytics/research/education/class", Guard::Access, [this](Request& r) { return classes(r); });
  // Pictures, reports and players are opened by images and frames, which carry no token.
  control.get("/media/research/{file}", Guard::None, [this](Request& r) { return picture(r); });
  control.get("/media/research/report/{file}", Guard::None, [this](Request& r) { return report(r); });
  control.get("/media/research/video/{id}", Guard::None, [this](Request& r) { return player(r); });
}

// The research categories in table order. There is no entry for "all", which a request expresses
// by sending 0 or no category.
Response ResearchArea::categories(Request&) {
  Json out = Json::array();
  for (const auto& c : researchCategories()) out.push_back({{"label", c.label}, {"value", c.value}});
  return ok(out);
}

Response ResearchArea::educationCategories(Request& req) {
  const std::string kind = req.params["kind"];
  // An unknown kind is a 404, so it cannot be mistaken for a kind without categories.
  if (kind != "article" && kind != "video" && kind != "class") return fail(404, "Category not found");
  Json out = Json::array();
  for (const auto& c : educationCategoryTable()) {
    if (kind != c.kind) continue;
    // The logo's file name carries the category value, and picture() accepts a logo number only if
    // it is in this same table.
    out.push_back({{"value", c.value},
                   {"label", c.label},
                   {"logo", deps_.baseUrl() + "/__sim/media/research/logo-" + std::to_string(c.value) + ".svg"},
                   {"isPremium", c.premium}});
  }
  return ok(out);
}

// Lists one page of research posts or, with `education` set, of articles. The cursor and category
// are checked before any work. Premium posts are listed for every account with their flag set;
// only post() holds back the content.
Response ResearchArea::posts(Request& req, bool education) {
  const std::string cursor = param(req, "c");
  if (badCursor(cursor)) return fail(400, "Invalid cursor");
  bool bad = false;
  const auto category = readCategory(req, bad);
  if (bad) return fail(400, "Invalid category");
  const std::string q = lower(param(req, "q"));
  // The table and its newest id must be chosen together, or the ids would point into the other
  // table.
  const auto& all = education ? educationArticles() : researchPosts();
  const std::int64_t newest = education ? kNewestArticle : kNewestPost;
  const auto now = deps_.clock.wallNow();
  const std::string media = deps_.baseUrl() + "/__sim/media/research/";
  // Turns a picture number into an address: 0 gives an empty text, and a negative number gives a
  // file name that picture() does not recognise and so answers with 404.
  const auto picture = [&](int n) {
    if (n == 0) return std::string();
    if (n < 0) return media + "gone.svg";
    return media + "pic-" + std::to_string(n) + ".svg";
  };
  Json out = Json::array();
  // The text may occur anywhere in the title or preview, but a stock code must match in full.
  // Searching "bknu" finds the banking sector post by its code alone, while "bkn" does not find
  // it.
  for (const auto i : pageOf(newest, all.size(), cursor, [&](std::size_t i) {
         const Post& p = all[i];
         if (category && p.category != *category) return false;
         return q.empty() || holds(p.title, q) || holds(p.preview, q) || lower(p.code) == q;
       })) {
    const Post& p = all[i];
    // The age follows from the index: the first post is 2 hours old, the second 32, the third 62.
    // post() repeats this formula and must stay in step, or a post would show another date when
    // opened.
    out.push_back({{"id", idAt(newest, i)},
                   {"title", p.title},
                   {"preview", p.preview},
                   {"category", education ? educationLabel(p.category) : researchLabel(p.category)},
                   {"createdAt", broker::jakartaTimeText(now - std::chrono::hours{30 * static_cast<int>(i) + 2})},
                   {"thumbnailSmall", picture(p.smallPicture)},
                   {"thumbnail", picture(p.picture)},
                   {"isPremium", p.premium > 0}});
  }
  return ok(out);
}

// Returns one post or article in full. The id is resolved first, so an unknown one is a 404 even
// for an account without premium.
Response ResearchArea::post(Request& req, bool education) {
  const auto& all = education ? educationArticles() : researchPosts();
  const std::int64_t newest = education ? kNewestArticle : kNewestPost;
  const auto at = indexOf(newest, all.size(), req.params["id"]);
  if (!at) return fail(404, education ? "Article not found" : "Research not found");
  const Post& p = all[*at];
  // The refusal carries the amount that unlocks the post, for example PREMIUM_5000000, so the
  // caller can read it from the message.
  if (p.premium > 0 && !deps_.isPremium(req.principal->username)) return fail(400, "PREMIUM_" + std::to_string(p.premium));
  const auto now = deps_.clock.wallNow();
  const std::string id = std::to_string(idAt(newest, *at));
  std::string content = std::string("<p>") + p.preview + "</p>\n" + p.body;
  std::string pdf;
  if (p.pdf == 1) pdf = deps_.baseUrl() + "/__sim/media/research/report/" + id + ".pdf";
  if (p.pdf == 2) pdf = "javascript:alert('report')";
  Json ideas = Json::array();
  int n = 0;
  for (const char* code : p.ideas) {
    // n is raised here, after its old value has set the price, so the id below already uses the
    // new one. The first post's two ideas get entries of 1000 and 1125 and the ids 73001 and
    // 73002.
    const double entry = 1000 + 125 * n++;
    // Target and stop lie a fixed 100 above and 50 below the entry. The percentages are relative
    // to the entry, +10 and -5 at 1000, and entry being a double keeps the divisions from being
    // cut to whole numbers.
    ideas.push_back({{"id", idAt(newest, *at) * 10 + n},
                     {"code", code},
                     {"company", {{"logo", deps_.baseUrl() + "/__sim/media/logo/" + code + ".svg"}}},
                     {"entry", entry},
                     {"target", entry + 100},
                     {"targetP", 100 / entry * 100},
                     {"stopLoss", entry - 50},
                     {"stopLossP", -50 / entry * 100},
                     {"startedAt", broker::jakartaTimeText(now - std::chrono::hours{48})},
                     {"expiredAt", broker::jakartaTimeText(now + std::chrono::hours{24 * 7})},
                     {"status", "OPEN"},
                     {"expired", false},
                     {"notes", std::string("Entry near support; ") + code + " keeps its uptrend while above the stop."}});
  }
  return ok(Json{{"title", p.title},
                 {"content", content},
                 {"category", education ? educationLabel(p.category) : researchLabel(p.category)},
                 {"author", p.author},
                 {"createdAt", broker::jakartaTimeText(now - std::chrono::hours{30 * static_cast<int>(*at) + 2})},
                 {"pdfLink", pdf},
                 {"isPremium", p.premium > 0},
                 {"tradingIdeas", ideas}});
}

// Lists one page of videos, filtered by category and title. Premium videos appear for everyone,
// but their player address depends on the account.
Response ResearchArea::videos(Request& req) {
  const std::string cursor = param(req, "c");
  if (badCursor(cursor)) return fail(400, "Invalid cursor");
  bool bad = false;
  const auto category = readCategory(req, bad);
  if (bad) return fail(400, "Invalid category");
  const std::string q = lower(param(req, "q"));
  // Asked once before the loop, so all items of one answer follow the same premium state.
  const bool premiumUser = deps_.isPremium(req.principal->username);
  const auto& all = educationVideos();
  const auto now = deps_.clock.wallNow();
  Json out = Json::array();
  for (const auto i : pageOf(kNewestVideo, all.size(), cursor, [&](std::size_t i) {
         return (!category || all[i].category == *category) && holds(all[i].title, q);
       })) {
    const Video& v = all[i];
    const std::string id = std::to_string(idAt(kNewestVideo, i));
    Json item{{"id", idAt(kNewestVideo, i)},
              {"title", v.title},
              {"thumbnailSmall", deps_.baseUrl() + "/__sim/media/research/pic-" + std::to_string(v.picture) + ".svg"},
              {"isPremium", v.premium},
              {"category", educationLabel(v.category)},
              {"createdAt", broker::jakartaTimeText(now - std::chrono::hours{50 * static_cast<int>(i) + 5})}};
    // Without premium the "preview" key is left out altogether rather than sent empty. The second
    // video, id 6090, shows how a query is added: its address ends in /video/6090?lang=id.
    if (!v.premium || premiumUser)
      item["preview"] = deps_.baseUrl() + "/__sim/media/research/video/" + id + (*v.query ? std::string("?") + v.query : "");
    out.push_back(std::move(item));
  }
  return ok(out);
}

// Returns all matching classes in table order, without a cursor or page size. The search covers
// the speaker as well as the title.
Response ResearchArea::classes(Request& req) {
  bool bad = false;
  const auto category = readCategory(req, bad);
  if (bad) return fail(400, "Invalid category");
  const std::string q = lower(param(req, "q"));
  const bool premiumUser = deps_.isPremium(req.principal->username);
  const auto today = market::jakartaDay(deps_.clock.wallNow());
  static const char* const kLevels[] = {"Beginner", "Intermediate", "Advanced"};
  Json out = Json::array();
  int n = 0;
  for (const auto& c : educationClasses()) {
    // Counted before the filter so that a class keeps its banner whatever the search: the first
    // always gets 1 + 1 % 6 = pic-2, the fifth pic-6.
    ++n;
    if ((category && c.category != *category) || !(holds(c.title, q) || holds(c.speaker, q))) continue;
    const auto day = today + std::chrono::days{c.daysAhead};
    // A premium class is sent with all its details to every account; hidePremium tells the page
    // whether this account lacks the premium state for it.
    Json item{{"educationDate", market::isoDate(day)},
              {"levelLogo", deps_.baseUrl() + "/__sim/media/research/level-" + std::to_string(c.level) + ".svg"},
              {"bannerSmall", deps_.baseUrl() + "/__sim/media/research/pic-" + std::to_string(1 + n % kPictures) + ".svg"},
              {"title", c.title},
              {"type", c.type},
              {"level", kLevels[c.level - 1]},
              {"isPremium", c.premium},
              {"speaker", c.speaker},
              {"educationTime", c.time},
              {"venue", c.venue},
              {"status", c.status},
              {"place", c.place},
              {"calendar", c.calendar},
              {"hidePremium", c.premium && !premiumUser}};
    // Only classes that last longer have the two range keys, and startDate then equals
    // educationDate.
    if (c.spanDays > 0) {
      item["startDate"] = market::isoDate(day);
      item["endDate"] = market::isoDate(day + std::chrono::days{c.spanDays});
    }
    out.push_back(std::move(item));
  }
  return ok(out);
}

// Draws the SVG named by a file such as pic-3.svg, logo-11.svg or level-2.svg. The name is split
// into prefix and number, the number is checked against the range of its prefix, and everything
// else is a 404.
Response ResearchArea::picture(Request& req) {
  const std::string file = req.params["file"];
  static const char* const kSkies[] = {"#1E6091", "#34A0A4", "#D62828", "#F77F00", "#6A4C93", "#2B9348"};
  int n = 0;
  std::string kind;
  for (const char* prefix : {"pic-", "logo-", "level-"}) {
    const std::string pre = prefix;
    // The length test requires at least one character between the prefix and ".svg", so stoi below
    // never gets an empty text.
    if (file.rfind(pre, 0) == 0 && file.size() > pre.size() + 4 && file.substr(file.size() - 4) == ".svg") {
      const std::string num = file.substr(pre.size(), file.size() - pre.size() - 4);
      // Two digits cover every number in use and keep the conversion small. A leading zero is
      // accepted, so pic-03.svg is the same picture as pic-3.svg.
      if (num.size() <= 2 && num.find_first_not_of("0123456789") == std::string::npos) {
        kind = pre;
        n = std::stoi(num);
      }
    }
  }
  // Stays false when no prefix matched, since `kind` is then empty and none of the three tests
  // applies.
  bool known = false;
  if (kind == "pic-") known = n >= 1 && n <= kPictures;
  if (kind == "level-") known = n >= 1 && n <= 3;
  if (kind == "logo-")
    for (const auto& c : educationCategoryTable()) known = known || c.value == n;
  if (!known) return fail(404, "Not Found");
  // The remainder keeps category values inside the colour list: logo-11 takes entry 5, and pic-6
  // wraps round to entry 0. The level pictures do not use it.
  const char* sky = kSkies[n % kPictures];
  std::string svg;
  if (kind == "pic-") {
    svg = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 320 180\" width=\"320\" height=\"180\">") +
          "<rect width=\"320\" height=\"180\" fill=\"" + sky + "\"/>" +
          "<polyline points=\"20,150 80,110 130,125 190,70 240,90 300,40\" fill=\"none\" stroke=\"#FFD166\" stroke-width=\"8\"/>"
          "<rect x=\"20\" y=\"160\" width=\"280\" height=\"6\" fill=\"#ffffff\" opacity=\"0.5\"/></svg>";
  } else if (kind == "logo-") {
    svg = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\" width=\"64\" height=\"64\">") +
          "<rect width=\"64\" height=\"64\" rx=\"14\" fill=\"" + sky + "\"/>" +
          "<path d=\"M12 26 L32 16 L52 26 L32 36 Z\" fill=\"#ffffff\"/><path d=\"M20 32 V42 Q32 50 44 42 V32\" fill=\"none\" "
          "stroke=\"#ffffff\" stroke-width=\"4\"/></svg>";
  } else {
    svg = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 48\" width=\"48\" height=\"48\">") +
          "<circle cx=\"24\" cy=\"24\" r=\"22\" fill=\"#ffffff\"/>";
    // Three bars of heights 8, 14 and 20 whose tops rise by the same 6 that their heights grow, so
    // all end at y = 36. The first n are coloured and the rest grey; level 2 colours two.
    for (int b = 0; b < 3; ++b)
      svg += "<rect x=\"" + std::to_string(12 + b * 9) + "\" y=\"" + std::to_string(28 - b * 6) + "\" width=\"6\" height=\"" +
             std::to_string(8 + b * 6) + "\" fill=\"" + (b < n ? "#F77F00" : "#CCCCCC") + "\"/>";
    svg += "</svg>";
  }
  Response r;
  r.contentType = "image/svg+xml";
  r.raw = std::move(svg);
  r.headers = {{"X-Content-Type-Options", "nosniff"}};
  return r;
}

// Writes the PDF of a research post at the moment it is asked for. The name is the post's id with
// ".pdf", as post() builds it.
Response ResearchArea::report(Request& req) {
  const std::string file = req.params["file"];
  // Five characters are the least that leave something before the ending, and the length test
  // comes first so that substr never starts before the beginning.
  if (file.size() < 5 || file.substr(file.size() - 4) != ".pdf") return fail(404, "Not Found");
  const auto at = indexOf(kNewestPost, researchPosts().size(), file.substr(0, file.size() - 4));
  // A post without a report of its own is answered like an unknown id.
  if (!at || researchPosts()[*at].pdf != 1) return fail(404, "Not Found");
  const Post& p = researchPosts()[*at];
  Response r;
  r.contentType = "application/pdf";
  // The lines go in unwrapped, as pdfDocument breaks them to the page width. An empty author is
  // replaced, so the line never ends after "Author: ".
  r.raw = pdfDocument(p.title, {std::string("Vantrel Research - ") + researchLabel(p.category), p.preview,
                                std::string("Author: ") + (*p.author ? p.author : "Research Desk"),
                                "This report is a sandbox document."});
  r.headers = {{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-store"}};
  return r;
}

// A page showing a drawn play sign and the video's title; it holds no media. Only the id in the
// path is used, so a query added by videos() does not change the page.
Response ResearchArea::player(Request& req) {
  const auto at = indexOf(kNewestVideo, educationVideos().size(), req.params["id"]);
  if (!at) return fail(404, "Not Found");
  const Video& v = educationVideos()[*at];
  Response r;
  r.contentType = "text/html; charset=utf-8";
  // Titles are our own table's texts, free of markup.
  r.raw = std::string("<!doctype html><html><head><meta charset=\"utf-8\"><title>") + v.title +
          "</title><style>html,body{margin:0;height:100%;background:#111;color:#eee;font:16px sans-serif}"
          "main{height:100%;display:flex;flex-direction:column;align-items:center;justify-content:center;gap:16px}"
          ".play{width:0;height:0;border-left:48px solid #eee;border-top:28px solid transparent;"
          "border-bottom:28px solid transparent}</style></head><body><main data-video-player><div class=\"play\"></div><div>" +
          v.title + "</div></main></body></html>";
  // default-src 'none' blocks every kind of load, so the inline style block needs its own
  // exception to apply. frame-ancestors is not covered by default-src and is set separately to
  // name who may show the page in a frame.
  r.headers = {{"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'self' app://localhost app:"},
               {"X-Content-Type-Options", "nosniff"}};
  return r;
}

}  // namespace sim::research
