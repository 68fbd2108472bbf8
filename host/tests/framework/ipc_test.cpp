/*
 * Checks the host's side of a call from a page: the command name is taken from the request path,
 * the caller is matched against the app's own origin and token, and the body becomes arguments.
 * Requests are built in memory, so no webview is needed. A refusal shows as false or an empty
 * optional, and parse_arguments() adds a message.
 */
#include <gtest/gtest.h>

#include "ipc.hpp"

using namespace vantrel::fw;

namespace {
// The body is copied by its length, so it may hold NUL bytes.
SchemeRequest request(std::string page, std::map<std::string, std::string> headers, std::string body = {}) {
  SchemeRequest r;
  r.method = "POST";
  r.page_uri = std::move(page);
  r.headers = std::move(headers);
  r.body.assign(body.begin(), body.end());
  return r;
}
}  // namespace

TEST(Ipc, CommandFromPath) {
  // %3A is ":" and %7C is "|"; an empty name after the prefix is no command.
  EXPECT_EQ(ipc::command_from_path("/__vantrel__/ipc/plugin%3Ahttp%7Cfetch"), "plugin:http|fetch");
  EXPECT_EQ(ipc::command_from_path("/__vantrel__/ipc/get_webview_version"), "get_webview_version");
  EXPECT_EQ(ipc::command_from_path("/__vantrel__/ipc/"), std::nullopt);
  EXPECT_EQ(ipc::command_from_path("/index.html"), std::nullopt);
  EXPECT_EQ(ipc::percent_decode("%zz%4"), "%zz%4");
  EXPECT_EQ(ipc::percent_decode("a%20b%"), "a b%");
}

TEST(Ipc, OnlyOurOwnDocumentsWithTheTokenAreCallers) {
  const std::string own = "app://localhost";
  const std::string token = "0123456789abcdef0123456789abcdef";
  struct Case {
    const char* name;
    SchemeRequest req;
    bool own_caller;
  } cases[] = {
      {"our page, no origin header", request("app://localhost/", {{"x-vantrel-token", token}}), true},
      {"our page, our origin", request("app://localhost/login", {{"origin", "app://localhost"}, {"x-vantrel-token", token}}), true},
      {"wrong token", request("app://localhost/", {{"x-vantrel-token", "0123456789abcdef0123456789abcdee"}}), false},
      {"no token", request("app://localhost/", {}), false},
      {"frame of another origin", request("app://localhost/", {{"origin", "http://127.0.0.1:4000"}, {"x-vantrel-token", token}}), false},
      {"opaque origin", request("app://localhost/", {{"origin", "null"}, {"x-vantrel-token", token}}), false},
      {"foreign referrer", request("app://localhost/", {{"referer", "https://evil.example/"}, {"x-vantrel-token", token}}), false},
      {"remote page in the window", request("https://evil.example/", {{"x-vantrel-token", token}}), false},
      {"look-alike host", request("app://localhost.evil/", {{"x-vantrel-token", token}}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(ipc::is_own_caller(c.req, own, token), c.own_caller) << c.name;
  // An empty token is refused even if the expected one is empty too, so a token that was never set
  // lets nobody in.
  EXPECT_FALSE(ipc::is_own_caller(request("app://localhost/", {{"x-vantrel-token", ""}}), own, ""));
  EXPECT_EQ(ipc::new_token().size(), 32u);
  EXPECT_NE(ipc::new_token(), ipc::new_token());
}

TEST(Ipc, Arguments) {
  auto ok = ipc::parse_arguments(request("", {{"content-type", "application/json"}}, R"({"url":"https://x"})"));
  ASSERT_TRUE(ok.value);
  EXPECT_EQ(ok.value->args["url"], "https://x");
  // No body at all counts as an empty object.
  auto empty = ipc::parse_arguments(request("", {{"content-type", "application/json"}}));
  ASSERT_TRUE(empty.value);
  EXPECT_TRUE(empty.value->args.is_object());
  // Arrays and strings are valid JSON but not objects, and the last case has one brace too many.
  for (const char* bad : {"{\"label\": ", "not json", "[1,2]", "\"text\"", "{\"a\":1}}"}) {
    auto r = ipc::parse_arguments(request("", {{"content-type", "application/json"}}, bad));
    EXPECT_FALSE(r.value) << bad;
    EXPECT_NE(r.error.find("invalid command arguments"), std::string::npos) << bad;
  }
  // A binary body stays raw, and its headers travel as percent-encoded JSON, here {"rid":"7"}.
  auto raw = ipc::parse_arguments(
      request("", {{"content-type", "application/octet-stream"}, {"x-vantrel-headers", "%7B%22rid%22%3A%227%22%7D"}},
              std::string("\x00\xff", 2)));
  ASSERT_TRUE(raw.value);
  ASSERT_TRUE(raw.value->raw);
  EXPECT_EQ(raw.value->raw->size(), 2u);
  EXPECT_EQ(raw.value->headers.at("rid"), "7");
  // The same header with the number 7 in place of the string "7" is refused.
  auto bad_headers = ipc::parse_arguments(
      request("", {{"content-type", "application/octet-stream"}, {"x-vantrel-headers", "%7B%22rid%22%3A7%7D"}}));
  EXPECT_FALSE(bad_headers.value);
}

TEST(Ipc, KeysAndChannels) {
  auto k = ipc::split_key("plugin:http|fetch");
  EXPECT_EQ(k.plugin, "http");
  EXPECT_EQ(k.command, "fetch");
  EXPECT_EQ(ipc::split_key("get_webview_version").plugin, "");
  EXPECT_EQ(ipc::channel_id(Json("__CHANNEL__:12")), 12u);
  // The prefix must match and digits must fill the rest, so "1x" is not read as 1.
  for (const Json& bad : {Json("__CHANNEL__:"), Json("__CHANNEL__:1x"), Json(12), Json("channel:1"), Json(nullptr)})
    EXPECT_EQ(ipc::channel_id(bad), std::nullopt) << bad.dump();
}
