#pragma once
#include <string>
#include <vector>

#include "server/router.hpp"
#include "workspace/data_files.hpp"

namespace sim::workspace {

struct ShortcutItem {
  std::string type;  // percent_buy, percent_sell, fixed, delta, fixed_value
  double value = 0;
};

struct ShortcutRecord {
  std::string id;
  std::string owner;  // user name
  std::string name;
  std::vector<ShortcutItem> items;
};

// "/workspace/shortcut": each user's named sets of quantity shortcuts. The client's built-in sets are its
// own and never reach this area; the ids given here start above theirs. Kept in the data folder when there is one.
class ShortcutArea {
public:
  static constexpr std::size_t kMaxSets = 50;
  static constexpr std::size_t kMaxItems = 30;
  static constexpr unsigned long long kFirstId = 101;

  explicit ShortcutArea(DataDir data);
  void registerRoutes(server::Router& api);
  void reset();

private:
  bool load();
  void save() const;
  ShortcutRecord* own(const std::string& id, const std::string& username);
  server::Response write(server::Request& req, ShortcutRecord* existing);

  DataDir data_;
  std::vector<ShortcutRecord> sets_;
  unsigned long long nextId_ = kFirstId;
};

}  // namespace sim::workspace
