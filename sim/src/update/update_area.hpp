#pragma once
#include <functional>
#include <optional>
#include <string>

#include "core/clock.hpp"
#include "server/router.hpp"
#include "update/minisign.hpp"

namespace sim::update {

// What the update endpoint offers. The default is the version the program already has, so a fresh sim
// offers nothing.
struct Release {
  std::string version = "1.0.0";
  std::string notes;
  bool required = false;
  bool badSignature = false;  // the package's signature is well formed but false
  std::string marksDir;       // the installer appends a line to <marksDir>/installed.log when it runs
  std::string relaunch;       // the program the installer starts once the one that ran it has ended
};

// The sandbox's update endpoint: the manifest at /download/vantrel/latest.json, signed packages beside it,
// and the control that publishes a release (POST /__sim/update).
class UpdateArea {
public:
  struct Deps {
    Clock& clock;
    // "https://127.0.0.1:4443", the listener's own address; empty while it does not listen.
    std::function<std::string()> baseUrl;
  };
  explicit UpdateArea(Deps deps) : deps_(std::move(deps)) {}

  // Signing needs the key; without one the endpoint and its control answer 503.
  void setSigner(MinisignSigner signer) { signer_ = std::move(signer); }
  void registerControl(server::Router& control);
  void registerSite(server::Router& site);
  void reset();

  // The package for a release: a shell script that records that it ran and may start the program again.
  static std::string installerScript(const Release& release);
  static std::string packageName(const std::string& version);
  server::Json manifest() const;

private:
  Deps deps_;
  std::optional<MinisignSigner> signer_;
  Release release_;
  unsigned manifestFetches_ = 0;
  unsigned packageDownloads_ = 0;
};

}  // namespace sim::update
