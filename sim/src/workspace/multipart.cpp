/*
 * Splits a form body into parts with libsoup and copies what the caller needs into plain strings.
 * A body that libsoup cannot parse gives nothing, which differs from a form without parts.
 * formField points into the caller's vector, so its result lasts only while that vector stays
 * unchanged.
 */
#include "workspace/multipart.hpp"

#include <memory>

#include <libsoup/soup.h>

namespace sim::workspace {

std::optional<std::vector<FormPart>> multipartParts(const std::string& contentType, const std::string& body) {
  std::unique_ptr<SoupMessageHeaders, decltype(&soup_message_headers_unref)> headers(
      soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST), &soup_message_headers_unref);
  soup_message_headers_replace(headers.get(), "Content-Type", contentType.c_str());
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  SoupMultipart* mp = soup_multipart_new_from_message(headers.get(), bytes);
  g_bytes_unref(bytes);
  if (!mp) return std::nullopt;
  std::vector<FormPart> out;
  for (int i = 0; i < soup_multipart_get_length(mp); ++i) {
    // Both are borrowed from mp, so everything kept must be copied before soup_multipart_free.
    SoupMessageHeaders* ph = nullptr;
    GBytes* pb = nullptr;
    if (!soup_multipart_get_part(mp, i, &ph, &pb)) continue;
    FormPart p;
    char* disposition = nullptr;
    GHashTable* params = nullptr;
    // A part without this header is still returned, with an empty name.
    if (soup_message_headers_get_content_disposition(ph, &disposition, &params)) {
      const auto* n = static_cast<const char*>(g_hash_table_lookup(params, "name"));
      if (n) p.name = n;
      g_free(disposition);
      g_hash_table_destroy(params);
    }
    const char* t = soup_message_headers_get_content_type(ph, nullptr);
    if (t) p.contentType = t;
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(pb, &size));
    if (data && size) p.bytes.assign(data, size);
    out.push_back(std::move(p));
  }
  soup_multipart_free(mp);
  return out;
}

const FormPart* formField(const std::vector<FormPart>& parts, const std::string& name) {
  const FormPart* found = nullptr;
  for (const auto& p : parts)
    if (p.name == name) found = &p;
  return found;
}

}  // namespace sim::workspace
