#pragma once
// Keeps the program to one running instance per user. A later launch hands its working
// folder and arguments to the running instance over a local socket and ends with code 0.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <vantrel/framework/plugin.hpp>

namespace vantrel::plugins {

// Runs in the first instance, on the main thread, when the program is launched again.
using SecondInstanceCallback =
    std::function<void(fw::AppHandle& app, std::vector<std::string> args, std::string working_folder)>;

namespace single_instance {

struct Options {
  // Folders tried in order for the lock and the socket. Empty: the user's runtime folder,
  // then a folder of the user's own, <user cache folder>/<identifier>-si.
  std::vector<std::string> folders;
  // The whole exchange with one later launch (greeting, message, acknowledgement).
  std::chrono::milliseconds exchange_limit{2000};
  // Why the guard could not use a folder, or runs without a guard. Default: standard error.
  std::function<void(const std::string&)> report;
};

// "" when `folder` may hold the lock and the socket: created 0700 when missing, a folder,
// owned by this user, not writable by group or others. Otherwise why not.
std::string prepare_private_folder(const std::string& folder);

}  // namespace single_instance

fw::PluginPtr make_single_instance_plugin(SecondInstanceCallback callback);
fw::PluginPtr make_single_instance_plugin(SecondInstanceCallback callback, single_instance::Options options);

namespace single_instance {

// Identifies a hand-over message; any other message is ignored.
inline constexpr std::uint32_t kHandoverTag = 1542;

// The working folder, then "|" + each argument (the program's path first).
std::string encode_handover(std::string_view working_folder, const std::vector<std::string>& args);

struct Handover {
  std::string working_folder;
  std::vector<std::string> args;
};
// UTF-8 with invalid sequences replaced, split at every "|": the first piece is the
// working folder, the rest are the arguments (a "|" inside an argument splits it).
Handover decode_handover(std::string_view bytes);

// The current working folder, or "" when it cannot be read or is not valid UTF-8.
std::string current_working_folder();

// This process's arguments, the program's path first.
std::vector<std::string> own_arguments();

}  // namespace single_instance
}  // namespace vantrel::plugins
