#pragma once
// The application scheme as the back ends see it: one request in, one response out,
// possibly later (command answers are asynchronous).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vantrel::fw {

struct SchemeRequest {
  std::string method;  // "GET", "POST", "OPTIONS" ...
  std::string path;    // percent-encoded path, without query or fragment
  std::string query;   // without the leading "?"
  // Lower-case header names. "origin" is the calling document's origin when the
  // engine sends one.
  std::map<std::string, std::string> headers;
  std::vector<std::uint8_t> body;
  std::string webview_label;  // the web view that made the request, empty if unknown
  std::string page_uri;       // the URI of that web view's top document
};

struct SchemeResponse {
  int status = 200;
  std::string content_type = "application/octet-stream";
  std::map<std::string, std::string> headers;
  std::vector<std::uint8_t> body;
};

using SchemeResponder = std::function<void(SchemeResponse)>;
using SchemeHandler = std::function<void(SchemeRequest, SchemeResponder)>;

}  // namespace vantrel::fw
