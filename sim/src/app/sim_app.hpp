#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/clock.hpp"
#include "core/random.hpp"
#include "identity/identity_api.hpp"
#include "identity/socket_keys.hpp"
#include "identity/token_service.hpp"
#include "server/control.hpp"
#include "server/http_server.hpp"
#include "server/router.hpp"
#include "server/static_files.hpp"

namespace sim {

struct SimOptions {
  std::string host = "127.0.0.1";
  unsigned port = 4000;
  std::optional<std::uint64_t> seed;
  std::string staticDir;
  std::string dataDir;
  bool quiet = false;
  std::string passphrase;  // the shared sign-in passphrase
};

// Everything sim holds, wired together. Lives on the thread whose GLib main loop serves it.
class SimApp {
public:
  explicit SimApp(SimOptions options);
  std::variant<unsigned, std::string> listen();
  const std::string& baseUrl() const { return http_.baseUrl(); }
  // Back to the state right after start: accounts, tokens, keys, codes, scenarios, clock.
  void reset();

  server::HttpServer& http() { return http_; }
  identity::KeyRegistry& keys() { return keys_; }

private:
  void registerControl();

  SimOptions options_;
  std::uint64_t seed_;
  Clock clock_;
  Random random_;
  server::Control overrides_;
  server::Router api_;
  server::Router control_;
  server::Router site_;
  server::StaticFiles files_;
  identity::TokenService tokens_;
  identity::KeyRegistry keys_;
  identity::IdentityArea identity_;
  server::HttpServer http_;
};

}  // namespace sim
