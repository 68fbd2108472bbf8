#pragma once
#include <optional>
#include <string>
#include <vector>

#include "server/router.hpp"

namespace sim::server {

// Test scenarios that act on answers as a whole, before any area sees the request: forced answers for one
// endpoint, storms over every API answer, and slow answers.
class Control {
public:
  struct Forced {
    std::string method;  // empty: any method
    std::string path;    // under /api, e.g. "/identity/login"
    unsigned status = 500;
    std::optional<std::string> message;
    std::optional<Json> body;  // replaces the whole answer when given
    int remaining = 1;
  };
  // A call that is carried out as usual but whose answer never arrives whole.
  enum class Loss { Drop, Empty, Text };
  struct Lost {
    std::string method;  // empty: any method
    std::string path;
    Loss mode = Loss::Drop;
    int remaining = 1;
  };
  struct Storm {
    unsigned status = 503;
    int remaining = -1;     // calls left; -1 while only the time limits it
    double until = 0;       // clock time when it ends; 0 while only the count limits it
  };

  void force(Forced f);
  void storm(Storm s);
  void lose(Lost l);
  void stopStorm() { storm_.reset(); }
  // Delay in ms for one endpoint (method empty: any), or for every API answer when path is empty.
  // `holdRequest`: the request itself waits and is applied only then (else it is applied at once and
  // only its answer waits).
  void delay(std::string method, std::string path, unsigned ms, bool holdRequest = false);

  // Takes one forced answer for this call, if any is queued.
  std::optional<Response> takeForced(const std::string& method, const std::string& path);
  std::optional<Response> takeStorm(double now);
  // Spoils the answer of a call already carried out when a loss is queued for it.
  void spoilIfLost(const std::string& method, const std::string& path, Response& r);
  unsigned delayFor(const std::string& method, const std::string& path) const;
  // Whether the delay of this call holds the request before it is applied.
  bool holdsRequest(const std::string& method, const std::string& path) const;

  Json describe(double now) const;
  void reset();

  static std::string defaultMessage(unsigned status);

private:
  struct Delay {
    std::string method;
    std::string path;
    unsigned ms = 0;
    bool holdRequest = false;
  };
  std::vector<Forced> forced_;
  std::vector<Lost> lost_;
  std::optional<Storm> storm_;
  std::vector<Delay> delays_;
  unsigned globalDelay_ = 0;
  bool globalHold_ = false;
};

}  // namespace sim::server
