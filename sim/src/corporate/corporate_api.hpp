#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "core/clock.hpp"
#include "server/router.hpp"

namespace sim::corporate {

// Announced corporate actions of the stocks flagged as having them, with the agenda those actions put on
// the calendar. Dates are laid out around the simulated today, so there is always something past and
// something still to come.
class CorporateArea {
public:
  struct Deps {
    Clock& clock;
  };
  explicit CorporateArea(Deps deps) : deps_(deps) {}
  void registerRoutes(server::Router& api);

private:
  server::Response list(server::Request& req);
  server::Response agenda(server::Request& req);
  server::Response agendaMap(server::Request& req);
  std::chrono::sys_days today() const;

  Deps deps_;
};

// Every action as the back end answers it, for `today`; `code` and `type` (a kind's wire value) filter
// when not empty.
server::Json corporateActions(std::chrono::sys_days today, const std::string& code = "", const std::string& type = "");
// The agenda of one day: one group per kind with something on that day.
server::Json agendaOf(std::chrono::sys_days today, std::chrono::sys_days day);
// The days of `anchor`'s month that hold agenda items, as "YYYY-MM-DD", in order.
server::Json agendaDaysOfMonth(std::chrono::sys_days today, std::chrono::sys_days anchor);
// "YYYY-MM-DD" of a real calendar day, else nothing.
std::optional<std::chrono::sys_days> parseIsoDay(const std::string& text);

}  // namespace sim::corporate
