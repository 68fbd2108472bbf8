/*
 * Looks up Brotli-compressed assets by key and unpacks them on request. resolve() tries the
 * candidate keys from map_request_path() in order and takes the first that exists, while get()
 * accepts one exact key. Nothing is cached, so each successful call decompresses again and hands
 * the caller its own bytes.
 */
#include <algorithm>

#include <brotli/decode.h>

#include <vantrel/context/embedded_assets.hpp>

namespace vantrel::context {

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream,
                                                           std::size_t size) {
  std::vector<std::uint8_t> out(size);
  std::size_t decoded = size;
  // The buffer is exactly `size`: a longer stream fails for want of output, a shorter one
  // shows in `decoded`.
  auto status = BrotliDecoderDecompress(stream.size(), stream.data(), &decoded, out.data());
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != size) return std::nullopt;
  return out;
}

const EmbeddedAsset* EmbeddedAssets::find(std::string_view key) const {
  // Binary search: entries_ must be sorted by key in byte order, or existing assets are missed.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const EmbeddedAsset& e, std::string_view k) { return e.key < k; });
  if (it == entries_.end() || it->key != key) return nullptr;
  return &*it;
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssets::get(std::string_view key) const {
  const EmbeddedAsset* entry = find(key);
  if (!entry) return std::nullopt;
  return brotli_decompress(entry->brotli, entry->size);
}

std::optional<ResolvedAsset> EmbeddedAssets::resolve(std::string_view request_path) const {
  for (const std::string& key : map_request_path(request_path)) {
    const EmbeddedAsset* entry = find(key);
    if (!entry) continue;
    auto bytes = brotli_decompress(entry->brotli, entry->size);
    // A damaged entry ends the search instead of falling through to a later candidate such as
    // "/index.html".
    if (!bytes) return std::nullopt;
    return ResolvedAsset{key, std::move(*bytes), media_type_for(key)};
  }
  return std::nullopt;
}

}  // namespace vantrel::context
