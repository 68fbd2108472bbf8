#pragma once
// What a window does when its web process dies under it: reload its page, unless the page
// died less than a minute before too, then show the error page (whose button reloads it).

#include <chrono>
#include <functional>
#include <optional>

namespace vantrel::fw {

class CrashRecovery {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::seconds kRepeatWindow{60};

  enum class Action { Reload, ShowErrorPage };

  explicit CrashRecovery(Clock clock) : clock_(std::move(clock)) {}

  Action crashed() {
    const auto now = clock_();
    const bool again = last_ && now - *last_ < kRepeatWindow;
    last_ = now;
    return again ? Action::ShowErrorPage : Action::Reload;
  }

 private:
  Clock clock_;
  std::optional<std::chrono::steady_clock::time_point> last_;
};

}  // namespace vantrel::fw
