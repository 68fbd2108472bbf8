/*
 * Pins down the bar-separated text that carries a working folder and an argument list, in both
 * directions, and checks that a process can read its own arguments and folder.
 */
#include <gtest/gtest.h>

#include <vantrel/plugins/single_instance.hpp>

using namespace vantrel::plugins::single_instance;

TEST(Handover, TextIsTheFolderThenEachArgument) {
  EXPECT_EQ(encode_handover("/home/u", {"/opt/vantrel/vantrel", "--x"}), "/home/u|/opt/vantrel/vantrel|--x");
  EXPECT_EQ(encode_handover("", {"/p"}), "|/p");
  EXPECT_EQ(encode_handover("/w", {}), "/w");
}

// The first field is the folder, so "" gives an empty folder and no arguments, while the two bars
// in "/w||" give two empty arguments.
TEST(Handover, DecodingSplitsAtEveryBar) {
  struct Case {
    std::string text;
    std::string folder;
    std::vector<std::string> args;
  } cases[] = {
      {"/home/u|/opt/vantrel|--flag", "/home/u", {"/opt/vantrel", "--flag"}},
      // A "|" inside an argument splits it: the hand-over keeps no quoting.
      {encode_handover("/w", {"/p", "a|b"}), "/w", {"/p", "a", "b"}},
      {"|/p", "", {"/p"}},
      {"/w", "/w", {}},
      {"", "", {}},
      {"/w||", "/w", {"", ""}},
      // Invalid UTF-8 is replaced, never dropped or trusted.
      {std::string("/w\xff|a\xc3"), "/w\xef\xbf\xbd", {"a\xef\xbf\xbd"}},
      {"/caf\xc3\xa9|\xe2\x82\xac", "/caf\xc3\xa9", {"\xe2\x82\xac"}},
  };
  for (const auto& c : cases) {
    auto h = decode_handover(c.text);
    EXPECT_EQ(h.working_folder, c.folder) << c.text;
    EXPECT_EQ(h.args, c.args) << c.text;
  }
}

TEST(Handover, OwnProcessFacts) {
  auto args = own_arguments();
  ASSERT_FALSE(args.empty());
  // Only a part of the path is matched, since the rest depends on how the program was started.
  EXPECT_NE(args.front().find("vantrel_single_instance_tests"), std::string::npos);
  EXPECT_FALSE(current_working_folder().empty());
}
