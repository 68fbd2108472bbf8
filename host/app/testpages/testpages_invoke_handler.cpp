// The test-page build's application commands, in front of the product's: the end-to-end
// tests talk to their page through the process's standard streams.
//   "e2e_next"   answers the next line the test writes to standard input (a JSON value). One
//                page reads at a time: a newer call replaces an older one, and a page that
//                reports itself ready drops its web view's older call, whose document has gone
//                (a reload or crash never answers that request); a line is kept until read;
//   "e2e_report" writes "E2E " + its arguments as one JSON line to standard output.

#include <gio/gio.h>
#include <gio/gunixinputstream.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "../src/host.hpp"

namespace vantrel::app {

namespace {

struct Reader {
  std::shared_ptr<fw::Reply> reply;
  std::string webview;
};

struct StdinLines {
  GDataInputStream* in = nullptr;
  bool reading = false;
  std::optional<Reader> waiting;
  std::deque<fw::Json> unread;  // lines that came while nobody waited
  std::optional<std::string> ended;  // why no more lines come
};

StdinLines& lines() {
  static StdinLines s;
  if (!s.in) {
    GInputStream* raw = g_unix_input_stream_new(0, FALSE);
    s.in = g_data_input_stream_new(raw);
    g_object_unref(raw);
  }
  return s;
}

void read_next();

// Hands the oldest unread line (or the end of input) to the waiting page, if any.
void deliver() {
  auto& s = lines();
  if (!s.waiting) return;
  if (!s.unread.empty()) {
    auto reply = std::move(s.waiting->reply);
    s.waiting.reset();
    auto value = std::move(s.unread.front());
    s.unread.pop_front();
    if (value.is_discarded()) reply->reject("the test sent a line that is not JSON");
    else reply->resolve(std::move(value));
    return;
  }
  if (s.ended) {
    auto reply = std::move(s.waiting->reply);
    s.waiting.reset();
    reply->reject(*s.ended);
    return;
  }
  read_next();
}

void on_line(GObject* source, GAsyncResult* res, gpointer) {
  auto& s = lines();
  s.reading = false;
  gsize len = 0;
  GError* err = nullptr;
  char* line = g_data_input_stream_read_line_finish_utf8(G_DATA_INPUT_STREAM(source), res, &len, &err);
  if (!line) {
    s.ended = err ? err->message : "end of input";
    if (err) g_error_free(err);
  } else {
    s.unread.push_back(fw::Json::parse(line, nullptr, false));
    g_free(line);
  }
  deliver();
}

void read_next() {
  auto& s = lines();
  if (s.reading || s.ended) return;
  s.reading = true;
  g_data_input_stream_read_line_async(s.in, G_PRIORITY_DEFAULT, nullptr, on_line, nullptr);
}

}  // namespace

bool invoke_handler(fw::Invocation& inv) {
  if (inv.command == "e2e_next") {
    auto& s = lines();
    if (s.waiting) s.waiting->reply->reject("another read took its place");
    s.waiting = Reader{inv.reply, inv.webview_label};
    deliver();
    return true;
  }
  if (inv.command == "e2e_report") {
    auto& s = lines();
    if (inv.args.value("ready", false) && s.waiting && s.waiting->webview == inv.webview_label) s.waiting.reset();
    std::string line = "E2E " + inv.args.dump(-1, ' ', true, fw::Json::error_handler_t::replace) + "\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
    inv.reply->resolve(nullptr);
    return true;
  }
  return answer_app_command(inv);
}

}  // namespace vantrel::app
