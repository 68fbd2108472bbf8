#pragma once
// The web view inside a window. Its label is the window's label (one web view per window).

#include <string>

namespace vantrel::fw {

class WebView {
 public:
  virtual ~WebView() = default;
  virtual const std::string& label() const = 0;
  // Runs a script in the top document; fire and forget, in call order.
  virtual void evaluate(const std::string& script) = 0;
  virtual void set_zoom(double factor) = 0;
  virtual std::string uri() const = 0;
  virtual void load(const std::string& uri) = 0;
  // Shows `html` in place of the page at `uri`: the view's address stays `uri`, so a reload
  // from the shown page loads that page again.
  virtual void show_in_place(const std::string& html, const std::string& uri) = 0;
};

}  // namespace vantrel::fw
