#pragma once
// Which addresses a window may show. The top document is always one of our own pages
// (app://localhost); a frame inside it may show an http(s) page. An http(s) address the
// window refuses goes to the desktop's browser instead.

#include <string>
#include <string_view>

#include <vantrel/framework/window.hpp>

namespace vantrel::fw {

struct NavigationVerdict {
  bool allow = false;
  bool open_outside = false;   // hand the address to the desktop's browser
  bool back_to_route = false;  // the top document already changed: load the window's route again
};

NavigationVerdict judge_navigation(NavigationStep step, std::string_view uri, std::string_view own_origin);

// "app://localhost", "app://localhost/", "app://localhost/login?x#y"; not "app://localhost.evil/",
// "app://user@localhost/" or "app://localhost:8080/".
bool is_own_address(std::string_view uri, std::string_view own_origin);
// An http: or https: address with a host.
bool is_web_address(std::string_view uri);

}  // namespace vantrel::fw
