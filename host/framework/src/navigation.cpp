#include "navigation.hpp"

#include <cctype>

namespace vantrel::fw {

namespace {

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool istarts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}

// The authority after "<scheme>://", up to the path, query or fragment.
std::string_view authority_after(std::string_view uri, std::size_t scheme_end) {
  auto rest = uri.substr(scheme_end);
  auto end = rest.find_first_of("/?#");
  return end == std::string_view::npos ? rest : rest.substr(0, end);
}

// Frames start out on these before their page loads; the top document never shows them.
bool is_blank_frame(std::string_view uri) {
  return iequals(uri, "about:blank") || iequals(uri, "about:srcdoc");
}

}  // namespace

bool is_own_address(std::string_view uri, std::string_view own_origin) {
  if (!istarts_with(uri, own_origin)) return false;
  auto rest = uri.substr(own_origin.size());
  return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

bool is_web_address(std::string_view uri) {
  std::size_t scheme_end = 0;
  if (istarts_with(uri, "https://")) scheme_end = 8;
  else if (istarts_with(uri, "http://")) scheme_end = 7;
  else return false;
  return !authority_after(uri, scheme_end).empty();
}

NavigationVerdict judge_navigation(NavigationStep step, std::string_view uri, std::string_view own_origin) {
  NavigationVerdict v;
  const bool own = is_own_address(uri, own_origin);
  const bool web = is_web_address(uri);
  switch (step) {
    case NavigationStep::AnyFrame:
      // The engine cannot tell the top frame from a framed page here; a web page is let
      // through and stopped at TopDocument if it is the top one.
      v.allow = own || web || is_blank_frame(uri);
      break;
    case NavigationStep::TopDocument:
    case NavigationStep::Unreachable:  // the browser may reach it where the window could not
      v.allow = own;
      v.open_outside = web;
      break;
    case NavigationStep::Committed:
      v.allow = own;
      v.back_to_route = !own;
      break;
    case NavigationStep::NewWindow:
      // Our windows open only through the window command, never from inside a page.
      v.open_outside = web;
      break;
  }
  return v;
}

}  // namespace vantrel::fw
