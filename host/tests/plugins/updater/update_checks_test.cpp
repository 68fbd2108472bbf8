// Version precedence and publication dates of the update manifest.
#include <gtest/gtest.h>

#include <vantrel/plugins/updater_checks.hpp>

namespace uc = vantrel::plugins::update_checks;

namespace {

// Text that does not parse fails the test and returns 99, so an empty optional is not
// dereferenced.
int cmp(const char* a, const char* b) {
  auto x = uc::parse_semver(a), y = uc::parse_semver(b);
  EXPECT_TRUE(x && y) << a << " " << b;
  return x && y ? uc::compare(*x, *y) : 99;
}

TEST(SemVer, Precedence) {
  EXPECT_EQ(cmp("1.0.0", "1.0.0"), 0);
  // Build metadata has no part in precedence.
  EXPECT_EQ(cmp("1.0.0+build.5", "1.0.0"), 0);
  EXPECT_GT(cmp("1.0.1", "1.0.0"), 0);
  // Parts compare as numbers: 10 beats 9, though "10" sorts before "9" as text.
  EXPECT_GT(cmp("1.10.0", "1.9.9"), 0);
  EXPECT_GT(cmp("2.0.0", "1.99.99"), 0);
  EXPECT_LT(cmp("1.0.0-rc.1", "1.0.0"), 0);
  EXPECT_LT(cmp("1.0.0-alpha", "1.0.0-alpha.1"), 0);
  // A numeric identifier ranks below one with letters.
  EXPECT_LT(cmp("1.0.0-alpha.1", "1.0.0-alpha.beta"), 0);
  EXPECT_LT(cmp("1.0.0-beta.2", "1.0.0-beta.11"), 0);
  EXPECT_GT(cmp("1.0.1-beta", "1.0.0"), 0);
}

TEST(SemVer, RefusesWhatIsNotAVersion) {
  for (const char* bad : {"", "1", "1.0", "1.0.0.0", "v1.0.0", "01.0.0", "1.0.0-", "1.0.0-01", "1.0.x", "1.0.0-a..b",
                          " 1.0.0", "1.0.0+"})
    EXPECT_FALSE(uc::parse_semver(bad)) << bad;
}

TEST(Rfc3339, AcceptsDateTimesWithOffsets) {
  // 2024 is a leap year, so February 29 exists; second 60 is a leap second.
  for (const char* good : {"2026-06-26T10:00:00Z", "2026-06-26t10:00:00z", "2026-06-26 10:00:00+07:00",
                           "2024-02-29T23:59:60.123456-05:30", "2026-01-01T00:00:00.5Z"})
    EXPECT_TRUE(uc::is_rfc3339(good)) << good;
}

TEST(Rfc3339, RefusesEverythingElse) {
  // Several of these have the right shape and fail on the calendar alone: 2025 has no February 29
  // and April has no 31st.
  for (const char* bad : {"", "yesterday", "2026-06-26", "2026-06-26T10:00:00", "2026-13-01T00:00:00Z",
                          "2025-02-29T00:00:00Z", "2026-04-31T00:00:00Z", "2026-06-26T24:00:00Z",
                          "2026-06-26T10:60:00Z", "2026-06-26T10:00:00+7:00", "2026-06-26T10:00:00.Z",
                          "2026-06-26T10:00:00Zjunk", "26-06-26T10:00:00Z"})
    EXPECT_FALSE(uc::is_rfc3339(bad)) << bad;
}

TEST(Target, IsTheRunningPlatform) {
#if defined(__x86_64__)
  EXPECT_EQ(uc::target_key(), "linux-x86_64");
#else
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(uc::target_key().rfind("linux-", 0), 0u);
#endif
}

}  // namespace
