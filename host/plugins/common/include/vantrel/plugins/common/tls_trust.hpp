#pragma once
// Certificate trust of the host's HTTP clients. Verification stays on: a certificate
// is accepted when the system trusts it, or, in builds that name an extra authority
// (the sandbox profile), when it chains to that authority and matches the host name.

#include <libsoup/soup.h>

namespace vantrel::plugins::tls {

// True when this build compiled in an extra certificate authority.
bool has_extra_authority();
// Lets `message` accept a certificate issued by the extra authority. No-op otherwise.
void add_extra_authority(SoupMessage* message);

}  // namespace vantrel::plugins::tls
