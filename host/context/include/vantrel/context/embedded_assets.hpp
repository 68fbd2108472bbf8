#pragma once
// The UI's files, carried inside the executable as Brotli streams, and the mapping from a
// requested path to one of them. The table itself is generated at build time by
// vantrel_embed_assets() (host/context/cmake/VantrelEmbedAssets.cmake).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::context {

struct EmbeddedAsset {
  std::string_view key;                  // the file's path under the packed folder, "/" first, UTF-8
  std::span<const std::uint8_t> brotli;  // one complete Brotli stream of the file
  std::size_t size = 0;                  // decompressed length
};

// A script-source hash for a content security policy ("'sha256-...'"). No policy is set,
// so the generated table carries none; the type exists for the table's shape.
struct CspHash {
  std::string_view kind;    // "script"
  std::string_view source;  // "'sha256-<44 Base64 characters>'"
};

struct ResolvedAsset {
  std::string key;  // the entry served, e.g. "/index.html" for "/login"
  std::vector<std::uint8_t> bytes;
  std::string_view media_type;
};

class EmbeddedAssets {
 public:
  // `entries` must be sorted by key in byte order and free of duplicates (the packer emits
  // them so); lookups are a binary search.
  constexpr explicit EmbeddedAssets(std::span<const EmbeddedAsset> entries,
                                    std::span<const CspHash> global_script_hashes = {})
      : entries_(entries), script_hashes_(global_script_hashes) {}

  // Exact key comparison (case and all). Nothing when the key is absent (or, never expected,
  // when its stream does not decode to the recorded length).
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
  const EmbeddedAsset* find(std::string_view key) const;

  // Maps a request path to an entry (see map_request_path) and decompresses it.
  // Nothing only when even "/index.html" is missing.
  std::optional<ResolvedAsset> resolve(std::string_view request_path) const;

  std::span<const EmbeddedAsset> entries() const { return entries_; }
  std::span<const CspHash> global_script_hashes() const { return script_hashes_; }

 private:
  std::span<const EmbeddedAsset> entries_;
  std::span<const CspHash> script_hashes_;
};

// The keys tried for a request path, in order, each beginning with "/":
//  0. anything from the first "?" or "#" on is not part of the path;
//  1. one trailing "/" is dropped;
//  2. the path is percent-decoded (see percent_decode) and made valid UTF-8 (see
//     to_valid_utf8); one leading "/" is dropped; an empty path becomes "index.html";
//  3. path, path + ".html", path + "/index.html", then "index.html".
// Keys are not normalised: "/%2e%2e/x" looks for "/../x", which no entry has.
std::vector<std::string> map_request_path(std::string_view request_path);

// "%" + two hex digits becomes that byte; a "%" not followed by two hex digits ("%zz",
// "%4", a lone "%") is kept as the literal character. Never fails.
std::string percent_decode(std::string_view text);

// Each maximal ill-formed UTF-8 subsequence becomes one U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// By the key's extension, case-insensitively; "application/octet-stream" otherwise.
std::string_view media_type_for(std::string_view key);

// Decompresses one complete Brotli stream of known length.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream,
                                                           std::size_t size);

// The table embedded into the running program. Defined by the source that
// vantrel_embed_assets(<target> <folder>) generates and links into <target>; a program that
// calls build_generated_context() must embed a folder.
const EmbeddedAssets& embedded_assets();

}  // namespace vantrel::context
