#pragma once
// Page listeners of host events ("plugin:event|listen"), by id.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::fw {

struct Listener {
  std::uint32_t id = 0;
  std::string event;
  std::string webview;       // where the handler lives
  std::uint32_t handler = 0; // the page's callback number
  std::string target_kind;   // "Any", "Window", "Webview", "WebviewWindow" ...
  std::string target_label;  // empty: any
};

class EventRegistry {
 public:
  std::uint32_t listen(Listener l);
  bool unlisten(const std::string& event, std::uint32_t id);
  void drop_webview(const std::string& webview);
  // Listeners of the event; with a source window, only those that target it (or any).
  std::vector<Listener> targets(const std::string& event, const std::optional<std::string>& source) const;

 private:
  std::vector<Listener> listeners_;
  std::uint32_t next_ = 1;
};

}  // namespace vantrel::fw
