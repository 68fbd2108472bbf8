// The HTTP plug-in against real servers on loopback, on one GLib main loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <glib/gstdio.h>

#include <vantrel/plugins/common/tls_trust.hpp>
#include <vantrel/plugins/http.hpp>
#include <vantrel/plugins/testing/loopback_server.hpp>
#include <vantrel/plugins/testing/test_app.hpp>

namespace {

using namespace vantrel;
namespace ts = vantrel::test_support;
using ts::LoopbackServer;
using ts::TestReply;
using fw::Bytes;
using fw::Json;

const std::string kRepo = VANTREL_SOURCE_DIR;

// With an empty list the result allows nothing, which the refusal test uses as one of its cases.
Json scope_of(std::initializer_list<std::string> patterns) {
  Json allow = Json::array();
  for (const auto& p : patterns) allow.push_back({{"url", p}});
  return {{"allow", allow}, {"deny", Json::array()}};
}

// Builds from iterators, so the marker byte at the end stays in the string even when it is zero.
std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Plug-in and loopback server share one thread and one main loop, so neither makes progress unless
// a test turns that loop. call() does so until the answer is there, while start() returns at once
// with a reply that may still be pending. get() and read_all() chain the commands of a whole
// request: fetch gives a request id, fetch_send turns it into an answer with a body id, and
// fetch_read_body is repeated on that.
class HttpPlugin : public ::testing::Test {
 protected:
  void SetUp() override { plugin = fresh_plugin(); }

  // Each instance is set up on the same application and so uses the same folders, which lets a
  // test replace the plug-in and check what was kept on disk.
  fw::PluginPtr fresh_plugin() {
    auto p = plugins::make_http_plugin();
    EXPECT_EQ(p->setup(app), std::nullopt);
    return p;
  }

  // Without explicit scopes the fixture's `scope` is read at the time of the call, so a test may
  // assign it in between. A null `target` means the fixture's own plug-in.
  std::shared_ptr<TestReply> start(const std::string& cmd, Json args, std::vector<Json> scopes = {},
                                   fw::Plugin* target = nullptr) {
    auto c = ts::make_call("http", cmd, std::move(args));
    c.inv.command_scopes = scopes.empty() ? std::vector<Json>{scope} : std::move(scopes);
    (target ? target : plugin.get())->invoke(std::move(c.inv));
    return c.reply;
  }

  std::shared_ptr<TestReply> call(const std::string& cmd, Json args, std::vector<Json> scopes = {},
                                  fw::Plugin* target = nullptr) {
    auto r = start(cmd, std::move(args), std::move(scopes), target);
    // Not a fatal check: on a timeout the unfinished reply is still returned and the caller's own
    // checks fail next.
    EXPECT_TRUE(ts::run_until([&] { return r->done(); })) << cmd << " never answered";
    return r;
  }

  // fetch + fetch_send; the send answer (or the rejection).
  std::shared_ptr<TestReply> get(const std::string& url, fw::Plugin* target = nullptr) {
    auto id = call("fetch", {{"clientConfig", {{"method", "GET"}, {"url", url}, {"headers", Json::array()}}}}, {},
                   target);
    // A refused fetch has no id to send, so the rejection is handed back as it is and the test can
    // read its error.
    if (id->state != TestReply::State::Json) return id;
    return call("fetch_send", {{"rid", id->json}}, {}, target);
  }

  // Reads a body to its end; every chunk's marker is checked on the way.
  std::string read_all(const Json& body_id, int* chunks = nullptr, fw::Plugin* target = nullptr) {
    // The last byte of a chunk is a marker and not content: 0 means more may follow, 1 means the
    // end and comes alone. The body `first` thus arrives as six bytes, then later a single 1. The
    // loop limit turns a body that never ends into a failure instead of a hang.
    std::string out;
    for (int i = 0; i < 10000; ++i) {
      auto r = call("fetch_read_body", {{"rid", body_id}}, {}, target);
      EXPECT_EQ(r->state, TestReply::State::Bytes) << r->error;
      if (r->state != TestReply::State::Bytes || r->bytes.empty()) return out;
      // Counts the end chunk too, because it runs before the marker is looked at.
      if (chunks) ++*chunks;
      if (r->bytes.back() == 1) {
        EXPECT_EQ(r->bytes.size(), 1u);
        return out;
      }
      EXPECT_EQ(r->bytes.back(), 0);
      out.append(r->bytes.begin(), r->bytes.end() - 1);
    }
    ADD_FAILURE() << "body never ended";
    return out;
  }

  ts::TempDir dir;
  ts::TestApp app{dir.path};
  fw::PluginPtr plugin;
  LoopbackServer server;
  // Needs `server` above it, since the port is known once the server has been constructed. The
  // port is part of the entry, so a second loopback server is outside this scope.
  Json scope = scope_of({"http://127.0.0.1:" + std::to_string(server.port)});
};

TEST_F(HttpPlugin, SendsAndReadsABodyInChunksWithTheEndMarker) {
  std::string big;
  // A repeating alphabet makes a lost, doubled or swapped piece show up in the comparison, which a
  // run of one letter would hide.
  for (int i = 0; i < 300000; ++i) big.push_back(static_cast<char>('a' + i % 26));
  server.route("/big", [&](SoupServerMessage* m) { LoopbackServer::reply(m, 200, big); });

  auto sent = get(server.url("/big"));
  ASSERT_EQ(sent->state, TestReply::State::Json) << sent->error;
  EXPECT_EQ(sent->json["status"], 200);
  EXPECT_EQ(sent->json["statusText"], "OK");
  EXPECT_EQ(sent->json["url"], server.url("/big"));
  bool has_type = false;
  // Headers come back as pairs of name and value, with the names in lower case.
  for (const auto& h : sent->json["headers"])
    if (h[0] == "content-type" && h[1] == "text/plain") has_type = true;
  EXPECT_TRUE(has_type) << sent->json["headers"].dump();

  int chunks = 0;
  EXPECT_EQ(read_all(sent->json["rid"], &chunks), big);
  // The end chunk is included, so more than two means the content itself came in at least two
  // pieces.
  EXPECT_GT(chunks, 2);
  // The body is gone once read to its end.
  auto again = call("fetch_read_body", {{"rid", sent->json["rid"]}});
  EXPECT_EQ(again->state, TestReply::State::Rejected);
}

TEST_F(HttpPlugin, SendsMethodHeadersAndBodyInBothArgumentForms) {
  // Sends back what arrived as `method|content type|X-APP-FORM|body`, with an empty field for a
  // missing header, so one comparison covers all four.
  server.route("/echo", [](SoupServerMessage* m) {
    SoupMessageBody* b = soup_server_message_get_request_body(m);
    // Flattening hands over a reference that must be given back, and `p` points into it. The text
    // is therefore copied into `out` before the unref.
    GBytes* bytes = soup_message_body_flatten(b);
    gsize n = 0;
    const char* p = static_cast<const char*>(g_bytes_get_data(bytes, &n));
    const char* type = soup_message_headers_get_one(soup_server_message_get_request_headers(m), "Content-Type");
    const char* x = soup_message_headers_get_one(soup_server_message_get_request_headers(m), "X-APP-FORM");
    std::string out = std::string(soup_server_message_get_method(m)) + "|" + (type ? type : "") + "|" +
                      (x ? x : "") + "|" + std::string(p ? p : "", n);
    g_bytes_unref(bytes);
    LoopbackServer::reply(m, 200, out);
  });

  // These header braces build a JSON object, because nlohmann turns a list of pairs that start
  // with a string into one. The second request below sends a list of pairs instead, so both shapes
  // are covered. The byte 0xff is not valid UTF-8 and shows that the body is not treated as text.
  auto id = call("fetch", {{"clientConfig",
                            {{"method", "POST"},
                             {"url", server.url("/echo")},
                             {"headers", {{"Content-Type", "application/json"}, {"X-APP-FORM", "order"}}},
                             {"data", Bytes{'{', '}', 0xff}}}}});
  ASSERT_EQ(id->state, TestReply::State::Json) << id->error;
  auto sent = call("fetch_send", {{"rid", id->json}});
  ASSERT_EQ(sent->state, TestReply::State::Json) << sent->error;
  EXPECT_EQ(read_all(sent->json["rid"]), std::string("POST|application/json|order|{}\xff"));

  // Raw bytes with the request description in a bridge header.
  auto c = ts::make_call("http", "fetch");
  // In this form the description carries no `data`; the body travels as raw bytes beside it. The
  // header value is percent-escaped, as the plug-in expects.
  const std::string desc = R"({"method":"PUT","url":")" + server.url("/echo") + R"(","headers":[["Content-Type","x/y"]]})";
  char* escaped = g_uri_escape_string(desc.c_str(), nullptr, FALSE);
  c.inv.headers["Vantrel-Fetch"] = escaped;
  g_free(escaped);
  c.inv.raw = Bytes{1, 2, 3};
  // The call is built without start(), so the scope has to be attached here.
  c.inv.command_scopes = {scope};
  plugin->invoke(std::move(c.inv));
  // Read without turning the main loop: fetch just registers the request and answers during
  // invoke.
  ASSERT_EQ(c.reply->state, TestReply::State::Json) << c.reply->error;
  auto sent2 = call("fetch_send", {{"rid", c.reply->json}});
  ASSERT_EQ(sent2->state, TestReply::State::Json) << sent2->error;
  // `PUT|x/y||` has 9 characters and the body 3, hence 12. The two bars in a row are the missing
  // X-APP-FORM header.
  EXPECT_EQ(read_all(sent2->json["rid"]), std::string("PUT|x/y||\x01\x02\x03", 12));
}

// These statuses have no content, yet the answer still holds a body id and the first read gives
// the end marker. A page can use the same reading loop for every status.
TEST_F(HttpPlugin, AnswersWithoutBodyCarryOnlyTheEndChunk) {
  for (guint status : {204u, 205u, 304u}) {
    const std::string path = "/status" + std::to_string(status);
    server.route(path, [status](SoupServerMessage* m) { LoopbackServer::reply(m, status, ""); });
    auto sent = get(server.url(path));
    ASSERT_EQ(sent->state, TestReply::State::Json) << sent->error;
    EXPECT_EQ(sent->json["status"], status);
    auto chunk = call("fetch_read_body", {{"rid", sent->json["rid"]}});
    ASSERT_EQ(chunk->state, TestReply::State::Bytes);
    EXPECT_EQ(chunk->bytes, Bytes{1}) << status;
  }
}

TEST_F(HttpPlugin, ARefusedUrlMakesNoConnection) {
  server.route("/hello", [](SoupServerMessage* m) { LoopbackServer::reply(m, 200, "hi"); });
  const std::string port = std::to_string(server.port);
  // The server is there, but no entry names it exactly: other scheme, port or host.
  for (const Json& other : {scope_of({"https://127.0.0.1:" + port}), scope_of({"http://127.0.0.1:1"}),
                            scope_of({"http://127.0.0.2:" + port}), scope_of({"http://*.localhost:" + port}),
                            scope_of({})}) {
    // The refusal comes from fetch itself, before there is an id to send.
    auto r = call("fetch", {{"clientConfig", {{"method", "GET"}, {"url", server.url("/hello")}}}}, {other});
    ASSERT_EQ(r->state, TestReply::State::Rejected) << other.dump();
    EXPECT_EQ(r->error, "url not allowed on the configured scope: " + server.url("/hello"));
  }
  // Lets any connection that had been started reach the server; without this a count of zero would
  // prove little.
  ts::drain_main_loop();
  EXPECT_EQ(server.total_hits(), 0);
}

// The target of a redirect is checked against the scope like the first address. `outside` differs
// from `server` by its port, which is enough to be refused.
TEST_F(HttpPlugin, ARedirectOutOfTheScopeIsNotFollowed) {
  LoopbackServer outside;
  outside.route("/secret", [](SoupServerMessage* m) { LoopbackServer::reply(m, 200, "secret"); });
  server.route("/jump", [&](SoupServerMessage* m) {
    soup_server_message_set_redirect(m, 302, outside.url("/secret").c_str());
  });
  // The location is relative, so it resolves to the same server and stays in scope. The answer's
  // `url` is then the final address and not the one asked for.
  server.route("/inside", [&](SoupServerMessage* m) { soup_server_message_set_redirect(m, 307, "/landing"); });
  server.route("/landing", [](SoupServerMessage* m) { LoopbackServer::reply(m, 200, "landed"); });

  auto out = get(server.url("/jump"));
  ASSERT_EQ(out->state, TestReply::State::Rejected);
  EXPECT_EQ(out->error, "url not allowed on the configured scope: " + outside.url("/secret"));
  // The refusal must come before the second request is made, not after its answer has been
  // dropped.
  EXPECT_EQ(outside.total_hits(), 0);

  auto in = get(server.url("/inside"));
  ASSERT_EQ(in->state, TestReply::State::Json) << in->error;
  EXPECT_EQ(in->json["url"], server.url("/landing"));
  EXPECT_EQ(read_all(in->json["rid"]), "landed");
}

TEST_F(HttpPlugin, CancelsWhileSending) {
  std::vector<SoupServerMessage*> held;
  server.route("/slow", [&](SoupServerMessage* m) {
    soup_server_message_pause(m);  // never answered until the test ends
    held.push_back(m);
  });
  auto id = call("fetch", {{"clientConfig", {{"method", "GET"}, {"url", server.url("/slow")}}}});
  ASSERT_EQ(id->state, TestReply::State::Json);
  // Uses start() because call() would wait for an answer that the paused server does not give.
  auto sending = start("fetch_send", {{"rid", id->json}});
  // Waits until the request has arrived, so that the cancel hits a send in progress and not one
  // that is still queued.
  ASSERT_TRUE(ts::run_until([&] { return server.hits("/slow") == 1; }));
  EXPECT_FALSE(sending->done());
  auto cancel = call("fetch_cancel", {{"rid", id->json}});
  EXPECT_EQ(cancel->state, TestReply::State::Json);
  // The cancel and the send are answered separately, and the send's rejection may need further
  // turns of the loop.
  ASSERT_TRUE(ts::run_until([&] { return sending->done(); }));
  EXPECT_EQ(sending->state, TestReply::State::Rejected);
  EXPECT_EQ(sending->error, "Request cancelled");
  // The paused messages are released so the server can finish with them; the client has already
  // given up on this one.
  for (auto* m : held) {
    LoopbackServer::reply(m, 200, "late");
    soup_server_message_unpause(m);
  }
}

// The cancelled id stays known: the send fails with `Request cancelled` and not with an unknown
// id, and nothing reaches the server.
TEST_F(HttpPlugin, CancelBeforeSendingRefusesTheSend) {
  auto id = call("fetch", {{"clientConfig", {{"method", "GET"}, {"url", server.url("/x")}}}});
  ASSERT_EQ(call("fetch_cancel", {{"rid", id->json}})->state, TestReply::State::Json);
  auto sent = call("fetch_send", {{"rid", id->json}});
  EXPECT_EQ(sent->error, "Request cancelled");
  ts::drain_main_loop();
  EXPECT_EQ(server.total_hits(), 0);
}

TEST_F(HttpPlugin, CancelsWhileReadingTheBody) {
  std::vector<SoupServerMessage*> held;
  server.route("/stream", [&](SoupServerMessage* m) {
    soup_server_message_set_status(m, 200, nullptr);
    // Chunked encoding lets the server send the first piece without knowing the length, so the
    // client gets headers and five bytes while the body remains open.
    soup_message_headers_set_encoding(soup_server_message_get_response_headers(m), SOUP_ENCODING_CHUNKED);
    soup_message_body_append(soup_server_message_get_response_body(m), SOUP_MEMORY_COPY, "first", 5);
    held.push_back(m);  // the body never completes
  });
  auto sent = get(server.url("/stream"));
  ASSERT_EQ(sent->state, TestReply::State::Json) << sent->error;
  const Json body = sent->json["rid"];
  auto first = call("fetch_read_body", {{"rid", body}});
  ASSERT_EQ(first->state, TestReply::State::Bytes);
  // Five letters and the marker 0 make six bytes; the length is given because a C string would
  // stop before the marker.
  EXPECT_EQ(text_of(first->bytes), std::string("first\0", 6));

  // The server has nothing more to send, so this read stays open until it is cancelled.
  auto pending = start("fetch_read_body", {{"rid", body}});
  ts::drain_main_loop();
  EXPECT_FALSE(pending->done());
  EXPECT_EQ(call("fetch_cancel_body", {{"rid", body}})->state, TestReply::State::Json);
  // Checked without another turn of the loop: the waiting read must have been answered by the time
  // the cancel is.
  ASSERT_TRUE(pending->done());
  EXPECT_EQ(pending->error, "Request cancelled");

  auto after = call("fetch_read_body", {{"rid", body}});
  EXPECT_EQ(after->state, TestReply::State::Rejected);
  // Later reads get their own message with the id, so a cancelled body can be told from one that
  // never existed.
  EXPECT_EQ(after->error, "body " + body.dump() + " was cancelled");
  for (auto* m : held) soup_message_body_complete(soup_server_message_get_response_body(m));
}

// A page that goes away while holding unread bodies must not keep their connections: libsoup
// gives each origin two, and the next page of that window would wait for ever.
TEST_F(HttpPlugin, APageThatGoesAwayLeavesNoConnectionHeldByItsUnreadBodies) {
  // Far more than the socket buffers hold, so an unread answer keeps its connection busy.
  const std::string big(16 * 1024 * 1024, 'x');
  server.route("/big", [&](SoupServerMessage* m) { LoopbackServer::reply(m, 200, big); });
  server.route("/small", [](SoupServerMessage* m) { LoopbackServer::reply(m, 200, "small"); });

  std::vector<Json> left;
  // Two unread answers, to take up both connections libsoup allows to this origin.
  for (int i = 0; i < 2; ++i) {
    auto sent = get(server.url("/big"));
    ASSERT_EQ(sent->state, TestReply::State::Json) << sent->error;
    left.push_back(sent->json["rid"]);
  }
  // Another window's body and a request the page registered but never sent.
  auto other = ts::make_call("http", "fetch", {{"clientConfig", {{"method", "GET"}, {"url", server.url("/small")}}}});
  // Calls belong to a page through their window label. The others here use the default, which is
  // the `main` given to page_gone below.
  other.inv.window_label = other.inv.webview_label = "other";
  other.inv.command_scopes = {scope};
  plugin->invoke(std::move(other.inv));
  ASSERT_EQ(other.reply->state, TestReply::State::Json) << other.reply->error;
  auto unsent = call("fetch", {{"clientConfig", {{"method", "GET"}, {"url", server.url("/small")}}}});
  ASSERT_EQ(unsent->state, TestReply::State::Json);
  // A read in progress on one of the bodies, to see that it gets an answer and is not left
  // hanging.
  auto pending = start("fetch_read_body", {{"rid", left[0]}});

  plugin->page_gone("main");
  // page_gone has to answer waiting reads before it returns, as the loop is not turned in between.
  EXPECT_TRUE(pending->done());
  EXPECT_EQ(pending->error, "Request cancelled");
  // Closed bodies remain known by id and say why they ended, while the request that was never sent
  // is forgotten altogether.
  for (const auto& rid : left) {
    auto r = call("fetch_read_body", {{"rid", rid}});
    EXPECT_EQ(r->error, "body " + rid.dump() + " was closed with its page");
  }
  EXPECT_EQ(call("fetch_send", {{"rid", unsent->json}})->error, "fetch_send: unknown request id " + unsent->json.dump());

  // The window's next page is answered.
  auto next_id = call("fetch", {{"clientConfig", {{"method", "GET"}, {"url", server.url("/small")}}}});
  ASSERT_EQ(next_id->state, TestReply::State::Json);
  // Started separately to allow a time limit and message of its own: if the old bodies still held
  // both connections, this send would wait in libsoup's queue.
  auto next = start("fetch_send", {{"rid", next_id->json}});
  ASSERT_TRUE(ts::run_until([&] { return next->done(); }, std::chrono::seconds(10))) << "the next page's request waits";
  ASSERT_EQ(next->state, TestReply::State::Json) << next->error;
  EXPECT_EQ(read_all(next->json["rid"]), "small");

  // The other window's page keeps its request.
  auto other_sent = ts::make_call("http", "fetch_send", {{"rid", other.reply->json}});
  // Sent under the same label as its fetch. No scope is attached to this call, so the send goes by
  // what was given with the fetch.
  other_sent.inv.window_label = other_sent.inv.webview_label = "other";
  plugin->invoke(std::move(other_sent.inv));
  ASSERT_TRUE(ts::run_until([&] { return other_sent.reply->done(); }));
  EXPECT_EQ(other_sent.reply->state, TestReply::State::Json) << other_sent.reply->error;
}

// A page's last saves go out as it leaves: a send running then is finished, not cancelled, and
// its answer's body is closed at once since no page will read it.
TEST_F(HttpPlugin, ASendRunningWhenItsPageGoesIsCompletedAndItsBodyClosed) {
  const std::string big(16 * 1024 * 1024, 'x');
  std::vector<SoupServerMessage*> held;
  // Holding the messages keeps both sends unfinished while the page goes away.
  server.route("/save", [&](SoupServerMessage* m) {
    soup_server_message_pause(m);
    held.push_back(m);
  });
  server.route("/small", [](SoupServerMessage* m) { LoopbackServer::reply(m, 200, "small"); });
  // As many as the origin has connections: each answer's body, were it kept, would hold one.
  std::vector<std::shared_ptr<TestReply>> sending;
  for (int i = 0; i < 2; ++i) {
    auto id = call("fetch", {{"clientConfig", {{"method", "PUT"}, {"url", server.url("/save")}, {"data", Bytes{'{', '}'}}}}});
    ASSERT_EQ(id->state, TestReply::State::Json);
    sending.push_back(start("fetch_send", {{"rid", id->json}}));
  }
  // Both requests must have reached the server before page_gone, so that it finds them running and
  // not merely registered.
  ASSERT_TRUE(ts::run_until([&] { return server.hits("/save") == 2; }));

  plugin->page_gone("main");
  ts::drain_main_loop();
  // page_gone leaves the replies open: neither cancelled nor answered early.
  for (const auto& s : sending) EXPECT_FALSE(s->done());
  for (auto* m : held) {
    LoopbackServer::reply(m, 200, big);
    soup_server_message_unpause(m);
  }
  // The send still answers normally with status and body id, but that body is already closed. The
  // large content matters here: an unread body of this size would keep its connection busy and
  // block the request that follows.
  for (const auto& s : sending) {
    ASSERT_TRUE(ts::run_until([&] { return s->done(); }));
    ASSERT_EQ(s->state, TestReply::State::Json) << s->error;
    EXPECT_EQ(s->json["status"], 200);
    const Json rid = s->json["rid"];
    EXPECT_EQ(call("fetch_read_body", {{"rid", rid}})->error, "body " + rid.dump() + " was closed with its page");
  }
  auto next_id = call("fetch", {{"clientConfig", {{"method", "GET"}, {"url", server.url("/small")}}}});
  ASSERT_EQ(next_id->state, TestReply::State::Json);
  auto next = start("fetch_send", {{"rid", next_id->json}});
  ASSERT_TRUE(ts::run_until([&] { return next->done(); }, std::chrono::seconds(10))) << "the next page's request waits";
  EXPECT_EQ(read_all(next->json["rid"]), "small");
}

TEST_F(HttpPlugin, CookiesSurviveARestart) {
  server.route("/login", [](SoupServerMessage* m) {
    // Max-Age gives the cookie a lifetime of its own, so it may outlast the process that received
    // it.
    soup_message_headers_append(soup_server_message_get_response_headers(m), "Set-Cookie",
                                "session=abc123; Max-Age=3600; Path=/; HttpOnly");
    LoopbackServer::reply(m, 200, "ok");
  });
  server.route("/me", [](SoupServerMessage* m) {
    const char* c = soup_message_headers_get_one(soup_server_message_get_request_headers(m), "Cookie");
    LoopbackServer::reply(m, 200, c ? c : "");
  });
  auto login = get(server.url("/login"));
  ASSERT_EQ(login->state, TestReply::State::Json) << login->error;
  read_all(login->json["rid"]);
  // Destroying the plug-in stands for the end of the host. The jar is examined after that, and the
  // next instance finds it through the same application folders.
  plugin.reset();  // the host ends

  const std::string jar = app.app_paths.local_data + "/.cookies";
  ASSERT_TRUE(g_file_test(jar.c_str(), G_FILE_TEST_EXISTS));
  GStatBuf st;
  ASSERT_EQ(g_stat(jar.c_str(), &st), 0);
  // The mask 077 selects the rights of group and others. Mode 0600 gives 0 and passes; 0644 gives
  // 044 and fails.
  EXPECT_EQ(st.st_mode & 077, 0u) << "the cookie jar is readable by others";
  auto restarted = fresh_plugin();
  // The restarted instance must be named explicitly, here and when reading the body, because
  // `plugin` is empty by now. Just the name and value come back in the request, without the
  // cookie's attributes.
  auto me = get(server.url("/me"), restarted.get());
  ASSERT_EQ(me->state, TestReply::State::Json) << me->error;
  EXPECT_EQ(read_all(me->json["rid"], nullptr, restarted.get()), "session=abc123");
}

// ---- HTTPS

class HttpsPlugin : public HttpPlugin {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the empty `plugin` is not used.
    if (!plugins::tls::has_extra_authority()) GTEST_SKIP() << "this build trusts no test authority";
    HttpPlugin::SetUp();
  }
};

TEST_F(HttpsPlugin, TrustsTheTestAuthorityAndChecksTheHostName) {
  LoopbackServer tls(kRepo + "/config/sandbox-server.pem", kRepo + "/config/sandbox-server.key", true);
  ASSERT_TRUE(tls.error.empty()) << tls.error;
  tls.route("/hello", [](SoupServerMessage* m) { LoopbackServer::reply(m, 200, "secure"); });
  const std::string port = std::to_string(tls.port);
  // The third address is put in the scope on purpose, so that its refusal can come from the
  // certificate check and not from the scope.
  scope = scope_of({"https://localhost:" + port, "https://127.0.0.1:" + port, "https://127.0.0.3:" + port});

  for (const char* host : {"localhost", "127.0.0.1"}) {
    auto sent = get(tls.url("/hello", host));
    ASSERT_EQ(sent->state, TestReply::State::Json) << host << ": " << sent->error;
    EXPECT_EQ(read_all(sent->json["rid"]), "secure");
  }
  // Same certificate, but not issued for this address.
  auto wrong = get(tls.url("/hello", "127.0.0.3"));
  EXPECT_EQ(wrong->state, TestReply::State::Rejected);
  EXPECT_NE(wrong->error.find("certificate"), std::string::npos) << wrong->error;
  // One hit for each of the two matching hosts: the refused connection ended before a request was
  // sent.
  EXPECT_EQ(tls.hits("/hello"), 2);
}

TEST_F(HttpsPlugin, RefusesASelfSignedCertificate) {
  const std::string cert = dir.path + "/self.pem", key = dir.path + "/self.key";
  const std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
                          "/CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout " +
                          key + " -out " + cert + " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  LoopbackServer tls(cert, key);
  ASSERT_TRUE(tls.error.empty()) << tls.error;
  tls.route("/hello", [](SoupServerMessage* m) { LoopbackServer::reply(m, 200, "untrusted"); });
  scope = scope_of({"https://127.0.0.1:" + std::to_string(tls.port)});
  auto sent = get(tls.url("/hello"));
  EXPECT_EQ(sent->state, TestReply::State::Rejected);
  EXPECT_NE(sent->error.find("certificate"), std::string::npos) << sent->error;
  // The check has to happen during the handshake; a hit would mean the request had already gone
  // out to the server.
  EXPECT_EQ(tls.hits("/hello"), 0);
}

// ---- bad input

TEST_F(HttpPlugin, MalformedCallsAnswerClearErrors) {
  struct Case {
    const char* cmd;
    Json args;
    const char* error;
  };
  // Several rows use port 1, which the fixture's scope does not list, yet the expected error
  // concerns the argument: arguments are checked before the scope. The header value with a line
  // break would otherwise add a second header to the request, and 256 is one more than a byte can
  // hold.
  const std::vector<Case> cases = {
      {"fetch", {{"clientConfig", {{"method", "GET"}}}}, "fetch: missing argument `url`"},
      {"fetch", {{"clientConfig", {{"url", 5}}}}, "fetch: argument `url` must be a string"},
      {"fetch", {{"clientConfig", {{"url", "http://127.0.0.1:1/"}, {"method", "GE T"}}}}, "fetch: invalid method GE T"},
      {"fetch",
       {{"clientConfig", {{"url", "http://127.0.0.1:1/"}, {"headers", {{"X-A", "b\r\nEvil: 1"}}}}}},
       "fetch: `headers` must be [name, value] pairs of valid header texts"},
      {"fetch", {{"clientConfig", {{"url", "http://127.0.0.1:1/"}, {"data", {1, 256}}}}}, "fetch: `data` holds a value that is not a byte"},
      {"fetch", {{"clientConfig", {{"url", "not a url"}}}}, "fetch: not a valid URL: not a url"},
      {"fetch", Json::array(), "fetch: arguments must be an object"},
      {"fetch_send", Json::object(), "fetch_send: missing argument `rid`"},
      {"fetch_send", {{"rid", "1"}}, "fetch_send: argument `rid` must be a resource id (a non-negative integer)"},
      {"fetch_send", {{"rid", 999}}, "fetch_send: unknown request id 999"},
      {"fetch_read_body", {{"rid", 999}}, "fetch_read_body: unknown body id 999"},
      {"fetch_cancel", {{"rid", -1}}, "fetch_cancel: argument `rid` must be a resource id (a non-negative integer)"},
      {"fetch_cancel_body", {{"rid", 999}}, "fetch_cancel_body: unknown body id 999"},
      {"fetch_everything", Json::object(), "http: unknown command fetch_everything"},
  };
  for (const auto& c : cases) {
    auto r = call(c.cmd, c.args);
    EXPECT_EQ(r->state, TestReply::State::Rejected) << c.cmd << " " << c.args.dump();
    EXPECT_EQ(r->error, c.error) << c.cmd << " " << c.args.dump();
  }
  ts::drain_main_loop();
  EXPECT_EQ(server.total_hits(), 0);
}

}  // namespace
