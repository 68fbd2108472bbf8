#pragma once
#include <functional>
#include <string>

#include "core/clock.hpp"
#include "server/router.hpp"

namespace sim::news {

// The market news feed (`/analytics/feed`): items newest first, paged by the id of the last item held,
// with the pictures they point at served under `/__sim/media/feed/`.
class FeedArea {
public:
  static constexpr int kPageSize = 10;
  struct Deps {
    Clock& clock;
    std::function<std::string()> baseUrl;
  };
  explicit FeedArea(Deps deps) : deps_(std::move(deps)) {}
  void registerRoutes(server::Router& api, server::Router& control);

private:
  server::Response feed(server::Request& req);
  server::Response picture(server::Request& req);

  Deps deps_;
};

// The whole feed, newest first, dated back from `now`; pictures under `baseUrl`.
server::Json feedItems(Clock::WallTime now, const std::string& baseUrl);
// One page: items after the one whose id is `cursor` (from the start when empty), about `keywords` (a stock
// code) and holding `q` in title or content, when given.
server::Json feedPage(const server::Json& items, const std::string& cursor, const std::string& keywords, const std::string& q);

}  // namespace sim::news
