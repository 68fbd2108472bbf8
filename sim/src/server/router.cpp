/*
 * Matches a method and a path against a flat route table and supplies the small helpers handlers
 * use to read requests and build answers. Patterns and paths are cut into segments and compared
 * one by one; a "{name}" segment captures the text opposite it. Routes are tried in the order they
 * were added, so that order decides between two patterned routes that fit the same path. Guards
 * are stored with the route but not checked here: a match hands back the route, and its caller has
 * to enforce the guard.
 */
#include "server/router.hpp"

namespace sim::server {
namespace {

// Empty segments are dropped, so "/a//b/" and "a/b" both give "a", "b", and "/" gives none. The
// views point into `path`, which must outlive the result.
std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i <= path.size()) {
    const auto j = path.find('/', i);
    const auto end = j == std::string_view::npos ? path.size() : j;
    if (end > i) out.push_back(path.substr(i, end - i));
    if (j == std::string_view::npos) break;
    i = j + 1;
  }
  return out;
}

std::optional<std::map<std::string, std::string>> matchPattern(std::string_view pattern, std::string_view path) {
  const auto ps = split(pattern);
  const auto xs = split(path);
  if (ps.size() != xs.size()) return std::nullopt;
  std::map<std::string, std::string> params;
  for (std::size_t i = 0; i < ps.size(); ++i) {
    // The size test needs at least one character between the braces, so "{}" is compared as
    // literal text. "/orders/{id}" against "/orders/42" yields id = "42".
    if (ps[i].size() > 2 && ps[i].front() == '{' && ps[i].back() == '}') {
      params.emplace(std::string(ps[i].substr(1, ps[i].size() - 2)), std::string(xs[i]));
    } else if (ps[i] != xs[i]) {
      return std::nullopt;
    }
  }
  return params;
}

}  // namespace

std::string Request::header(std::string_view lowerName) const {
  const auto it = headers.find(std::string(lowerName));
  return it == headers.end() ? std::string() : it->second;
}

std::optional<std::string> Request::text(const char* field) const {
  if (!json.is_object()) return std::nullopt;
  const auto it = json.find(field);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

Response ok(Json data, std::string message) {
  Response r;
  r.json = Json{{"data", std::move(data)}, {"message", std::move(message)}};
  return r;
}

Response fail(unsigned status, std::string message, Json data) {
  Response r;
  r.status = status;
  r.json = Json{{"data", std::move(data)}, {"message", std::move(message)}};
  return r;
}

void Router::add(std::string method, std::string pattern, Guard guard, Handler handler) {
  routes_.push_back(Route{std::move(method), std::move(pattern), guard, std::move(handler)});
}

// The result points into `routes_`, so a later add may leave it dangling. Finish adding routes
// before keeping a match.
std::optional<Router::Match> Router::match(std::string_view method, std::string_view path) const {
  // Literal routes win over patterned ones, whatever the order they were added in.
  std::optional<Match> patterned;
  for (const auto& r : routes_) {
    if (r.method != method) continue;
    auto params = matchPattern(r.pattern, path);
    if (!params) continue;
    // No captured parameters means the pattern was literal, so the search can end here. A
    // patterned hit is only remembered, since a literal route may still follow.
    if (params->empty()) return Match{&r, {}};
    if (!patterned) patterned = Match{&r, std::move(*params)};
  }
  return patterned;
}

bool Router::knowsPath(std::string_view path) const {
  for (const auto& r : routes_)
    if (matchPattern(r.pattern, path)) return true;
  return false;
}

}  // namespace sim::server
