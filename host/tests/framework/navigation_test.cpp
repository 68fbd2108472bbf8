#include <gtest/gtest.h>

#include "crash_recovery.hpp"
#include "navigation.hpp"

using namespace vantrel::fw;

namespace {

constexpr const char* kOwn = "app://localhost";

struct Case {
  NavigationStep step;
  const char* uri;
  bool allow, open_outside, back_to_route;
};

const char* step_name(NavigationStep s) {
  switch (s) {
    case NavigationStep::AnyFrame: return "any frame";
    case NavigationStep::TopDocument: return "top document";
    case NavigationStep::Committed: return "committed";
    case NavigationStep::NewWindow: return "new window";
    case NavigationStep::Unreachable: return "unreachable";
  }
  return "?";
}

}  // namespace

TEST(Navigation, TheTopDocumentStaysOnOurOwnPagesAndFramesMayShowWebPages) {
  using S = NavigationStep;
  const Case cases[] = {
      // Loads the engine cannot place yet: our pages, web pages (framed ones are fine) and blank frames.
      {S::AnyFrame, "app://localhost/", true, false, false},
      {S::AnyFrame, "app://localhost/login?next=1#x", true, false, false},
      {S::AnyFrame, "https://chart.example.invalid/c?s=BBCA", true, false, false},
      {S::AnyFrame, "http://127.0.0.1:4000/bond", true, false, false},
      {S::AnyFrame, "about:blank", true, false, false},
      {S::AnyFrame, "about:srcdoc", true, false, false},
      {S::AnyFrame, "data:text/html,<p>hi", false, false, false},
      {S::AnyFrame, "file:///etc/passwd", false, false, false},
      {S::AnyFrame, "blob:app://localhost/0c0f", false, false, false},
      {S::AnyFrame, "ftp://example.invalid/", false, false, false},
      {S::AnyFrame, "app://localhost.example.invalid/", false, false, false},
      {S::AnyFrame, "app://localhost:8080/", false, false, false},
      {S::AnyFrame, "app://evil@localhost/", false, false, false},
      {S::AnyFrame, "app://other/", false, false, false},
      {S::AnyFrame, "https:///no-host", false, false, false},
      // The top document: ours, or refused; web addresses go to the desktop's browser.
      {S::TopDocument, "app://localhost/", true, false, false},
      {S::TopDocument, "APP://LOCALHOST/login", true, false, false},
      {S::TopDocument, "https://example.invalid/", false, true, false},
      {S::TopDocument, "HTTP://example.invalid/x", false, true, false},
      {S::TopDocument, "mailto:cs@example.invalid", false, false, false},
      {S::TopDocument, "data:text/html,x", false, false, false},
      {S::TopDocument, "app://localhost.evil/", false, false, false},
      // Already shown: anything but ours goes back to the window's route.
      {S::Committed, "app://localhost/?trade=x", true, false, false},
      {S::Committed, "about:blank", false, false, true},
      {S::Committed, "https://example.invalid/", false, false, true},
      // The top document could not be loaded: the page stays, and the browser may try a web address.
      {S::Unreachable, "http://127.0.0.1:1/closed", false, true, false},
      {S::Unreachable, "app://localhost/", true, false, false},
      {S::Unreachable, "ftp://example.invalid/", false, false, false},
      // New windows never come from a page; web addresses open outside.
      {S::NewWindow, "https://example.invalid/", false, true, false},
      {S::NewWindow, "http://example.invalid/", false, true, false},
      {S::NewWindow, "app://localhost/login", false, false, false},
      {S::NewWindow, "tel:+62215550000", false, false, false},
      {S::NewWindow, "javascript:alert(1)", false, false, false},
  };
  for (const auto& c : cases) {
    auto v = judge_navigation(c.step, c.uri, kOwn);
    EXPECT_EQ(v.allow, c.allow) << step_name(c.step) << " " << c.uri;
    EXPECT_EQ(v.open_outside, c.open_outside) << step_name(c.step) << " " << c.uri;
    EXPECT_EQ(v.back_to_route, c.back_to_route) << step_name(c.step) << " " << c.uri;
  }
}

TEST(CrashRecovery, ReloadsUnlessThePageCrashedLessThanAMinuteBefore) {
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(5);
  CrashRecovery r([&] { return now; });
  using A = CrashRecovery::Action;
  using std::chrono::seconds;
  // [seconds since the crash before, what happens]
  const std::pair<int, A> steps[] = {
      {0, A::Reload},          // the first crash
      {59, A::ShowErrorPage},  // again within the minute
      {10, A::ShowErrorPage},  // after "Reload" on the error page, again soon
      {60, A::Reload},         // a full minute later
      {3600, A::Reload},
      {1, A::ShowErrorPage},
  };
  for (const auto& [after, expected] : steps) {
    now += seconds(after);
    EXPECT_EQ(r.crashed(), expected) << after << " s after the crash before";
  }
}
