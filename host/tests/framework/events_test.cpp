/*
 * Checks how the registry picks listeners: by event name and, when a label is given, by target,
 * with "Any" listeners matching each label. Without a label the target is ignored.
 */
#include <gtest/gtest.h>

#include "events.hpp"

using namespace vantrel::fw;

TEST(Events, ListenersByEventAndTarget) {
  EventRegistry reg;
  auto a = reg.listen({0, "host://move", "main", 5, "WebviewWindow", "main"});
  auto b = reg.listen({0, "host://move", "auth", 6, "WebviewWindow", "auth"});
  auto c = reg.listen({0, "host://move", "auth", 7, "Any", ""});
  reg.listen({0, "other", "main", 8, "Any", ""});
  EXPECT_NE(a, b);
  auto for_main = reg.targets("host://move", std::string("main"));
  ASSERT_EQ(for_main.size(), 2u);
  EXPECT_EQ(for_main[0].handler, 5u);
  EXPECT_EQ(for_main[1].handler, 7u);
  EXPECT_EQ(reg.targets("host://move", std::nullopt).size(), 3u);
  EXPECT_TRUE(reg.unlisten("host://move", c));
  EXPECT_FALSE(reg.unlisten("host://move", c));
  // The "Any" listener is gone already, so this removes the second one and leaves the first.
  reg.drop_webview("auth");
  EXPECT_EQ(reg.targets("host://move", std::nullopt).size(), 1u);
}
