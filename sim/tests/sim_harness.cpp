#include "sim_harness.hpp"

#include <future>
#include <stdexcept>

#include "core/random.hpp"
#include "identity/password_cipher.hpp"
#include "sim/build_settings.hpp"

namespace simtest {

std::string encrypt(const std::string& plain) {
  static sim::Random salts(sim::Random::systemSeed());
  auto out = sim::identity::encryptPassword(plain, sim::build::kPassphrase, salts.bytes(8));
  return std::get<std::string>(out);
}

SimHarness::SimHarness(sim::SimOptions options) {
  if (!options.seed) options.seed = 42;
  options.port = 0;
  options.quiet = true;
  if (options.passphrase.empty()) options.passphrase = sim::build::kPassphrase;
  std::promise<std::string> ready;
  auto readyFuture = ready.get_future();
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  thread_ = std::thread([this, options, &ready] {
    g_main_context_push_thread_default(context_);
    {
      sim::SimApp app(options);
      auto listening = app.listen();
      if (auto* err = std::get_if<std::string>(&listening)) {
        ready.set_value("error: " + *err);
      } else {
        ready.set_value(app.baseUrl());
        g_main_loop_run(loop_);
      }
    }
    g_main_context_pop_thread_default(context_);
  });
  baseUrl_ = readyFuture.get();
  if (baseUrl_.rfind("error:", 0) == 0) throw std::runtime_error(baseUrl_);
  session_ = soup_session_new();
}

SimHarness::~SimHarness() {
  g_object_unref(session_);
  g_main_context_invoke(
      context_, [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_);
  thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

Answer SimHarness::call(const std::string& method, const std::string& path, const std::optional<Json>& body,
                        const std::string& bearer, const std::map<std::string, std::string>& headers) {
  SoupMessage* msg = soup_message_new(method.c_str(), (baseUrl_ + path).c_str());
  if (!msg) throw std::runtime_error("bad URL " + path);
  SoupMessageHeaders* out = soup_message_get_request_headers(msg);
  if (!bearer.empty()) soup_message_headers_replace(out, "Authorization", ("Bearer " + bearer).c_str());
  for (const auto& [k, v] : headers) soup_message_headers_replace(out, k.c_str(), v.c_str());
  if (body) {
    const std::string text = body->dump();
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    soup_message_set_request_body_from_bytes(msg, "application/json", bytes);
    g_bytes_unref(bytes);
  }
  GError* err = nullptr;
  GBytes* result = soup_session_send_and_read(session_, msg, nullptr, &err);
  if (!result) {
    std::string text = err ? err->message : "request failed";
    g_clear_error(&err);
    g_object_unref(msg);
    throw std::runtime_error(text);
  }
  Answer a;
  a.status = soup_message_get_status(msg);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(result, &size));
  if (data) a.body.assign(data, size);
  g_bytes_unref(result);
  SoupMessageHeadersIter it;
  soup_message_headers_iter_init(&it, soup_message_get_response_headers(msg));
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&it, &name, &value)) {
    std::string k = name;
    for (auto& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    a.headers[k] = value;
  }
  g_object_unref(msg);
  a.json = Json::parse(a.body, nullptr, false);
  if (a.json.is_discarded()) a.json = nullptr;
  return a;
}

Answer SimHarness::login(const std::string& username, const std::string& password) {
  return call("POST", "/api/identity/login", Json{{"username", username}, {"password", encrypt(password)}});
}

std::string SimHarness::accessToken(const std::string& username, const std::string& password) {
  const auto a = login(username, password);
  if (a.status != 200) throw std::runtime_error("sign-in failed: " + a.body);
  return a.data()["token"]["accessToken"].get<std::string>();
}

std::string SimHarness::tradingToken(const std::string& access, const std::string& pin) {
  const auto a = call("POST", "/api/identity/trade/login", Json{{"pin", pin}}, access);
  if (a.status != 200) throw std::runtime_error("trade sign-in failed: " + a.body);
  return a.data()["token"]["accessToken"].get<std::string>();
}

}  // namespace simtest
