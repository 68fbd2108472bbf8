#pragma once
// A native window with its one web view, as the platform-neutral core drives it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <vantrel/context/app_context.hpp>

#include "webview.hpp"

namespace vantrel::fw {

struct PhysicalPosition {
  int x = 0, y = 0;
};
struct PhysicalSize {
  int width = 0, height = 0;
};
struct LogicalSize {
  double width = 0, height = 0;
};

struct Monitor {
  std::string name;
  double scale_factor = 1.0;
  PhysicalPosition position;
  PhysicalSize size;
};

// Where the web engine is about to take a window's page, as far as it can tell at that point.
enum class NavigationStep {
  AnyFrame,     // a load in the top frame or in a frame inside the page; the engine cannot tell which yet
  TopDocument,  // the answer that would become the window's top document
  Committed,    // the window's top document has become this address
  Unreachable,  // the top document could not be loaded from this address (no answer at all)
  NewWindow,    // the page asks for a new window (target "_blank", window.open)
};

// What the core needs to hear from a window; called on the main thread.
struct WindowEvents {
  std::function<void(PhysicalPosition)> moved;
  std::function<void()> destroyed;  // the window is gone; do not touch it afterwards
  // True lets the engine go on; false stops it there (for Unreachable: shows no error page of its own).
  // `user_gesture`: the engine saw the user's click or key behind it (known for AnyFrame and NewWindow).
  std::function<bool(NavigationStep, const std::string& uri, bool user_gesture)> navigation;
  // The page's web process ended on its own (crash, memory limit): the view is blank.
  std::function<void()> page_crashed;
  // The user or the system asks the window to close (not `destroy`). True keeps it open for now: the core
  // then destroys it itself.
  std::function<bool()> close_requested;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual WebView& webview() = 0;

  // Asks the window to close, as its close button does (it may be held, see close_requested).
  virtual void close() = 0;
  // Closes the window without asking.
  virtual void destroy() = 0;
  virtual void minimize() = 0;
  virtual bool unminimize() = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_resizable() const = 0;
  virtual bool focus() = 0;
  // Moves the window with the pointer, from the last button press in its web view.
  virtual bool start_dragging() = 0;
  virtual void set_min_size(std::optional<LogicalSize> size) = 0;
  virtual double scale_factor() const = 0;
  virtual PhysicalSize inner_size() const = 0;
  virtual PhysicalPosition outer_position() const = 0;
  virtual std::string title() const = 0;
  virtual std::optional<Monitor> current_monitor() const = 0;
  // The toolkit's window object (GtkWindow* on GTK), for dialog parents.
  virtual void* native_handle() = 0;
};

using WindowPtr = std::unique_ptr<Window>;

}  // namespace vantrel::fw
