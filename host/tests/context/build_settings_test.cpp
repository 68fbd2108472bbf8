// The generated settings header keeps every value byte for byte, whatever it holds.

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include <odd_build_settings.hpp>

namespace bs = vantrel::build_settings;

TEST(BuildSettings, ValuesSurviveEscaping) {
  EXPECT_EQ(bs::profile, "odd");
  EXPECT_EQ(bs::plain, "https://example.invalid/a?b=c&d=@e@");
  EXPECT_EQ(bs::quoteAndBackslash, "say \"hi\" C:\\path\\");
  EXPECT_EQ(bs::multiLine, "one\ntwo\tthree");
  EXPECT_EQ(bs::unicode, "Menara Caf\xC3\xA9 \xE2\x80\x94 \xE6\x9D\xB1\xE4\xBA\xAC");
  EXPECT_EQ(bs::empty, "");
  EXPECT_EQ(bs::listLike, "a;b;c");
  EXPECT_EQ(bs::cmakeLike, "${NOT_EXPANDED} @ALSO_NOT@");
}

TEST(BuildSettings, FileSettingCarriesItsContents) {
  std::ifstream in(VANTREL_ODD_FILE, std::ios::binary);
  const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(expected.size(), 30u);
  EXPECT_TRUE(bs::oddFileFound);
  EXPECT_EQ(bs::oddFilePath, VANTREL_ODD_FILE);
  EXPECT_EQ(bs::oddFileText, expected);  // embedded NUL and 0xFF included
}

// Left out: "passphrase" (the host has no use for it), objects, keys that are not identifiers.
TEST(BuildSettings, LeavesOutWhatTheHostMustNotCarry) {
  std::ifstream in(VANTREL_ODD_HEADER, std::ios::binary);
  const std::string header{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(header.empty());
  EXPECT_EQ(header.find("passphrase"), std::string::npos);
  EXPECT_EQ(header.find("never in the header"), std::string::npos);
  EXPECT_EQ(header.find("nested"), std::string::npos);
  EXPECT_EQ(header.find("skipped"), std::string::npos);
}
