#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace sim::server {

using Json = nlohmann::json;

// Which bearer token a route needs. Identity refusals (wrong kind, unknown, expired) all answer 401.
enum class Guard { None, Access, Trading };

struct Principal {
  std::string username;
  std::string sessionId;
};

struct Request {
  std::string method;  // upper case
  std::string path;    // decoded, relative to the router's prefix ("/identity/login")
  std::map<std::string, std::string> query;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  Json json;               // the parsed body; null when absent or not JSON
  bool bodyIsJson = false;
  std::string bearer;      // the text after "Bearer " (may be empty)
  std::map<std::string, std::string> params;  // "{name}" segments of the route pattern
  std::optional<Principal> principal;         // set when the route's guard admitted the call

  std::string header(std::string_view lowerName) const;
  // A text field of the JSON body, or nullopt when missing or not a text.
  std::optional<std::string> text(const char* field) const;
};

struct Response {
  unsigned status = 200;
  Json json = Json::object();
  std::optional<std::string> raw;  // a non-JSON body (files, pages)
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  // The connection is cut in the middle of this answer (after its headers), as a network drop would.
  bool cutOff = false;
};

// The back end's answer convention: a JSON object with `data` and `message`.
Response ok(Json data = nullptr, std::string message = "Success");
Response fail(unsigned status, std::string message, Json data = nullptr);

using Handler = std::function<Response(Request&)>;

struct Route {
  std::string method;
  std::string pattern;
  Guard guard = Guard::None;
  Handler handler;
};

class Router {
public:
  void add(std::string method, std::string pattern, Guard guard, Handler handler);
  void get(std::string pattern, Guard guard, Handler h) { add("GET", std::move(pattern), guard, std::move(h)); }
  void post(std::string pattern, Guard guard, Handler h) { add("POST", std::move(pattern), guard, std::move(h)); }
  void put(std::string pattern, Guard guard, Handler h) { add("PUT", std::move(pattern), guard, std::move(h)); }
  void del(std::string pattern, Guard guard, Handler h) { add("DELETE", std::move(pattern), guard, std::move(h)); }

  struct Match {
    const Route* route = nullptr;
    std::map<std::string, std::string> params;
  };
  std::optional<Match> match(std::string_view method, std::string_view path) const;
  // Whether any method serves this path (for 405 against 404).
  bool knowsPath(std::string_view path) const;
  const std::vector<Route>& routes() const { return routes_; }

private:
  std::vector<Route> routes_;
};

}  // namespace sim::server
