#pragma once
// Typed reads of command arguments. Each names the argument in its error text so
// that a malformed call gets a clear answer.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <vantrel/framework/plugin.hpp>
#include <vantrel/plugins/common/result.hpp>

namespace vantrel::plugins {

using fw::Bytes;
using fw::Json;

Result<std::string> arg_string(const Json& args, const char* key);
Result<std::optional<std::string>> arg_opt_string(const Json& args, const char* key);
Result<std::uint32_t> arg_id(const Json& args, const char* key);
Result<std::int64_t> arg_int(const Json& args, const char* key);
Result<bool> arg_opt_bool(const Json& args, const char* key, bool fallback);
// Bytes given as a JSON array of numbers 0..255, or as a text (its UTF-8 bytes).
Result<Bytes> json_bytes(const Json& value, const char* what);

// Case-insensitive look-up of a header sent beside a raw-bytes body.
std::optional<std::string> find_header(const std::map<std::string, std::string>& headers,
                                       const std::string& name);
// Decodes %XX escapes; fails on a malformed escape.
Result<std::string> percent_decode(const std::string& text);

}  // namespace vantrel::plugins
