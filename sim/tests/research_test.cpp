// Research posts and education content through HTTP: paging, filters, premium refusals, reports and media.
#include <gtest/gtest.h>

#include <set>

#include "research/research_api.hpp"
#include "sim_harness.hpp"

namespace {

using simtest::Json;
using simtest::SimHarness;

// Two users are logged in so that the same path can be asked with and without premium access. The
// simulator is new for each test.
class Research : public ::testing::Test {
protected:
  SimHarness sim;
  std::string plain = sim.accessToken("budi", "Budi@2025");
  std::string premium = sim.accessToken("agus", "Agus@2025");
  // For requests that must succeed: a status other than 200 is reported with its path and body.
  // Refusals are tested with sim.call directly.
  Json get(const std::string& path, const std::string& token) {
    const auto answer = sim.call("GET", "/api/analytics/research" + path, std::nullopt, token);
    EXPECT_EQ(answer.status, 200u) << path << " " << answer.body;
    return answer.data();
  }
  // Every page of a list, following the last id until a short page.
  std::vector<std::size_t> pageSizes(const std::string& path, std::set<std::string>& ids) {
    // The sizes show where the list ends: 13 items give {5, 5, 3}. A list whose length is a
    // multiple of five would end with a 0.
    std::vector<std::size_t> sizes;
    std::string cursor;
    for (int i = 0; i < 10; ++i) {
      // The cursor joins an existing query with '&' and starts one with '?' otherwise. The first
      // request has no cursor.
      const char sep = path.find('?') == std::string::npos ? '?' : '&';
      const Json items = get(cursor.empty() ? path : path + sep + "c=" + cursor, plain);
      sizes.push_back(items.size());
      // The set spans the pages, so an item repeated on a later page fails here.
      for (const auto& it : items) EXPECT_TRUE(ids.insert(it["id"].dump()).second) << it["id"];
      if (items.size() < 5) break;
      cursor = items.back()["id"].dump();
    }
    return sizes;
  }
  // Turns an absolute link into the path that sim.call takes. The link has to begin with the
  // simulator's base URL.
  std::string local(const std::string& url) { return url.substr(sim.baseUrl().size()); }
};

TEST_F(Research, RefusesMissingTokensAndBadQueries) {
  for (const char* path : {"/category", "/post", "/post/7300", "/education/category/article", "/education/article",
                           "/education/video", "/education/class"})
    EXPECT_EQ(sim.call("GET", std::string("/api/analytics/research") + path).status, 401u) << path;
  // Values that are not plain whole numbers are refused, including a negative cursor and a
  // fraction.
  for (const char* path : {"/post?c=1;2", "/post?category=x", "/education/article?c=-1", "/education/video?category=1.5",
                           "/education/class?category=abc"})
    EXPECT_EQ(sim.call("GET", std::string("/api/analytics/research") + path, std::nullopt, plain).status, 400u) << path;
  // A bad id in the path gives 404 and not 400. Ids belong to one kind of content: 7300 is a post
  // and is not found among the articles.
  for (const char* path : {"/post/7301", "/post/99999", "/post/abc", "/education/article/7300", "/education/category/book"})
    EXPECT_EQ(sim.call("GET", std::string("/api/analytics/research") + path, std::nullopt, plain).status, 404u) << path;
}

TEST_F(Research, ListsPageByFiveFollowingTheLastId) {
  struct Case {
    std::string path;
    std::vector<std::size_t> sizes;
  };
  // Category 0 lists the same as no category, an unknown one gives a single empty page, and a
  // category and a search text narrow the list together.
  for (const Case& c : std::vector<Case>{{"/post", {5, 5, 3}},
                                         {"/post?category=0", {5, 5, 3}},
                                         {"/post?category=2", {4}},
                                         {"/post?q=ANTM", {2}},
                                         {"/post?q=banking", {1}},
                                         {"/post?category=9", {0}},
                                         {"/education/article", {5, 3}},
                                         {"/education/article?category=11", {4}},
                                         {"/education/video", {5, 2}},
                                         {"/education/video?category=23&q=order", {1}}}) {
    std::set<std::string> ids;
    EXPECT_EQ(pageSizes(c.path, ids), c.sizes) << c.path;
  }
  // A cursor that is no listed id gives an empty list, not the first page again.
  EXPECT_TRUE(get("/post?c=12345", plain).empty());
}

TEST_F(Research, ItemsCarryTheFieldsTheViewsRead) {
  const Json cats = get("/category", plain);
  ASSERT_EQ(cats.size(), 4u);
  for (const auto& c : cats) EXPECT_TRUE(c["label"].is_string() && c["value"].is_number());
  for (const auto& p : get("/post", plain)) {
    for (const char* k : {"title", "preview", "category", "createdAt", "thumbnailSmall", "thumbnail"})
      EXPECT_TRUE(p[k].is_string()) << k;
    EXPECT_TRUE(p["isPremium"].is_boolean());
  }
  for (const char* kind : {"article", "video", "class"}) {
    const Json list = get(std::string("/education/category/") + kind, plain);
    ASSERT_EQ(list.size(), 3u) << kind;
    EXPECT_TRUE(list[2]["isPremium"].get<bool>());
    // The logo is fetched without a token, as a browser would load an image.
    EXPECT_EQ(sim.call("GET", local(list[0]["logo"])).header("content-type"), "image/svg+xml");
  }
}

TEST_F(Research, PremiumPostsAreRefusedWithTheUnlockingValue) {
  // 7270: premium at Rp 5,000,000; 7240: at Rp 25,000,000; education 5080 premium.
  struct Case {
    std::string path;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{{"/post/7270", "PREMIUM_5000000"},
                                         {"/post/7240", "PREMIUM_25000000"},
                                         {"/education/article/5080", "PREMIUM_5000000"}}) {
    // The refusal is a 400 whose message carries the value that unlocks the post, so a client can
    // read the number after the underscore.
    const auto refused = sim.call("GET", "/api/analytics/research" + c.path, std::nullopt, plain);
    EXPECT_EQ(refused.status, 400u) << c.path;
    EXPECT_EQ(refused.message(), c.message);
    // The same path with the premium user gives the full content, so the refusal depends on the
    // user and not on the post alone.
    const Json detail = get(c.path, premium);
    EXPECT_TRUE(detail["isPremium"].get<bool>());
    EXPECT_FALSE(detail["content"].get<std::string>().empty());
  }
}

TEST_F(Research, DetailsLinkToRealPdfReports) {
  const Json detail = get("/post/7300", plain);
  for (const char* k : {"title", "content", "category", "author", "createdAt", "pdfLink"}) EXPECT_TRUE(detail[k].is_string()) << k;
  EXPECT_EQ(detail["tradingIdeas"].size(), 2u);
  EXPECT_EQ(detail["tradingIdeas"][0]["code"], "BKNU");
  const std::string link = detail["pdfLink"];
  ASSERT_EQ(link.rfind(sim.baseUrl(), 0), 0u) << link;
  const auto pdf = sim.call("GET", local(link));
  ASSERT_EQ(pdf.status, 200u);
  EXPECT_EQ(pdf.header("content-type"), "application/pdf");
  EXPECT_EQ(pdf.body.rfind("%PDF-1.4\n", 0), 0u);
  EXPECT_EQ(pdf.body.substr(pdf.body.size() - 6), "%%EOF\n");
  // The cross-reference table points at each object.
  const auto xref = std::stoul(pdf.body.substr(pdf.body.rfind("startxref\n") + 10));
  ASSERT_EQ(pdf.body.compare(xref, 5, "xref\n"), 0);
  for (int i = 1; i <= 5; ++i) {
    // Five bytes for "xref\n", four for the subsection header and 20 for each entry. Entry 0 is
    // the free one, so object 1 starts at xref + 29, and its first ten digits are the offset.
    const auto offset = std::stoul(pdf.body.substr(xref + 5 + 4 + 20 * i, 10));
    EXPECT_EQ(pdf.body.compare(offset, 8, std::to_string(i) + " 0 obj\n"), 0) << i;
  }
  // A post without a report has an empty link, and the report path for its id gives 404.
  EXPECT_EQ(get("/post/7280", plain)["pdfLink"], "");
  EXPECT_EQ(get("/post/7250", plain)["pdfLink"].get<std::string>().rfind("javascript:", 0), 0u);
  EXPECT_EQ(sim.call("GET", "/__sim/media/research/report/7280.pdf").status, 404u);
}

TEST_F(Research, PdfTextIsEscaped) {
  const std::string pdf = sim::research::pdfDocument("A (b) \\ c", {"d\xC3\xA9"});
  // Parentheses delimit a PDF string and the backslash escapes, so each of them gets a backslash
  // in front.
  EXPECT_NE(pdf.find("(A \\(b\\) \\\\ c)"), std::string::npos);
  EXPECT_NE(pdf.find("(d?" "?)"), std::string::npos);
}

TEST_F(Research, PdfLinesAreWrappedToThePage) {
  const std::string title = "IHSG Weekly Outlook: consolidation ahead of the rate decision of the central bank";
  const std::string line(40, 'a');
  const std::string pdf = sim::research::pdfDocument(title, {line + " " + line + " " + line});
  std::vector<std::string> runs;
  // Collects each shown text: from the ") Tj" operator back to the nearest " (", without either of
  // them.
  for (auto at = pdf.find(") Tj"); at != std::string::npos; at = pdf.find(") Tj", at + 1)) {
    const auto open = pdf.rfind(" (", at);
    runs.push_back(pdf.substr(open + 2, at - open - 2));
  }
  // Lines break at spaces, and the title has less room than the body: its 81 characters are split
  // after 47, while two body words of 40 fit on one line with the space between them.
  EXPECT_EQ(runs, (std::vector<std::string>{"IHSG Weekly Outlook: consolidation ahead of the", "rate decision of the central bank",
                                            line + " " + line, line}));
}

TEST_F(Research, PicturesServeAndOneIsGone) {
  const Json posts = get("/post", plain);
  for (const auto& p : posts) {
    const std::string full = p["thumbnail"];
    // A post may have no picture, and an empty link is then not requested.
    if (!full.empty()) {
      EXPECT_EQ(sim.call("GET", local(full)).status, 200u) << full;
    }
  }
  // The third post lists a small picture that does not exist, which gives views a broken image to
  // handle.
  EXPECT_EQ(sim.call("GET", local(posts[2]["thumbnailSmall"])).status, 404u);
  for (const char* bad : {"pic-0.svg", "pic-7.svg", "logo-14.svg", "level-4.svg", "x.svg", "pic-1.png"})
    EXPECT_EQ(sim.call("GET", std::string("/__sim/media/research/") + bad).status, 404u) << bad;
}

TEST_F(Research, PremiumVideosPlayOnlyForPremiumUsers) {
  auto previews = [&](const std::string& token) {
    std::map<std::string, std::string> out;
    // A missing preview is read as an empty string, so both forms count as not playable.
    for (const auto& v : get("/education/video", token)) out[v["title"]] = v.value("preview", "");
    return out;
  };
  const auto forPlain = previews(plain), forPremium = previews(premium);
  // The premium video stays in the plain user's list, only without its link.
  EXPECT_EQ(forPlain.at("Pro series: reading the order book"), "");
  const std::string pro = forPremium.at("Pro series: reading the order book");
  ASSERT_FALSE(pro.empty());
  const auto page = sim.call("GET", local(pro));
  EXPECT_EQ(page.status, 200u);
  EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
  EXPECT_NE(page.header("content-security-policy").find("frame-ancestors"), std::string::npos);
  EXPECT_NE(forPlain.at("Candlestick patterns in five minutes").find("?lang=id"), std::string::npos);
}

TEST_F(Research, ClassesHidePremiumPlacesFromPlainUsers) {
  const Json forPlain = get("/education/class", plain), forPremium = get("/education/class", premium);
  ASSERT_EQ(forPlain.size(), 5u);
  for (std::size_t i = 0; i < forPlain.size(); ++i) {
    const bool isPremium = forPlain[i]["isPremium"];
    // For the plain user the place is hidden exactly when the class is premium. For the premium
    // user it is hidden in none of them.
    EXPECT_EQ(forPlain[i]["hidePremium"].get<bool>(), isPremium);
    EXPECT_FALSE(forPremium[i]["hidePremium"].get<bool>());
    // The two dates come as a pair or not at all.
    EXPECT_EQ(forPlain[i].contains("startDate"), forPlain[i].contains("endDate"));
  }
  EXPECT_EQ(forPlain[1]["startDate"], forPlain[1]["educationDate"]);
  EXPECT_EQ(forPlain[3]["status"], "Coming Soon");
  EXPECT_EQ(get("/education/class?category=33", plain).size(), 1u);
  EXPECT_EQ(get("/education/class?q=dimas", plain).size(), 1u);
}

}  // namespace
