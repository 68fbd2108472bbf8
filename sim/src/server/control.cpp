/*
 * Keeps lists of forced answers, spoiled answers and delays, plus one storm that applies whatever
 * the path, and hands them out as requests ask. Forced and lost entries match on the exact path,
 * with an empty method matching any method; the earliest match is used and erased once its count
 * runs out. takeForced and takeStorm build a new answer, while spoilIfLost alters one that already
 * exists. Delays have no count and stay until replaced, removed or reset.
 */
#include "server/control.hpp"

#include <algorithm>

namespace sim::server {

std::string Control::defaultMessage(unsigned status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return status < 400 ? "Success" : "Error";
  }
}

// A count of zero must be dropped here: takeForced lowers it only after use, so such an entry
// would still fire once.
void Control::force(Forced f) {
  if (f.remaining <= 0) return;
  forced_.push_back(std::move(f));
}

void Control::storm(Storm s) { storm_ = s; }

void Control::lose(Lost l) {
  if (l.remaining <= 0) return;
  lost_.push_back(std::move(l));
}

void Control::spoilIfLost(const std::string& method, const std::string& path, Response& r) {
  auto it = std::find_if(lost_.begin(), lost_.end(), [&](const Lost& l) {
    return l.path == path && (l.method.empty() || l.method == method);
  });
  if (it == lost_.end()) return;
  switch (it->mode) {
    case Loss::Drop: r.cutOff = true; break;
    case Loss::Empty:
      r.status = 200;
      r.raw = std::string();
      break;
    case Loss::Text:
      r.status = 200;
      r.raw = std::string("OK");
      r.contentType = "text/plain";
      break;
  }
  if (--it->remaining <= 0) lost_.erase(it);
}

// An empty path sets the global delay and ignores the method; 0 ms also clears the global hold.
void Control::delay(std::string method, std::string path, unsigned ms, bool holdRequest) {
  if (path.empty()) {
    globalDelay_ = ms;
    globalHold_ = ms > 0 && holdRequest;
    return;
  }
  // Runs before the moves below, which would empty the strings it compares. Removing the old entry
  // first also makes 0 ms a way to delete a delay.
  std::erase_if(delays_, [&](const Delay& d) { return d.method == method && d.path == path; });
  if (ms > 0) delays_.push_back(Delay{std::move(method), std::move(path), ms, holdRequest});
}

std::optional<Response> Control::takeForced(const std::string& method, const std::string& path) {
  auto it = std::find_if(forced_.begin(), forced_.end(), [&](const Forced& f) {
    return f.path == path && (f.method.empty() || f.method == method);
  });
  if (it == forced_.end()) return std::nullopt;
  Response r;
  r.status = it->status;
  if (it->body) {
    r.json = *it->body;
  } else {
    r.json = Json{{"data", nullptr}, {"message", it->message.value_or(defaultMessage(it->status))}};
  }
  // A separate message overrides the one in a given body, but only an object has a place for it.
  if (it->body && it->message && r.json.is_object()) r.json["message"] = *it->message;
  if (--it->remaining <= 0) forced_.erase(it);
  return r;
}

// An until or remaining of 0 means no limit of that kind. With remaining 2, two calls fail and the
// second clears the storm.
std::optional<Response> Control::takeStorm(double now) {
  if (!storm_) return std::nullopt;
  if (storm_->until > 0 && now >= storm_->until) {
    storm_.reset();
    return std::nullopt;
  }
  // Copied first because the reset below destroys the storm.
  const unsigned status = storm_->status;
  if (storm_->remaining > 0 && --storm_->remaining == 0) storm_.reset();
  return fail(status, defaultMessage(status));
}

// The first match wins and replaces the global delay: "" at 100 ms added before "GET" at 500 ms
// gives GET 100.
unsigned Control::delayFor(const std::string& method, const std::string& path) const {
  for (const auto& d : delays_)
    if (d.path == path && (d.method.empty() || d.method == method)) return d.ms;
  return globalDelay_;
}

// Must search as delayFor does, so that both answers come from the same entry.
bool Control::holdsRequest(const std::string& method, const std::string& path) const {
  for (const auto& d : delays_)
    if (d.path == path && (d.method.empty() || d.method == method)) return d.holdRequest;
  return globalHold_;
}

Json Control::describe(double now) const {
  Json forced = Json::array();
  for (const auto& f : forced_)
    forced.push_back({{"method", f.method}, {"path", f.path}, {"status", f.status}, {"remaining", f.remaining}});
  Json lost = Json::array();
  // Indexed by the numeric value of Loss, so the order must follow that enum.
  static const char* const kLossNames[] = {"drop", "empty", "text"};
  for (const auto& l : lost_)
    lost.push_back({{"method", l.method}, {"path", l.path}, {"mode", kLossNames[static_cast<int>(l.mode)]},
                    {"remaining", l.remaining}});
  Json delays = Json::array();
  for (const auto& d : delays_) delays.push_back({{"method", d.method}, {"path", d.path}, {"ms", d.ms}, {"hold", d.holdRequest ? "request" : "answer"}});
  Json storm = nullptr;
  // An expired storm is only hidden, since this const method can't clear it.
  if (storm_ && !(storm_->until > 0 && now >= storm_->until)) {
    storm = {{"status", storm_->status}, {"remaining", storm_->remaining}};
    if (storm_->until > 0) storm["secondsLeft"] = storm_->until - now;
  }
  return {{"forced", forced},
          {"lost", lost},
          {"storm", storm},
          {"delays", delays},
          {"globalDelayMs", globalDelay_},
          {"globalHold", globalHold_ ? "request" : "answer"}};
}

void Control::reset() {
  forced_.clear();
  lost_.clear();
  storm_.reset();
  delays_.clear();
  globalDelay_ = 0;
  globalHold_ = false;
}

}  // namespace sim::server
