// The test-page build's application commands, in front of the product's: the end-to-end
// tests talk to their page through the process's standard streams.
//   "e2e_next"   answers the next line the test writes to standard input (a JSON value); one
//                page reads at a time, so a newer call replaces one whose page has gone (a
//                reload or crash never answers the old one's request);
//   "e2e_report" writes "E2E " + its arguments as one JSON line to standard output.

#include <gio/gio.h>
#include <gio/gunixinputstream.h>

#include <cstdio>
#include <memory>

#include "../src/host.hpp"

namespace vantrel::app {

namespace {

struct StdinLines {
  GDataInputStream* in = nullptr;
  bool reading = false;
  std::shared_ptr<fw::Reply> waiting;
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

void on_line(GObject* source, GAsyncResult* res, gpointer) {
  auto& s = lines();
  s.reading = false;
  gsize len = 0;
  GError* err = nullptr;
  char* line = g_data_input_stream_read_line_finish_utf8(G_DATA_INPUT_STREAM(source), res, &len, &err);
  if (!s.waiting) {
    g_free(line);
    if (err) g_error_free(err);
    return;
  }
  auto reply = std::move(s.waiting);
  s.waiting = nullptr;
  if (!line) {
    reply->reject(err ? err->message : "end of input");
    if (err) g_error_free(err);
  } else {
    auto value = fw::Json::parse(line, nullptr, false);
    g_free(line);
    if (value.is_discarded()) reply->reject("the test sent a line that is not JSON");
    else reply->resolve(std::move(value));
  }
}

void read_next() {
  auto& s = lines();
  if (s.reading) return;
  s.reading = true;
  g_data_input_stream_read_line_async(s.in, G_PRIORITY_DEFAULT, nullptr, on_line, nullptr);
}

}  // namespace

bool invoke_handler(fw::Invocation& inv) {
  if (inv.command == "e2e_next") {
    auto& s = lines();
    if (s.waiting) s.waiting->reject("another read took its place");
    s.waiting = inv.reply;
    read_next();
    return true;
  }
  if (inv.command == "e2e_report") {
    std::string line = "E2E " + inv.args.dump(-1, ' ', true, fw::Json::error_handler_t::replace) + "\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
    inv.reply->resolve(nullptr);
    return true;
  }
  return answer_app_command(inv);
}

}  // namespace vantrel::app
