#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "server/router.hpp"

namespace sim::research {

// The research desk's posts and the education desk's articles, videos and classes
// (`/analytics/research/...`), with the pictures, PDF reports and video pages they point at served under
// `/__sim/media/research/`. Premium items are refused, or shown without their player, to users without
// premium access; the refusal's message is "PREMIUM_" and the transaction value that unlocks them.
class ResearchArea {
public:
  static constexpr int kPageSize = 5;
  struct Deps {
    Clock& clock;
    std::function<std::string()> baseUrl;
    std::function<bool(const std::string& username)> isPremium;
  };
  explicit ResearchArea(Deps deps) : deps_(std::move(deps)) {}
  void registerRoutes(server::Router& api, server::Router& control);

private:
  server::Response categories(server::Request& req);
  server::Response posts(server::Request& req, bool education);
  server::Response post(server::Request& req, bool education);
  server::Response educationCategories(server::Request& req);
  server::Response videos(server::Request& req);
  server::Response classes(server::Request& req);
  server::Response picture(server::Request& req);
  server::Response report(server::Request& req);
  server::Response player(server::Request& req);

  Deps deps_;
};

// A one-page PDF document with a title and lines of text (ASCII; other bytes become "?").
std::string pdfDocument(const std::string& title, const std::vector<std::string>& lines);

}  // namespace sim::research
