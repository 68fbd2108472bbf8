#pragma once
// Runs a whole sim on a loopback port in its own thread and main loop, and talks to it through libsoup's
// client, so tests see exactly what the UI sees.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "app/sim_app.hpp"

namespace simtest {

using Json = nlohmann::json;

struct Answer {
  unsigned status = 0;
  std::string body;
  Json json;  // null when the body is not JSON
  std::map<std::string, std::string> headers;  // names in lower case
  const Json& data() const {
    static const Json kNull;
    return json.is_object() && json.contains("data") ? json["data"] : kNull;
  }
  std::string header(const std::string& lowerName) const {
    const auto it = headers.find(lowerName);
    return it == headers.end() ? "" : it->second;
  }
  std::string message() const { return json.is_object() && json["message"].is_string() ? json["message"].get<std::string>() : ""; }
};

class SimHarness {
public:
  explicit SimHarness(sim::SimOptions options = {});
  ~SimHarness();
  const std::string& baseUrl() const { return baseUrl_; }

  Answer call(const std::string& method, const std::string& path, const std::optional<Json>& body = std::nullopt,
              const std::string& bearer = "", const std::map<std::string, std::string>& headers = {});
  Answer control(const std::string& path, const Json& body) { return call("POST", "/__sim" + path, body); }

  // Signs in with the shared passphrase's cipher, the way the page does.
  Answer login(const std::string& username, const std::string& password);
  std::string accessToken(const std::string& username, const std::string& password);
  std::string tradingToken(const std::string& access, const std::string& pin);

private:
  std::thread thread_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::string baseUrl_;
  SoupSession* session_ = nullptr;
};

std::string encrypt(const std::string& plain);

}  // namespace simtest
