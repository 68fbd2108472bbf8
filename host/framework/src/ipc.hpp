#pragma once
// How a command travels over the application scheme: which requests are calls, who
// made them, and what their arguments are. Pure functions, unit-tested.

#include <optional>
#include <string>
#include <string_view>

#include <vantrel/framework/plugin.hpp>
#include <vantrel/framework/scheme.hpp>

namespace vantrel::fw::ipc {

inline constexpr std::string_view kPathPrefix = "/__vantrel__/ipc/";

// "%41" -> "A"; a malformed escape is kept as it is.
std::string percent_decode(std::string_view text);

// The command of an IPC path, or nothing for any other path.
std::optional<std::string> command_from_path(std::string_view path);

// True only for the application's own documents: the web view shows a page of our
// scheme, the request carries no other origin, and it holds the token that only the
// bridge script of our own documents knows (a remote page or a frame of another origin
// never sees it).
bool is_own_caller(const SchemeRequest& req, std::string_view own_origin, std::string_view token);

// A fresh random token (32 hex digits).
std::string new_token();

struct Arguments {
  Json args = Json::object();
  std::optional<Bytes> raw;
  std::map<std::string, std::string> headers;
};

struct ParsedArguments {
  std::optional<Arguments> value;
  std::string error;  // set when value is empty
};

// JSON object arguments, or raw bytes with the page's headers beside them.
ParsedArguments parse_arguments(const SchemeRequest& req);

struct CommandKey {
  std::string plugin;   // empty for an application command
  std::string command;
};

// "plugin:http|fetch" -> {"http", "fetch"}; "get_webview_version" -> {"", name}.
CommandKey split_key(std::string_view key);

// The reference a page passes for a channel: "__CHANNEL__:<id>".
std::optional<std::uint32_t> channel_id(const Json& ref);

}  // namespace vantrel::fw::ipc
