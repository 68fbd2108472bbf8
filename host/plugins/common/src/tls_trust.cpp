/*
 * Adds one more certificate authority to chosen libsoup messages. A message gets a signal handler
 * that is asked when the normal check has refused the server's certificate, and the handler
 * verifies it again against the extra authority alone. Without such an authority no handler is
 * attached, and the normal refusal stands.
 */
#include <vantrel/plugins/common/tls_trust.hpp>

#include <cstring>

#include "extra_ca.hpp"

namespace vantrel::plugins::tls {

namespace {

GTlsCertificate* extra_authority() {
  // Parsed once, on first use, and kept for the life of the process; a failed parse is remembered
  // as null too.
  static GTlsCertificate* ca = [] {
    const char* pem = generated::kExtraAuthorityPem;
    if (std::strstr(pem, "BEGIN CERTIFICATE") == nullptr) return static_cast<GTlsCertificate*>(nullptr);
    GError* err = nullptr;
    GTlsCertificate* c = g_tls_certificate_new_from_pem(pem, -1, &err);
    if (!c) {
      g_warning("extra certificate authority unreadable: %s", err ? err->message : "?");
      g_clear_error(&err);
    }
    return c;
  }();
  return ca;
}

gboolean on_accept_certificate(SoupMessage* message, GTlsCertificate* peer, GTlsCertificateFlags, gpointer) {
  GTlsCertificate* ca = extra_authority();
  if (!ca || !peer) return FALSE;
  GUri* uri = soup_message_get_uri(message);
  const char* host = g_uri_get_host(uri);
  if (!host) return FALSE;
  int port = g_uri_get_port(uri);
  // GLib gives -1 when the address names no port.
  if (port < 0) port = 443;
  // Same checks as the system's: chain, validity dates and the host name.
  GSocketConnectable* identity = g_network_address_new(host, static_cast<guint16>(port));
  GTlsCertificateFlags flags = g_tls_certificate_verify(peer, identity, ca);
  g_object_unref(identity);
  // One remaining flag, such as an expired date or a wrong host, is enough to refuse.
  return flags == 0 ? TRUE : FALSE;
}

}  // namespace

bool has_extra_authority() { return extra_authority() != nullptr; }

void add_extra_authority(SoupMessage* message) {
  if (!extra_authority()) return;
  g_signal_connect(message, "accept-certificate", G_CALLBACK(on_accept_certificate), nullptr);
}

}  // namespace vantrel::plugins::tls
