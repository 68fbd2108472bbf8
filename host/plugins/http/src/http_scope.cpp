/*
 * Decides whether an HTTP address lies within a scope of allow and deny patterns. The JSON scopes
 * of a command and the global scope are flattened by collect into one Scope, with each entry going
 * through parse_pattern to become a lower-case scheme and host plus a definite port. An address is
 * parsed once into a GUri and reduced to the same three parts, so matching is plain comparison
 * apart from host wildcards. Deny patterns are tried first, and an address that matches nothing is
 * refused.
 */
#include <vantrel/plugins/http_scope.hpp>

#include <algorithm>
#include <cctype>

#include <libsoup/soup.h>

#include "scope_internal.hpp"

namespace vantrel::plugins::http_scope {

namespace {

std::string lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char above 127 can be.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The -1 doubles as the mark of an unsupported scheme; parse_pattern and allows_uri both refuse on
// it.
int default_port(const std::string& scheme) { return scheme == "https" ? 443 : scheme == "http" ? 80 : -1; }

bool host_matches(const std::string& pattern, const std::string& host) {
  if (pattern == "*") return !host.empty();
  if (pattern.rfind("*.", 0) == 0) {
    // The dot stays in the suffix, so "*.example.com" takes "a.example.com" but neither
    // "example.com" nor "badexample.com". The strict size test also keeps the index of the
    // character before the suffix from going below zero.
    const std::string suffix = pattern.substr(1);  // ".example.com"
    return host.size() > suffix.size() && host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           host[host.size() - suffix.size() - 1] != '.';
  }
  return pattern == host;
}

bool matches(const Pattern& p, const std::string& scheme, const std::string& host, int port) {
  return p.scheme == scheme && p.port == port && host_matches(p.host, host);
}

// Takes a bare string or an object with a string "url"; an entry of another shape, or one that
// does not parse, adds nothing.
void add_entry(std::vector<Pattern>& out, const fw::Json& entry) {
  if (entry.is_string()) {
    if (auto p = parse_pattern(entry.get<std::string>())) out.push_back(*p);
    return;
  }
  if (!entry.is_object()) return;
  auto it = entry.find("url");
  if (it == entry.end() || !it->is_string()) return;
  if (auto p = parse_pattern(it->get<std::string>())) out.push_back(*p);
}

void add_list(std::vector<Pattern>& out, const fw::Json& list) {
  if (list.is_array())
    for (const auto& e : list) add_entry(out, e);
  else
    add_entry(out, list);
}

void add_scope(Scope& scope, const fw::Json& s) {
  if (s.is_array()) {
    for (const auto& e : s) add_scope(scope, e);
    return;
  }
  if (!s.is_object()) return;
  if (s.contains("allow") || s.contains("deny")) {
    if (auto a = s.find("allow"); a != s.end()) add_list(scope.allow, *a);
    if (auto d = s.find("deny"); d != s.end()) add_list(scope.deny, *d);
    return;
  }
  add_entry(scope.allow, s);
}

}  // namespace

Result<Pattern> parse_pattern(const std::string& text) {
  auto sep = text.find("://");
  if (sep == std::string::npos) return fail("scope pattern without scheme: " + text);
  Pattern p;
  p.scheme = lower(text.substr(0, sep));
  if (default_port(p.scheme) < 0) return fail("scope pattern with an unsupported scheme: " + text);
  std::string rest = text.substr(sep + 3);
  // Whatever follows the first slash is dropped, so a pattern covers a scheme, host and port
  // rather than a path.
  std::string authority = rest.substr(0, rest.find('/'));
  std::string host = authority, port;
  if (!authority.empty() && authority[0] == '[') {
    auto close = authority.find(']');
    if (close == std::string::npos) return fail("bad scope pattern: " + text);
    // An IPv6 host is stored without its brackets, the form g_uri_get_host returns: "[::1]:8443"
    // gives host "::1" and port "8443".
    host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return fail("bad scope pattern: " + text);
      port = authority.substr(close + 2);
    }
  } else if (auto colon = authority.rfind(':'); colon != std::string::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return fail("scope pattern without host: " + text);
  p.host = lower(host);
  if (port.empty()) {
    p.port = default_port(p.scheme);
  } else {
    // At most five digits means stoi sees no more than 99999 and cannot overflow; the range check
    // after it does the rest.
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
      return fail("bad port in scope pattern: " + text);
    p.port = std::stoi(port);
    if (p.port < 1 || p.port > 65535) return fail("bad port in scope pattern: " + text);
  }
  return p;
}

// Both sources are pooled, so a deny from one overrides an allow from the other.
Scope collect(const std::vector<fw::Json>& command_scopes, const fw::Json& global_scope) {
  Scope scope;
  for (const auto& s : command_scopes) add_scope(scope, s);
  if (!global_scope.is_null()) add_scope(scope, global_scope);
  return scope;
}

bool allows_uri(const Scope& scope, GUri* uri) {
  if (!uri) return false;
  const char* scheme_c = g_uri_get_scheme(uri);
  const char* host_c = g_uri_get_host(uri);
  if (!scheme_c || !host_c || !*host_c) return false;
  // Credentials in the address are refused, as a page's own fetch refuses them.
  if (g_uri_get_userinfo(uri) != nullptr) return false;
  const std::string scheme = lower(scheme_c);
  const int dport = default_port(scheme);
  if (dport < 0) return false;
  const std::string host = lower(host_c);
  // GLib reports a missing port as -1, which is replaced by the scheme's default before comparing.
  const int port = g_uri_get_port(uri) < 0 ? dport : g_uri_get_port(uri);
  for (const auto& d : scope.deny)
    if (matches(d, scheme, host, port)) return false;
  for (const auto& a : scope.allow)
    if (matches(a, scheme, host, port)) return true;
  return false;
}

GUri* parse_url(const std::string& url) {
  // The explicit length 3 keeps the leading NUL in the search set. A NUL inside the URL must be
  // caught here because c_str() would end the text at it.
  if (url.find_first_of(std::string("\0\r\n", 3)) != std::string::npos) return nullptr;
  return g_uri_parse(url.c_str(), kUriFlags, nullptr);
}

bool allows(const Scope& scope, const std::string& url) {
  GUri* uri = parse_url(url);
  bool ok = allows_uri(scope, uri);
  if (uri) g_uri_unref(uri);
  return ok;
}

}  // namespace vantrel::plugins::http_scope
