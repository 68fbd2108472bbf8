// The yardstick for the host's start-up: the least a WebKitGTK program needs to show the UI's
// built files from a custom scheme in a window shaped like the one the host shows them in. Files are
// read from the folder named at build time, uncompressed, one read per request.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#ifndef BENCH_ASSET_DIR
#error "BENCH_ASSET_DIR must name the folder of UI files"
#endif

namespace {

constexpr const char* kScheme = "app";

std::string_view media_type(std::string_view path) {
  struct Entry {
    std::string_view ext, type;
  };
  static constexpr Entry table[] = {
      {".html", "text/html"},      {".js", "text/javascript"}, {".css", "text/css"},
      {".svg", "image/svg+xml"},   {".woff2", "font/woff2"},   {".woff", "font/woff"},
      {".png", "image/png"},       {".ico", "image/x-icon"},   {".json", "application/json"},
      {".webp", "image/webp"},     {".jpg", "image/jpeg"},
  };
  for (const auto& e : table) {
    if (path.size() >= e.ext.size() && path.substr(path.size() - e.ext.size()) == e.ext) return e.type;
  }
  return "application/octet-stream";
}

bool read_file(const std::string& path, gchar** data, gsize* size) {
  // Anything that is not a plain file below the folder (a "..", a folder) falls back to the page.
  if (path.find("/..") != std::string::npos) return false;
  if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return false;
  return g_file_get_contents(path.c_str(), data, size, nullptr);
}

void on_request(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  std::string served = path;
  gchar* data = nullptr;
  gsize size = 0;
  if (!read_file(BENCH_ASSET_DIR + path, &data, &size)) {
    served = "/index.html";  // client-side routes
    if (!read_file(BENCH_ASSET_DIR + served, &data, &size)) {
      GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
      webkit_uri_scheme_request_finish_error(request, err);
      g_error_free(err);
      return;
    }
  }
  GBytes* bytes = g_bytes_new_take(data, size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* resp = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_content_type(resp, std::string(media_type(served)).c_str());
  webkit_uri_scheme_request_finish_with_response(request, resp);
  g_object_unref(resp);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

int main() {
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, kScheme, on_request, nullptr, nullptr);
  WebKitSecurityManager* sec = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(sec, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(sec, kScheme);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  GtkWindow* win = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // The window the host shows this page in: the sign-in window, 1024x720, fixed, no
  // decorations (the host reaches it through a start-up window that hands over to it).
  gtk_window_set_title(win, "Vantrel");
  gtk_window_set_default_size(win, 1024, 720);
  gtk_window_set_resizable(win, FALSE);
  gtk_window_set_decorated(win, FALSE);
  gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view));
  g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(view, "app://localhost/");
  gtk_widget_show_all(GTK_WIDGET(win));
  gtk_window_present(win);
  gtk_main();
  g_object_unref(context);
  return 0;
}
