#include "app/sim_app.hpp"

namespace sim {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;

SimApp::SimApp(SimOptions options)
    : options_(std::move(options)),
      seed_(options_.seed.value_or(Random::systemSeed())),
      random_(seed_),
      files_(options_.staticDir),
      tokens_(clock_, random_),
      keys_(clock_, random_),
      identity_(identity::IdentityArea::Deps{clock_, random_, tokens_, keys_, options_.passphrase,
                                             [this] { return http_.baseUrl(); }}),
      http_(server::HttpServer::Parts{
          api_, control_, site_, overrides_, files_,
          [this](const std::string& token, Guard guard) -> std::optional<server::Principal> {
            const auto kind = guard == Guard::Trading ? identity::TokenKind::Trading : identity::TokenKind::Access;
            auto info = tokens_.check(token, kind);
            if (!info) return std::nullopt;
            return server::Principal{info->username, info->sessionId};
          },
          [this] { return clock_.now(); }, options_.quiet}) {
  identity_.registerRoutes(api_, control_, site_);
  registerControl();
}

std::variant<unsigned, std::string> SimApp::listen() { return http_.listen(options_.host, options_.port); }

void SimApp::reset() {
  random_.reseed(seed_);
  clock_.reset();
  overrides_.reset();
  tokens_.reset();
  keys_.reset();
  identity_.reset();
}

void SimApp::registerControl() {
  control_.post("/reset", Guard::None, [this](Request&) {
    reset();
    return ok(nullptr, "Reset to the seed state");
  });
  control_.get("/state", Guard::None, [this](Request&) {
    return ok({{"seed", seed_}, {"overrides", overrides_.describe(clock_.now())}});
  });
  control_.post("/force", Guard::None, [this](Request& req) {
    const auto path = req.text("path");
    if (!path || path->empty() || (*path)[0] != '/') return fail(400, "path (under /api, starting with /) is required");
    if (!req.json.contains("status") || !req.json["status"].is_number_unsigned()) return fail(400, "status is required");
    server::Control::Forced f;
    f.path = *path;
    f.method = req.text("method").value_or("");
    for (auto& c : f.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    f.status = req.json["status"].get<unsigned>();
    if (f.status < 100 || f.status > 599) return fail(400, "status must be 100 to 599");
    if (auto m = req.text("message")) f.message = *m;
    if (req.json.contains("body")) f.body = req.json["body"];
    f.remaining = req.json.value("count", 1);
    if (f.remaining < 1) return fail(400, "count must be at least 1");
    overrides_.force(std::move(f));
    return ok(overrides_.describe(clock_.now()), "Forced");
  });
  control_.post("/storm", Guard::None, [this](Request& req) {
    if (!req.json.is_object()) return fail(400, "a JSON object is required");
    const unsigned status = req.json.value("status", 0u);
    if (status == 0) {
      overrides_.stopStorm();
      return ok(overrides_.describe(clock_.now()), "Storm stopped");
    }
    if (status != 401 && status != 403 && status != 503) return fail(400, "status must be 401, 403 or 503 (0 stops)");
    server::Control::Storm s;
    s.status = status;
    const int count = req.json.value("count", 0);
    const double seconds = req.json.value("seconds", 0.0);
    if (count <= 0 && seconds <= 0) return fail(400, "count or seconds is required");
    s.remaining = count > 0 ? count : -1;
    s.until = seconds > 0 ? clock_.now() + seconds : 0;
    overrides_.storm(s);
    return ok(overrides_.describe(clock_.now()), "Storm started");
  });
  control_.post("/delay", Guard::None, [this](Request& req) {
    if (!req.json.is_object() || !req.json.contains("ms") || !req.json["ms"].is_number_unsigned())
      return fail(400, "ms is required");
    const unsigned ms = req.json["ms"].get<unsigned>();
    if (ms > 120000) return fail(400, "ms must be at most 120000");
    std::string method = req.text("method").value_or("");
    for (auto& c : method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    overrides_.delay(method, req.text("path").value_or(""), ms);
    return ok(overrides_.describe(clock_.now()), "Delay set");
  });
  control_.post("/clock", Guard::None, [this](Request& req) {
    const double seconds = req.json.is_object() ? req.json.value("advance", 0.0) : 0.0;
    if (seconds <= 0) return fail(400, "advance (seconds, > 0) is required");
    clock_.advance(seconds);
    return ok(nullptr, "Clock advanced");
  });
}

}  // namespace sim
