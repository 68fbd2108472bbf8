#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "broker/broker_api.hpp"
#include "catalog/catalog_api.hpp"
#include "chart/chart_api.hpp"
#include "marketdata/marketdata_api.hpp"
#include "core/clock.hpp"
#include "corporate/corporate_api.hpp"
#include "core/random.hpp"
#include "identity/identity_api.hpp"
#include "identity/socket_keys.hpp"
#include "identity/token_service.hpp"
#include "insights/insights_api.hpp"
#include "market/daily_history.hpp"
#include "market/market.hpp"
#include "news/feed_api.hpp"
#include "research/research_api.hpp"
#include "server/control.hpp"
#include "server/http_server.hpp"
#include "server/router.hpp"
#include "server/static_files.hpp"
#include "stream/hub.hpp"
#include "tradebook/tradebook_api.hpp"
#include "workspace/settings_api.hpp"
#include "workspace/shortcut_api.hpp"
#include "workspace/watchlist_api.hpp"
#include "workspace/workspaces_api.hpp"
#include "portfolio/portfolio_api.hpp"
#include "history/history_api.hpp"
#include "automation/automation_api.hpp"
#include "cash/cash_api.hpp"
#include "update/update_area.hpp"

namespace sim {

struct SimOptions {
  std::string host = "127.0.0.1";
  unsigned port = 4000;
  std::optional<std::uint64_t> seed;
  std::string staticDir;
  std::string dataDir;
  bool quiet = false;
  std::string passphrase;  // the shared sign-in passphrase
  unsigned marketIntervalMs = 1000;  // one market step this often; 0: only when stepped through the control surface
  std::optional<int> marketStatus;   // pins the session state instead of following the Jakarta schedule
  std::optional<Clock::WallTime> startTime;  // the wall clock starts here instead of at the machine's time
  // The HTTPS update endpoint's port (0: a free one); none: no update endpoint.
  std::optional<unsigned> updatePort;
  std::string tlsCertFile, tlsKeyFile;  // its certificate and key (PEM)
  std::string updateKeyFile;            // the minisign secret key that signs its packages
};

// Everything sim holds, wired together. Lives on the thread whose GLib main loop serves it.
class SimApp {
public:
  explicit SimApp(SimOptions options);
  ~SimApp();
  SimApp(const SimApp&) = delete;
  SimApp& operator=(const SimApp&) = delete;
  std::variant<unsigned, std::string> listen();
  const std::string& baseUrl() const { return http_.baseUrl(); }
  // "https://127.0.0.1:4443"; empty without an update endpoint.
  const std::string& updateBaseUrl() const { return updateHttp_.baseUrl(); }
  // Back to the state right after start: accounts, tokens, keys, codes, scenarios, clock.
  void reset();

  server::HttpServer& http() { return http_; }
  identity::KeyRegistry& keys() { return keys_; }
  market::Market& market() { return market_; }
  stream::StreamHub& streams() { return streams_; }

private:
  void registerControl();
  void registerMarketControl();
  void registerGarbleControl();
  void wireMarket();
  bool hasPrivilege(const std::string& username, const std::string& privilege);
  // Premium research and education: the VIP customers, whose transaction value unlocks it.
  bool isPremium(const std::string& username);
  std::vector<std::string> heldCodes(const std::string& username);
  long long userNumber(const std::string& username);
  void runMarket(unsigned intervalMs);
  static gboolean onMarketTick(gpointer self);
  // Bench pace: trades and queue moves per second over all stocks, on top of the walk; 0 and 0 stop it.
  void setStreamRate(double tradesPerSecond, double booksPerSecond, std::string code = "");
  static gboolean onRateTick(gpointer self);
  void registerStreamRateControl();
  std::uint64_t marketSeed() const { return seed_ ^ 0x9e3779b97f4a7c15ULL; }

  SimOptions options_;
  std::uint64_t seed_;
  Clock clock_;
  Random random_;
  server::Control overrides_;
  server::Garbler garbler_;
  server::Router api_;
  server::Router control_;
  server::Router site_;
  server::StaticFiles files_;
  identity::TokenService tokens_;
  identity::KeyRegistry keys_;
  identity::IdentityArea identity_;
  market::Market market_;
  catalog::CatalogArea catalog_;
  tradebook::TradeBookArea tradeBook_;
  workspace::SettingsArea settings_;
  workspace::WorkspacesArea workspaces_;
  workspace::WatchlistArea watchlists_;
  workspace::ShortcutArea shortcuts_;
  server::HttpServer http_;
  // After the server, so that its connections close first.
  stream::StreamHub streams_;
  portfolio::PortfolioArea portfolio_;
  history::HistoryArea history_;
  automation::AutomationArea automation_;
  cash::CashArea cash_;
  chart::ChartArea chart_;
  marketdata::MarketDataArea marketData_;
  broker::BrokerArea broker_;
  corporate::CorporateArea corporate_;
  news::FeedArea feed_;
  research::ResearchArea research_;
  insights::InsightsArea insights_;
  market::DailyHistory financialsHistory_{seed_};  // the chart's days, reaching further back
  update::UpdateArea update_;
  server::Router updateApi_, updateControl_, updateSite_;
  server::StaticFiles noFiles_;
  server::HttpServer updateHttp_;
  // Fires the automated orders that became due, after the market call that made them due has returned.
  GSource* automationIdle_ = nullptr;
  static gboolean onAutomationDue(gpointer self);
  GSource* marketTimer_ = nullptr;
  unsigned marketIntervalMs_ = 0;
  struct StreamRate {
    GSource* source = nullptr;
    double trades = 0, books = 0;  // per second
    gint64 started = 0;            // monotonic microseconds
    std::uint64_t tradesDone = 0, booksDone = 0;
    std::size_t next = 0;          // the stock that trades next
    std::string code;              // only this stock when set
  } rate_;
};

}  // namespace sim
