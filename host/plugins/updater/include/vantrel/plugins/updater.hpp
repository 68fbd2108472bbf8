#pragma once
// The "updater" plug-in. Its settings come from the configuration's plug-in entry
// "updater": {"endpoints": ["https://.../latest.json"], "dangerousInsecureTransportProtocol":
// false, "pubkey": "<Base64 of a minisign public-key file>"}. The current version is the
// configuration's version; the target key is the running platform's ("linux-x86_64").
//
// Commands:
//   plugin:updater|check {}
//     GETs the first endpoint (an endpoint that is not HTTPS is refused unless
//     dangerousInsecureTransportProtocol is true) and reads the manifest:
//       {"version": "1.2.0", "notes": "...", "pub_date": "2026-06-26T10:00:00Z",
//        "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<Base64 of .minisig>",
//                                       "downloadSize": 123}},
//        "required": false}
//     -> null when "version" is not a higher semantic version than the current one, else
//        {"rid": <update handle>, "currentVersion": "1.0.0", "version": "1.2.0",
//         "date": "2026-06-26T10:00:00Z" | null, "body": "<notes>" | null,
//         "rawJson": {<the whole manifest>}}
//     Fails on: no endpoint, a transport error or non-2xx answer, a manifest that is not a
//     JSON object, a version that is not semantic, a pub_date that is not RFC 3339, and
//     (for a newer version) a missing platform entry or one without url/signature.
//
//   plugin:updater|download {"onEvent": "__CHANNEL__:<id>", "rid": <update handle>}
//     Channel messages, in order:
//       {"event": "Started",  "data": {"contentLength": <bytes> | null}}
//       {"event": "Progress", "data": {"chunkLength": <bytes>}}      (once per chunk)
//       {"event": "Finished"}
//     The bytes are then verified against the entry's minisign signature (Ed25519, legacy
//     or BLAKE2b-512 pre-hashed, key id and trusted-comment signature checked).
//     -> <bytes handle> of the verified package; a bad signature rejects and keeps nothing.
//
//   plugin:updater|install {"updateRid": <update handle>, "bytesRid": <bytes handle>}
//     Writes the package to <local data>/updates/vantrel-update-XXXXXX (mode 0700), starts
//     it there, answers null and asks the application to exit with code 0. The installer
//     holds its file open (descriptor 3, a shared lock); the next start removes every
//     package left in that folder whose installer no longer runs.

#include <vantrel/framework/plugin.hpp>

namespace vantrel::plugins {

fw::PluginPtr make_updater_plugin();

}  // namespace vantrel::plugins
