#pragma once
#include <string>

#include <glib.h>

#include <vantrel/plugins/http_scope.hpp>

namespace vantrel::plugins::http_scope {
inline constexpr GUriFlags kUriFlags = static_cast<GUriFlags>(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED_PATH |
                                                             G_URI_FLAGS_ENCODED_QUERY | G_URI_FLAGS_ENCODED_FRAGMENT |
                                                             G_URI_FLAGS_SCHEME_NORMALIZE);  // libsoup's own parse flags
// nullptr when the text is not a URL. The returned URI is the one the request uses,
// so the checked host is the connected host.
GUri* parse_url(const std::string& url);
bool allows_uri(const Scope& scope, GUri* uri);
}  // namespace vantrel::plugins::http_scope
