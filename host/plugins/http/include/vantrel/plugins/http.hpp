#pragma once
// The "http" plug-in: requests made by the host's HTTP client (HTTP/1.1 and HTTP/2,
// certificate and host-name checks always on) under the URL scope of the calling
// command, with a persistent cookie jar in "<local data folder>/.cookies".
//
// Commands (every id is a JSON number):
//
//   plugin:http|fetch
//     JSON form:  {"clientConfig": {"method": "POST", "url": "https://...",
//                  "headers": [["Content-Type", "application/json"], ...],   // or {"name": "value"}
//                  "data": null | "<text>" | [<byte>, ...]}}
//                 (the same object without the "clientConfig" wrapper is accepted too)
//     Raw form:   the raw bytes are the body; the bridge header "Vantrel-Fetch" holds
//                 encodeURIComponent(JSON.stringify({method, url, headers})).
//     -> <rid>    the request id. A URL outside the scope is refused here, before any
//                 connection: "url not allowed on the configured scope: <url>".
//
//   plugin:http|fetch_send {"rid": <rid>}
//     -> {"status": 200, "statusText": "OK", "url": "<final URL after redirects>",
//         "headers": [["content-type", "application/json"], ...], "rid": <bodyId>}
//     Redirects are followed (at most 20), each target checked against the scope.
//     Statuses 101, 103, 204, 205, 304 and HEAD answers carry no body: their first
//     read gives the end chunk at once. Cancelled: rejects "Request cancelled".
//
//   plugin:http|fetch_read_body {"rid": <bodyId>}
//     -> raw bytes: a chunk of the body followed by one marker byte, 0 when more
//        follows, 1 at the end (the end chunk is the single byte 1). One read at a
//        time per body. After fetch_cancel_body: rejects "body <id> was cancelled".
//
//   plugin:http|fetch_cancel {"rid": <rid>}        -> null; a pending or later
//     fetch_send of that request rejects "Request cancelled".
//   plugin:http|fetch_cancel_body {"rid": <bodyId>} -> null; a pending read rejects
//     "Request cancelled" and the body is dropped.
//
// Scope entries (from the admitting rows' command scopes) are {"url": "<pattern>"}: a
// scheme ("http"/"https"), a host pattern ("*.example.com" matches any subdomain,
// not the domain itself) and an optional port (none = the scheme's default). An entry
// allows any path and query. Deny entries win over allow entries.

#include <vantrel/framework/plugin.hpp>

namespace vantrel::plugins {

fw::PluginPtr make_http_plugin();

}  // namespace vantrel::plugins
