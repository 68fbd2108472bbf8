/*
 * Keeps page listeners in registration order, under ids that count up from 1. Matching returns
 * copies, so a caller can go on calling pages while the list changes.
 */
#include "events.hpp"

#include <algorithm>

namespace vantrel::fw {

std::uint32_t EventRegistry::listen(Listener l) {
  l.id = next_++;
  listeners_.push_back(std::move(l));
  return listeners_.back().id;
}

bool EventRegistry::unlisten(const std::string& event, std::uint32_t id) {
  auto before = listeners_.size();
  std::erase_if(listeners_, [&](const Listener& l) { return l.id == id && (event.empty() || l.event == event); });
  return listeners_.size() != before;
}

void EventRegistry::drop_webview(const std::string& webview) {
  std::erase_if(listeners_, [&](const Listener& l) { return l.webview == webview; });
}

std::vector<Listener> EventRegistry::targets(const std::string& event, const std::optional<std::string>& source) const {
  std::vector<Listener> out;
  for (const auto& l : listeners_) {
    if (l.event != event) continue;
    // For source "main", listeners aimed at "main", at "Any" or at no label stay; one aimed at
    // "other" is skipped.
    if (source && !(l.target_kind == "Any" || l.target_label.empty() || l.target_label == *source)) continue;
    out.push_back(l);
  }
  return out;
}

}  // namespace vantrel::fw
