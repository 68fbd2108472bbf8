#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "server/router.hpp"

namespace sim::workspace {

// One user's trading preferences as the back end keeps them.
struct Settings {
  bool orderConfirm = true;
  bool cancelConfirm = true;
  bool doubleClickFastOrder = true;
  bool disableTradeAudio = false;
  std::string tradeNotif = "All";
  int autoLogoutTime = 5;
  std::string audioMatchUrl;
  std::string audioBadUrl;
  std::string audioGeneralUrl;
  bool disableBadAudio = false;
  bool disableMatchAudio = false;
  bool hideAmount = false;
};

// An uploaded sound, kept in memory and served back under the control prefix.
struct Sound {
  std::string contentType;
  std::string bytes;
};

// The audio types a trade sound may have; the file's first bytes must agree with its declared type.
// Answers the stored content type, or nothing for anything that is not one of them.
std::optional<std::string> sniffAudio(const std::string& declaredType, const std::string& bytes);

// The workspace area's settings: per-user preferences (defaults until a user saves), and the three trade
// sounds, reset to the server's defaults or replaced by an upload.
class SettingsArea {
public:
  static constexpr std::size_t kMaxSoundBytes = 1024 * 1024;

  explicit SettingsArea(std::function<std::string()> baseUrl) : baseUrl_(std::move(baseUrl)) {}
  // Whether a request path (with "/api") is a sound upload, whose body the server caps.
  static bool isSoundUpload(const std::string& path);
  void registerRoutes(server::Router& api, server::Router& control);
  void reset();

  server::Json toJson(const std::string& username);

private:
  Settings& of(const std::string& username);
  std::string defaultUrl(const std::string& key) const;
  server::Response update(server::Request& req);
  server::Response resetAudio(server::Request& req);
  server::Response uploadAudio(server::Request& req);
  server::Response serveSound(server::Request& req);

  std::function<std::string()> baseUrl_;
  std::map<std::string, Settings> settings_;  // by user name
  std::map<std::string, Sound> sounds_;       // by file name ("<n>.<ext>")
  unsigned nextSound_ = 1;
};

}  // namespace sim::workspace
