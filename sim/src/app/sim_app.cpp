/*
 * Puts the simulated trading back end together and runs it on a GLib main context. The constructor
 * builds the areas around one clock, one market and one seed, then adds their routes to the main
 * server; a second server, started only on request, serves the update files. Market changes come
 * back as events, which become stream frames and also reach the portfolio and the automatic
 * orders. Control routes let a test step the market, force answers, move the clock or reset it
 * all. Timers and routes hold a plain pointer to the app, so it has to stay in place while they
 * exist.
 */
#include "app/sim_app.hpp"

#include <cstdlib>

#include "financials/statements.hpp"
#include "stream/frames.hpp"

namespace sim {
using server::fail;
using server::Guard;
using server::Json;
using server::ok;
using server::Request;

// The lambdas passed to the areas read http_, cash_ and other members when they are called, not
// when they are made. An area can therefore be handed one before the member behind it is built,
// but must not call it from its own constructor.
SimApp::SimApp(SimOptions options)
    : options_(std::move(options)),
      seed_(options_.seed.value_or(Random::systemSeed())),
      clock_(options_.startTime),
      random_(seed_),
      garbler_(seed_),
      files_(options_.staticDir),
      tokens_(clock_, random_),
      keys_(clock_, random_),
      identity_(identity::IdentityArea::Deps{clock_, random_, tokens_, keys_, options_.passphrase,
                                             [this] { return http_.baseUrl(); }}),
      market_(clock_, marketSeed()),
      catalog_(catalog::CatalogArea::Deps{clock_, market_, [this] { return http_.baseUrl(); }}),
      tradeBook_(tradebook::TradeBookArea::Deps{market_}),
      settings_([this] { return http_.baseUrl(); }),
      workspaces_(workspace::WorkspacesArea::Deps{clock_, [this] { return http_.baseUrl(); },
                                                  [this](const std::string& u) { return hasPrivilege(u, "research"); },
                                                  workspace::DataDir(options_.dataDir)}),
      watchlists_(workspace::WatchlistArea::Deps{market_, catalog_, [this](const std::string& u) { return heldCodes(u); },
                                                 [this](const std::string& u) { return userNumber(u); },
                                                 workspace::DataDir(options_.dataDir)}),
      shortcuts_(workspace::DataDir(options_.dataDir)),
      http_(server::HttpServer::Parts{
          api_, control_, site_, overrides_, &garbler_, files_,
          [this](const std::string& token, Guard guard) -> std::optional<server::Principal> {
            // Only the Trading guard asks for a trading token; any other guard that gets here is
            // checked against access tokens. A token that fails the check gives no principal.
            const auto kind = guard == Guard::Trading ? identity::TokenKind::Trading : identity::TokenKind::Access;
            auto info = tokens_.check(token, kind);
            if (!info) return std::nullopt;
            return server::Principal{info->username, info->sessionId};
          },
          [this] { return clock_.now(); }, options_.quiet}),
      streams_(keys_, [this] { return clock_.now(); }),
      portfolio_(portfolio::PortfolioArea::Deps{clock_, market_, identity_.accounts(), catalog_, streams_}),
      history_(history::HistoryArea::Deps{clock_, market_, portfolio_.ledger(), seed_,
                                          [this](const std::string& username) {
                                            // Turns the user's cash entries into the history's own
                                            // type at the moment of asking, so the history sees
                                            // later deposits and withdrawals without keeping a
                                            // copy.
                                            std::vector<history::ExternalMove> out;
                                            for (const auto& e : cash_.entriesOf(username)) out.push_back({e.at, e.amount, e.note});
                                            return out;
                                          }}),
      automation_(clock_, market_, portfolio_.ledger()),
      cash_(cash::CashArea::Deps{clock_, portfolio_, identity_.accounts(), workspace::DataDir(options_.dataDir)}),
      chart_(chart::ChartArea::Deps{clock_, market_, seed_}),
      marketData_(marketdata::MarketDataArea::Deps{clock_, market_, seed_}),
      broker_(broker::BrokerArea::Deps{clock_, market_, seed_, [this] { return http_.baseUrl(); }}),
      corporate_(corporate::CorporateArea::Deps{clock_}),
      feed_(news::FeedArea::Deps{clock_, [this] { return http_.baseUrl(); }}),
      research_(research::ResearchArea::Deps{clock_, [this] { return http_.baseUrl(); },
                                             [this](const std::string& u) { return isPremium(u); }}),
      insights_(insights::InsightsArea::Deps{clock_, market_, seed_, [this] { return http_.baseUrl(); }}),
      update_(update::UpdateArea::Deps{clock_, [this] { return updateHttp_.baseUrl(); }}),
      noFiles_(""),
      updateHttp_(server::HttpServer::Parts{
          updateApi_, updateControl_, updateSite_, overrides_, nullptr, noFiles_,
          [](const std::string&, Guard) -> std::optional<server::Principal> { return std::nullopt; },
          [this] { return clock_.now(); }, true}) {
  // All members exist by now, so the routes may hold references to them.
  identity_.registerRoutes(api_, control_, site_);
  catalog_.registerRoutes(api_, control_);
  tradeBook_.registerRoutes(api_);
  settings_.registerRoutes(api_, control_);
  workspaces_.registerRoutes(api_, control_);
  watchlists_.registerRoutes(api_, control_);
  shortcuts_.registerRoutes(api_);
  portfolio_.registerRoutes(api_, control_);
  history_.registerRoutes(api_);
  automation_.registerRoutes(api_, control_);
  cash_.registerRoutes(api_, control_);
  // Orders that fall due are not fired inside the market event that woke them but from an idle
  // source, once the main loop is free. While one source is waiting, further signals add nothing,
  // as a single fireDue serves them together.
  automation_.orders().onDue([this] {
    if (automationIdle_) return;
    automationIdle_ = g_idle_source_new();
    g_source_set_callback(automationIdle_, &SimApp::onAutomationDue, this, nullptr);
    g_source_attach(automationIdle_, g_main_context_get_thread_default());
  });
  chart_.registerRoutes(api_, control_, site_);
  marketData_.registerRoutes(api_);
  broker_.registerRoutes(api_);
  corporate_.registerRoutes(api_);
  feed_.registerRoutes(api_, control_);
  research_.registerRoutes(api_, control_);
  financials::registerRoutes(api_, clock_, financialsHistory_);
  insights_.registerRoutes(api_);
  // The control routes for updates sit on the main server, while the update files are served by
  // the second one.
  update_.registerControl(control_);
  update_.registerSite(updateSite_);
  streams_.attach(http_);
  // Each cap lies above the area's own limit for the file, by 64 KiB for thumbnails and 4096 bytes
  // for sounds. A file of exactly the allowed size thus still passes with some data around it in
  // the body. Other paths get no cap from here.
  http_.limitBodies([](const std::string& path) -> std::optional<server::HttpServer::BodyCap> {
    if (workspace::WorkspacesArea::isThumbnailUpload(path))
      return server::HttpServer::BodyCap{workspace::WorkspacesArea::kMaxThumbnailBytes + 64 * 1024,
                                         "The file is larger than 10 MB"};
    if (workspace::SettingsArea::isSoundUpload(path))
      return server::HttpServer::BodyCap{workspace::SettingsArea::kMaxSoundBytes + 4096, "The file is larger than 1 MB"};
    return std::nullopt;
  });
  streams_.registerControl(control_);
  streams_.setGarbler(&garbler_);
  registerControl();
  registerGarbleControl();
  registerMarketControl();
  registerStreamRateControl();
  wireMarket();
  if (options_.marketStatus) market_.pinStatus(static_cast<market::Status>(*options_.marketStatus));
  // With an interval of 0 no timer is made, and the market moves only when a control route or the
  // stream rate moves it.
  runMarket(options_.marketIntervalMs);
}

// The sources hold a plain pointer to this object. If one stayed attached, the main loop would
// call into a destroyed app. Passing zeros to the two setters only takes their timers down.
SimApp::~SimApp() {
  runMarket(0);
  setStreamRate(0, 0);
  if (automationIdle_) {
    g_source_destroy(automationIdle_);
    g_source_unref(automationIdle_);
  }
}

gboolean SimApp::onAutomationDue(gpointer self) {
  auto& app = *static_cast<SimApp*>(self);
  // Drops the app's own reference; the context keeps the source alive until this callback returns.
  g_source_unref(app.automationIdle_);
  // Cleared before firing, so that a signal raised while orders are being placed can queue a new
  // source. Cleared afterwards, it would make that signal look already served and then forget it.
  app.automationIdle_ = nullptr;
  app.automation_.orders().fireDue();
  return G_SOURCE_REMOVE;
}

// Sets the handlers through which every market change leaves market_, and the generator for bench
// frames.
void SimApp::wireMarket() {
  market::MarketEvents ev;
  ev.price = [this](const market::Quote& q) { streams_.publish("price", q.code, stream::priceFrame(q)); };
  ev.book = [this](const market::BookChange& c) {
    // The frame needs the quote as well as the change, so a code without a quote sends nothing.
    const auto* q = market_.quote(c.code);
    if (q) streams_.publish("order_book", c.code, stream::orderBookFrame(c, *q, market_.book(c.code)));
  };
  ev.trade = [this](const market::Trade& t) {
    // The order matters: the frame goes out first, then the portfolio takes the trade in, and the
    // automatic orders come last, so they work on a portfolio that already knows the trade.
    streams_.publish("trade", t.code, stream::tradeFrame(t));
    portfolio_.onMarketTrade(t);
    automation_.orders().marketTrade(t);
  };
  ev.status = [this](market::Status cur, market::Status prev) { streams_.publishStatus(stream::statusFrame(cur, prev)); };
  market_.setEvents(std::move(ev));

  // Bench traffic: price, trade and order-book frames in turn over the listed stocks, at their current prices.
  streams_.setFloodFrame([this](std::uint64_t i) {
    const auto& codes = market_.stockCodes();
    // Moves to the next stock after three frames: i = 0, 1 and 2 are price, trade and book of the
    // first stock, i = 3 is the price of the second. The list must not be empty, since its size is
    // the divisor.
    const std::string& code = codes[(i / 3) % codes.size()];
    const market::Quote& q = *market_.quote(code);
    switch (i % 3) {
      case 0: return stream::priceFrame(q);
      case 1: {
        // Exists only as a frame: the market, the portfolio and the orders do not see this trade.
        // For i = 10 the id is 1000000010, the side 'B' because bit 3 is set, and the lot 11.
        market::Trade t;
        t.id = static_cast<std::int64_t>(1000000000 + i);
        t.code = code;
        t.action = (i & 8) ? 'B' : 'S';
        t.time = "10:00:00";
        t.lot = static_cast<std::int64_t>(1 + i % 50);
        t.price = q.current;
        t.change = q.change();
        t.changeP = q.changePercent();
        return stream::tradeFrame(t);
      }
      default: {
        // Sends at most the best bid. Without a book, or without bids in it, the frame carries no
        // changed level, but is still sent.
        const market::Book* b = market_.book(code);
        market::BookChange c;
        c.code = code;
        c.summary = true;
        if (b && !b->bids.empty()) {
          c.bids = true;
          c.bidLevels.push_back(b->bids.front());
        }
        return stream::orderBookFrame(c, q, b);
      }
    }
  });
}

// Changes the pace by taking the old timer down and making a new one, so there is at most one.
// Destroying a source detaches it from its context; the unref gives back the app's own reference.
void SimApp::runMarket(unsigned intervalMs) {
  if (marketTimer_) {
    g_source_destroy(marketTimer_);
    g_source_unref(marketTimer_);
    marketTimer_ = nullptr;
  }
  // Stored before the early return, so that a paused market reports an interval of 0.
  marketIntervalMs_ = intervalMs;
  if (intervalMs == 0) return;
  marketTimer_ = g_timeout_source_new(intervalMs);
  g_source_set_callback(marketTimer_, &SimApp::onMarketTick, this, nullptr);
  // Attached to the calling thread's default context, so the ticks run on whichever loop serves
  // that one.
  g_source_attach(marketTimer_, g_main_context_get_thread_default());
}

gboolean SimApp::onMarketTick(gpointer self) {
  static_cast<SimApp*>(self)->market_.step();
  // Keeps the timer going; it ends only through runMarket.
  return G_SOURCE_CONTINUE;
}

// Replaces the extra trades and order-book moves made per second, on top of the normal market
// steps. Counts and start time begin anew with each call. If neither rate is above 0 it only stops
// the old timer.
void SimApp::setStreamRate(double tradesPerSecond, double booksPerSecond, std::string code) {
  if (rate_.source) {
    g_source_destroy(rate_.source);
    g_source_unref(rate_.source);
  }
  // Also clears the pointer to the source just released, which must not be used again.
  rate_ = StreamRate{};
  if (tradesPerSecond <= 0 && booksPerSecond <= 0) return;
  rate_.trades = tradesPerSecond;
  rate_.books = booksPerSecond;
  rate_.code = std::move(code);
  // Monotonic time, so neither a change of the system clock nor the simulated clock alters the
  // pace.
  rate_.started = g_get_monotonic_time();
  rate_.source = g_timeout_source_new(10);
  g_source_set_callback(rate_.source, &SimApp::onRateTick, this, nullptr);
  g_source_attach(rate_.source, g_main_context_get_thread_default());
}

// Works from the total owed since the start, not from a fixed number per tick. At 250 trades a
// second the target is 2 after 10 ms and 5 after 20 ms, so the second tick makes 3. Fractions are
// not lost, and a late tick catches up.
gboolean SimApp::onRateTick(gpointer self) {
  auto& app = *static_cast<SimApp*>(self);
  StreamRate& r = app.rate_;
  const double elapsed = static_cast<double>(g_get_monotonic_time() - r.started) / 1e6;
  const auto due = [elapsed](double perSecond) { return static_cast<std::uint64_t>(elapsed * perSecond); };
  // Must live as long as `codes`, which may refer to it. An empty code means all listed stocks, a
  // given one makes a list of one.
  const std::vector<std::string> one{r.code};
  const auto& codes = r.code.empty() ? app.market_.stockCodes() : one;
  // A closed market makes nothing, and does not owe the time it was closed.
  if (!app.market_.continuous() || codes.empty()) {
    // Counts the missed items as done without making them. After 30 seconds closed at 100 a second
    // the count has grown by 3000, and only what falls due after the opening is made. The counts
    // that /stream-rate reports include these.
    r.tradesDone = due(r.trades);
    r.booksDone = due(r.books);
    return G_SOURCE_CONTINUE;
  }
  // Makes items until the count reaches its target. Trades and order-book moves share this loop,
  // and `done` refers to the count of the kind at hand.
  auto run = [&](std::uint64_t& done, std::uint64_t target, bool trade) {
    while (done < target) {
      // Suspended stocks are passed over; one round over all codes at most per item.
      bool made = false;
      for (std::size_t tries = 0; tries < codes.size() && !made; ++tries) {
        // `next` is kept between ticks and shared by both kinds, so the stocks take turns. With
        // three codes and next = 4 the second code is used and next becomes 5.
        const std::string& code = codes[r.next++ % codes.size()];
        made = trade ? app.market_.tradeOnce(code) : app.market_.moveQueue(code);
      }
      if (!made) {
        // A full round made nothing, so the rest of this tick's items are dropped. Without this
        // the loop would not end while no stock can trade.
        done = target;
        break;
      }
      ++done;
    }
  };
  run(r.tradesDone, due(r.trades), true);
  run(r.booksDone, due(r.books), false);
  return G_SOURCE_CONTINUE;
}

// The GET and POST routes answer with the same description, so a caller sees the pace that is
// really in force after a change.
void SimApp::registerStreamRateControl() {
  auto describe = [this] {
    return Json{{"tradesPerSecond", rate_.trades},
                {"booksPerSecond", rate_.books},
                {"trades", rate_.tradesDone},
                {"books", rate_.booksDone},
                {"code", rate_.code},
                {"running", rate_.source != nullptr}};
  };
  control_.get("/stream-rate", Guard::None, [describe](Request&) { return ok(describe()); });
  control_.post("/stream-rate", Guard::None, [this, describe](Request& req) {
    if (!req.json.is_object()) return fail(400, "a JSON object is required");
    // A rate that is left out counts as 0, so an empty object stops the stream.
    double rates[2] = {0, 0};
    const char* names[2] = {"tradesPerSecond", "booksPerSecond"};
    for (int i = 0; i < 2; ++i) {
      if (!req.json.contains(names[i])) continue;
      const Json& v = req.json[names[i]];
      if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 100000)
        return fail(400, std::string(names[i]) + " must be a number from 0 to 100000");
      rates[i] = v.get<double>();
    }
    std::string code;
    if (req.json.contains("code")) {
      if (!req.json["code"].is_string()) return fail(400, "code must be a stock code");
      code = catalog::normalizeCode(req.json["code"].get<std::string>());
      // A code that is empty after normalizing means all stocks, so only a non-empty one has to be
      // listed.
      if (!code.empty() && !market_.listing(code)) return fail(400, "code must be a listed stock");
    }
    // Reached only once all fields have passed, so a refused request leaves the running pace
    // alone.
    setStreamRate(rates[0], rates[1], code);
    return ok(describe(), rate_.source ? "Stream rate set" : "Back to the normal pace");
  });
}

void SimApp::registerMarketControl() {
  auto describe = [this] {
    return Json{{"status", static_cast<int>(market_.status())},
                {"prev", static_cast<int>(market_.prevStatus())},
                {"pinned", market_.pinned()},
                {"trades", market_.tradeCount()},
                {"intervalMs", marketIntervalMs_}};
  };
  control_.get("/market/state", Guard::None, [describe](Request&) { return ok(describe()); });
  control_.post("/market/status", Guard::None, [this, describe](Request& req) {
    if (!req.json.is_object()) return fail(400, "a JSON object is required");
    // Wins over `current`: when it is true, the market goes back to its schedule and a status in
    // the same request is not read.
    if (req.json.value("schedule", false)) {
      market_.followSchedule();
      return ok(describe(), "Following the trading-day schedule");
    }
    if (!req.json.contains("current") || !req.json["current"].is_number_integer()) return fail(400, "current is required");
    const int current = req.json["current"].get<int>();
    // Checked before the cast, since any integer could be cast to the enum without complaint.
    if (current < 0 || current > 7) return fail(400, "current must be 0 to 7");
    market_.pinStatus(static_cast<market::Status>(current));
    return ok(describe(), "Status set");
  });
  control_.post("/market/step", Guard::None, [this, describe](Request& req) {
    // A request without a JSON object makes one step.
    const int count = req.json.is_object() ? req.json.value("count", 1) : 1;
    if (count < 1 || count > 10000) return fail(400, "count must be 1 to 10000");
    for (int i = 0; i < count; ++i) market_.step();
    // The steps themselves only queue an idle source. Firing here places the triggered orders
    // before the answer goes out; the idle source then handles whatever is due when it runs.
    automation_.orders().fireDue();
    return ok(describe(), "Stepped");
  });
  control_.post("/market/price", Guard::None, [this](Request& req) {
    if (!req.json.is_object()) return fail(400, "a JSON object is required");
    std::string code = req.text("code").value_or("");
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (auto& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!req.json.contains("price") || !req.json["price"].is_number_integer()) return fail(400, "price is required");
    const Json lot = req.json.value("lot", Json(1));
    if (!lot.is_number_integer()) return fail(400, "lot must be a whole number");
    // The market gives back an error text or nothing. The status hangs on the exact words:
    // "Company not found" becomes 404 and any other text 400, so the two places must change
    // together.
    if (auto err = market_.tradeAt(code, req.json["price"].get<std::int64_t>(), lot.get<std::int64_t>()))
      return fail(*err == "Company not found" ? 404u : 400u, *err);
    // What the move triggered is placed before the answer, so a test sees it at once.
    automation_.orders().fireDue();
    // The quote can be dereferenced because tradeAt has just accepted this code.
    return ok(catalog_.price(*market_.quote(code)), "Traded");
  });
  control_.post("/market/level", Guard::None, [this](Request& req) {
    if (!req.json.is_object()) return fail(400, "a JSON object is required");
    std::string code = req.text("code").value_or("");
    for (auto& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string side = req.text("side").value_or("");
    if (side != "bid" && side != "offer") return fail(400, "side must be bid or offer");
    // Stops at the first missing or fractional field, so the message names that one.
    for (const char* f : {"price", "lot", "freq"})
      if (!req.json.contains(f) || !req.json[f].is_number_integer()) return fail(400, std::string(f) + " is required");
    if (auto err = market_.setCrowdLevel(code, side == "bid", req.json["price"].get<std::int64_t>(),
                                         req.json["lot"].get<std::int64_t>(), req.json["freq"].get<std::int64_t>()))
      return fail(*err == "Company not found" ? 404u : 400u, *err);
    return ok(nullptr, "Level set");
  });
  control_.post("/market/run", Guard::None, [this, describe](Request& req) {
    // Asks for an unsigned number, so -5 and 2.5 are refused before the conversion.
    if (!req.json.is_object() || !req.json.contains("intervalMs") || !req.json["intervalMs"].is_number_unsigned())
      return fail(400, "intervalMs is required (0 pauses)");
    const unsigned ms = req.json["intervalMs"].get<unsigned>();
    // 0 pauses the market, and 1 to 9 are refused as too short an interval.
    if (ms != 0 && (ms < 10 || ms > 60000)) return fail(400, "intervalMs must be 0 or 10 to 60000");
    runMarket(ms);
    return ok(describe(), ms ? "Running" : "Paused");
  });
}

// An unknown user has no privileges. The name must match exactly, including case.
bool SimApp::hasPrivilege(const std::string& username, const std::string& privilege) {
  const identity::Account* a = identity_.accounts().find(username);
  if (!a) return false;
  for (const auto& p : a->profile.privilege)
    if (p == privilege) return true;
  return false;
}

bool SimApp::isPremium(const std::string& username) {
  const identity::Account* a = identity_.accounts().find(username);
  return a && a->profile.role == identity::kUserFastTradeVip;
}

// Lists the codes with a total above 0 and passes over positions that are down to nothing. A user
// without a portfolio account gets an empty list.
std::vector<std::string> SimApp::heldCodes(const std::string& username) {
  std::vector<std::string> codes;
  if (const portfolio::Account* a = portfolio_.ledger().account(username))
    for (const auto& [code, h] : a->positions)
      if (h.total > 0) codes.push_back(code);
  return codes;
}

// Reads the account number in base 10, so leading zeros do no harm: "00123" gives 123. An unknown
// user gives 0, and so does text that does not begin with a number.
long long SimApp::userNumber(const std::string& username) {
  const identity::Account* a = identity_.accounts().find(username);
  return a ? std::strtoll(a->profile.accountNumber.c_str(), nullptr, 10) : 0;
}

// Starts the main server and, if an update port is set, the update server. The result is the main
// server's number or an error text. When the update part fails, the text comes back although the
// main server is already listening.
std::variant<unsigned, std::string> SimApp::listen() {
  auto main = http_.listen(options_.host, options_.port);
  // An error from the main server and a run without an update port both end here, with the main
  // result as it is.
  if (std::holds_alternative<std::string>(main) || !options_.updatePort) return main;
  auto signer = update::MinisignSigner::fromFile(options_.updateKeyFile);
  if (auto* err = std::get_if<std::string>(&signer)) return "update endpoint: " + *err;
  GError* err = nullptr;
  GTlsCertificate* cert = g_tls_certificate_new_from_files(options_.tlsCertFile.c_str(), options_.tlsKeyFile.c_str(), &err);
  if (!cert) {
    // The GError belongs to this function, so its message is copied into the text before it is
    // freed.
    std::string text = "update endpoint: cannot read the TLS certificate " + options_.tlsCertFile + " with its key " +
                       options_.tlsKeyFile + ": " + (err ? err->message : "?");
    g_clear_error(&err);
    return text;
  }
  updateHttp_.useTls(cert);
  // Gives up this function's reference, so the server has to hold its own to go on using the
  // certificate.
  g_object_unref(cert);
  auto listening = updateHttp_.listen(options_.host, *options_.updatePort);
  if (auto* e = std::get_if<std::string>(&listening)) return "update endpoint on port " + std::to_string(*options_.updatePort) + ": " + *e;
  // Handed over only when the server is listening. The signer was checked for an error above, so
  // std::get cannot throw here.
  update_.setSigner(std::get<update::MinisignSigner>(std::move(signer)));
  return main;
}

// Returns to the start state without rebuilding the app, so routes and listening servers stay. The
// seed is the one picked at construction, even if it came from the system, so the random numbers
// repeat. The pace set by /market/run is not touched.
void SimApp::reset() {
  // Random numbers and clock come first, so that an area which uses them while resetting finds
  // them at their start.
  random_.reseed(seed_);
  clock_.reset();
  overrides_.reset();
  garbler_.reset(seed_);
  tokens_.reset();
  keys_.reset();
  identity_.reset();
  settings_.reset();
  workspaces_.reset();
  watchlists_.reset();
  shortcuts_.reset();
  streams_.reset();
  // Ends the extra traffic before the market is rebuilt under it.
  setStreamRate(0, 0);
  market_.reset(marketSeed());
  portfolio_.reset();
  cash_.reset();
  history_.reset();
  automation_.reset();
  chart_.reset();
  broker_.reset();
  insights_.reset();
  update_.reset();
  // Done again as in the constructor, so the status asked for at start also holds after a reset.
  if (options_.marketStatus) market_.pinStatus(static_cast<market::Status>(*options_.marketStatus));
}

// Reads the whole request into local values and calls set() once at the end, so a refused request
// changes nothing. Each POST replaces both parts: one that names only `frames` stops garbled
// answers, and {} stops both.
void SimApp::registerGarbleControl() {
  control_.get("/garble", Guard::None, [this](Request&) { return ok(garbler_.describe()); });
  control_.post("/garble", Guard::None, [this](Request& req) -> server::Response {
    if (!req.json.is_object()) return fail(400, "a JSON object is required ({} stops garbling)");
    // Collects a list of non-empty texts and fails on anything else. An empty list passes, which
    // is why `paths` is tested for emptiness separately, while `types` may be empty.
    auto texts = [](const Json& j, std::vector<std::string>& out) {
      if (!j.is_array()) return false;
      for (const auto& t : j) {
        if (!t.is_string() || t.get<std::string>().empty()) return false;
        out.push_back(t.get<std::string>());
      }
      return true;
    };
    // A missing rate keeps the default already in `out`. Otherwise it must lie above 0 and be at
    // most 1.
    auto rate = [](const Json& j, double& out) {
      if (!j.contains("rate")) return true;
      if (!j["rate"].is_number()) return false;
      out = j["rate"].get<double>();
      return out > 0 && out <= 1;
    };
    std::uint64_t seed = seed_;
    if (req.json.contains("seed")) {
      if (!req.json["seed"].is_number_unsigned()) return fail(400, "seed must be a whole number");
      seed = req.json["seed"].get<std::uint64_t>();
    }
    std::optional<server::Garbler::Answers> answers;
    if (req.json.contains("answers")) {
      const Json& a = req.json["answers"];
      server::Garbler::Answers g;
      if (!a.is_object() || !a.contains("paths") || !texts(a["paths"], g.paths) || g.paths.empty())
        return fail(400, "answers.paths is required: API paths without /api, \"*\" matching any characters");
      if (a.contains("method")) {
        if (!a["method"].is_string()) return fail(400, "answers.method must be text");
        g.method = a["method"].get<std::string>();
        for (auto& c : g.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
      if (a.contains("mode")) {
        // A mode that is not text is treated like an unknown name, so both end in the same
        // message.
        const auto m = a["mode"].is_string() ? server::Garbler::answerMode(a["mode"].get<std::string>()) : std::nullopt;
        if (!m) return fail(400, "answers.mode must be \"data\", \"envelope\" or \"repeat\"");
        g.mode = *m;
      }
      if (!rate(a, g.rate)) return fail(400, "answers.rate must be above 0 and at most 1");
      answers = std::move(g);
    }
    std::optional<server::Garbler::Frames> frames;
    if (req.json.contains("frames")) {
      const Json& f = req.json["frames"];
      server::Garbler::Frames g;
      if (!f.is_object()) return fail(400, "frames must be an object");
      if (f.contains("types") && !texts(f["types"], g.types)) return fail(400, "frames.types must be a list of frame types");
      if (f.contains("endpoint")) {
        // A value that is not text becomes "?", which the next test refuses, so one message covers
        // both mistakes.
        g.endpoint = f["endpoint"].is_string() ? f["endpoint"].get<std::string>() : "?";
        if (g.endpoint != "market" && g.endpoint != "trade") return fail(400, "frames.endpoint must be \"market\" or \"trade\"");
      }
      if (f.contains("mode")) {
        const auto m = f["mode"].is_string() ? server::Garbler::frameMode(f["mode"].get<std::string>()) : std::nullopt;
        if (!m) return fail(400, "frames.mode must be \"fields\", \"shape\" or \"repeat\"");
        g.mode = *m;
      }
      if (!rate(f, g.rate)) return fail(400, "frames.rate must be above 0 and at most 1");
      frames = std::move(g);
    }
    const bool on = answers || frames;
    garbler_.set(seed, std::move(answers), std::move(frames));
    return ok(garbler_.describe(), on ? "Garbling" : "Garbling stopped");
  });
}

// Registers the controls for faults, delays and the clock. The fault and delay routes check the
// request first and answer with the overrides then in force.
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
    // The test for an empty path must come before its first character is read.
    if (!path || path->empty() || (*path)[0] != '/') return fail(400, "path (under /api, starting with /) is required");
    if (!req.json.contains("status") || !req.json["status"].is_number_unsigned()) return fail(400, "status is required");
    server::Control::Forced f;
    f.path = *path;
    // A missing method stays empty. A given one is put in upper case, so "post" and "POST" mean
    // the same.
    f.method = req.text("method").value_or("");
    for (auto& c : f.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    f.status = req.json["status"].get<unsigned>();
    if (f.status < 100 || f.status > 599) return fail(400, "status must be 100 to 599");
    if (auto m = req.text("message")) f.message = *m;
    if (req.json.contains("body")) f.body = req.json["body"];
    // Without a count the forced answer is meant for one request.
    f.remaining = req.json.value("count", 1);
    if (f.remaining < 1) return fail(400, "count must be at least 1");
    overrides_.force(std::move(f));
    return ok(overrides_.describe(clock_.now()), "Forced");
  });
  control_.post("/lose", Guard::None, [this](Request& req) {
    const auto path = req.text("path");
    if (!path || path->empty() || (*path)[0] != '/') return fail(400, "path (under /api, starting with /) is required");
    server::Control::Lost l;
    l.path = *path;
    l.method = req.text("method").value_or("");
    for (auto& c : l.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Without a mode the answer is dropped altogether.
    const std::string mode = req.text("mode").value_or("drop");
    if (mode == "drop") l.mode = server::Control::Loss::Drop;
    else if (mode == "empty") l.mode = server::Control::Loss::Empty;
    else if (mode == "text") l.mode = server::Control::Loss::Text;
    else return fail(400, "mode must be \"drop\", \"empty\" or \"text\"");
    l.remaining = req.json.value("count", 1);
    if (l.remaining < 1) return fail(400, "count must be at least 1");
    overrides_.lose(std::move(l));
    return ok(overrides_.describe(clock_.now()), "Answers will be lost");
  });
  control_.post("/storm", Guard::None, [this](Request& req) {
    if (!req.json.is_object()) return fail(400, "a JSON object is required");
    const unsigned status = req.json.value("status", 0u);
    // A missing status also reads as 0, so an empty object stops the storm.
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
    // -1 stands for no limit by count, and an end time of 0 for no limit by time. With only
    // seconds = 30 at clock time 100, `remaining` is -1 and `until` is 130. If both are given,
    // both limits are set.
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
    const std::string hold = req.text("hold").value_or("answer");
    if (hold != "answer" && hold != "request") return fail(400, "hold is \"answer\" or \"request\"");
    // A missing method or path is passed on as empty text. The last argument is true when the
    // request is held back instead of the answer.
    overrides_.delay(method, req.text("path").value_or(""), ms, hold == "request");
    return ok(overrides_.describe(clock_.now()), "Delay set");
  });
  // Lets a test give a browser page the same "today" as sim.
  control_.get("/clock", Guard::None, [this](Request&) {
    // Milliseconds since the epoch by the simulated wall clock, the unit a page's Date takes.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.wallNow().time_since_epoch());
    return ok(Json{{"millis", ms.count()}});
  });
  control_.post("/clock", Guard::None, [this](Request& req) {
    const double seconds = req.json.is_object() ? req.json.value("advance", 0.0) : 0.0;
    // The clock can only be moved forward here; /reset is what takes it back.
    if (seconds <= 0) return fail(400, "advance (seconds, > 0) is required");
    clock_.advance(seconds);
    return ok(nullptr, "Clock advanced");
  });
}

}  // namespace sim
