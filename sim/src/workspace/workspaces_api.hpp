#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/clock.hpp"
#include "server/router.hpp"
#include "workspace/data_files.hpp"

namespace sim::workspace {

// A workspace as the back end keeps it: a user's own, or a template (no owner) that every user sees.
struct WorkspaceRecord {
  std::string id;
  std::string owner;  // user name; empty for a template
  std::string name;
  server::Json widgets = server::Json::array();
  bool isTemplate = false;
  std::string description;
  std::string viewFlag;
  std::string image;  // file name of the thumbnail; empty when none was uploaded
  std::string updatedAt;
  // Counts the record's saves: a window that last read revision n and gets back more than n + 1 from its
  // own save knows another window saved in between.
  unsigned long long revision = 0;
};

struct Thumbnail {
  std::string contentType;
  std::string bytes;
};

// The image types a thumbnail may have, judged by the first bytes; the declared type must agree. Answers
// the stored content type, or nothing for anything else.
std::optional<std::string> sniffImage(const std::string& declaredType, const std::string& bytes);

// The widget list of a request body, checked and reduced to the fields a widget has; an error text when
// it is not a list of widgets.
std::variant<server::Json, std::string> readWidgets(const server::Json& widgets);

// "/workspace/workspaces": each user's workspaces and the templates that research users keep for everyone,
// with the templates' thumbnails. Kept in the data folder when there is one.
class WorkspacesArea {
public:
  static constexpr std::size_t kMaxThumbnailBytes = 10 * 1024 * 1024;
  static constexpr std::size_t kMaxOwnWorkspaces = 200;
  static constexpr std::size_t kMaxTemplates = 200;

  struct Deps {
    Clock& clock;
    std::function<std::string()> baseUrl;
    std::function<bool(const std::string& username)> isResearcher;
    DataDir data;
  };
  explicit WorkspacesArea(Deps deps);
  // Whether a request path (with "/api") is a thumbnail upload, whose body the server caps.
  static bool isThumbnailUpload(const std::string& path);
  void registerRoutes(server::Router& api, server::Router& control);
  // Back to the seeded templates, no own workspaces, no uploads (and so on disk too).
  void reset();

  server::Json toJson(const WorkspaceRecord& w) const;

private:
  void seed();
  bool load();
  void save() const;
  std::string nowText() const;
  std::string newId() { return std::to_string(nextId_++); }
  WorkspaceRecord* own(const std::string& id, const std::string& username);
  WorkspaceRecord* templ(const std::string& id);
  std::optional<server::Response> refuseUnlessResearcher(const server::Request& req) const;
  void dropThumbnail(const std::string& file);

  server::Response list(server::Request& req);
  server::Response saveWorkspace(server::Request& req);
  server::Response saveTemplate(server::Request& req);
  server::Response remove(server::Request& req, bool isTemplate);
  server::Response toTemplate(server::Request& req);
  server::Response rename(server::Request& req);
  server::Response meta(server::Request& req);
  server::Response uploadThumbnail(server::Request& req);
  server::Response serveThumbnail(server::Request& req);

  Deps deps_;
  std::vector<WorkspaceRecord> records_;  // in the order they were made
  std::map<std::string, Thumbnail> thumbnails_;  // by file name ("<n>.<ext>")
  unsigned long long nextId_ = 1;
  unsigned long long nextThumbnail_ = 1;
};

}  // namespace sim::workspace
