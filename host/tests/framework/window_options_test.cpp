/*
 * Turns window options given as JSON into a struct or an error text, and resolves a window's url
 * against the application's base address. The first test parses two complete option sets and
 * resolves a path, an empty url and an absolute one. The second expects bad options to yield no
 * value and a non-empty error.
 */
#include <gtest/gtest.h>

#include "window_options.hpp"

using namespace vantrel::fw;
using nlohmann::json;

TEST(WindowOptions, ThePresetsOfTheUi) {
  auto main = window_options_from_json(json::parse(
      R"({"label":"main-1718000000000","url":"/?trade=","title":"Vantrel","minWidth":1024,"minHeight":720,"maximized":false,"decorations":false,"resizable":true,"dragDropEnabled":false})"));
  ASSERT_TRUE(main.value) << main.error;
  EXPECT_EQ(main.value->label, "main-1718000000000");
  EXPECT_EQ(main.value->minWidth, 1024);
  EXPECT_FALSE(main.value->decorations);
  EXPECT_FALSE(main.value->dragDropEnabled);
  auto auth = window_options_from_json(json::parse(
      R"({"label":"auth","url":"/login","title":"Vantrel","width":1024,"height":720,"decorations":false,"resizable":false})"));
  ASSERT_TRUE(auth.value);
  EXPECT_EQ(auth.value->width, 1024);
  EXPECT_FALSE(auth.value->resizable);
  EXPECT_EQ(resolve_window_url("/login", "app://localhost"), "app://localhost/login");
  EXPECT_EQ(resolve_window_url("", "app://localhost"), "app://localhost/");
  EXPECT_EQ(resolve_window_url("https://x.example/", "app://localhost"), "https://x.example/");
}

TEST(WindowOptions, BadOptionsAreRefused) {
  // Each text is valid JSON, so the refusal has to come from window_options_from_json and not from
  // the parser.
  for (const char* bad : {R"({})", R"({"label":""})", R"({"label":"a b"})", R"({"label":"x","width":"wide"})",
                          R"({"label":"x","maximized":1})", R"({"label":"x","width":0})", R"([])"}) {
    auto r = window_options_from_json(json::parse(bad));
    EXPECT_FALSE(r.value) << bad;
    EXPECT_FALSE(r.error.empty()) << bad;
  }
}
