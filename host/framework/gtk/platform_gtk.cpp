// The GTK 3 / WebKitGTK back end: one WebKitWebContext with persistent storage, the
// application scheme, and a GtkWindow holding one WebKitWebView per window.

#include <gdk/gdk.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cmath>
#include <csignal>
#include <cstring>

#include <vantrel/framework/platform.hpp>

#include "media_gtk.hpp"

namespace vantrel::fw {

namespace {

// Pointer press kept by on_press() so that start_dragging() can hand the window manager the
// button, position and time of the event that began the drag.
struct Press {
  guint button = 0;
  double x_root = 0, y_root = 0;
  guint32 time = 0;
  // False until the first press; start_dragging() refuses without one.
  bool valid = false;
};

class GtkWebViewImpl;
class GtkWindowImpl;

// Name under which create_window() attaches the window's label to its web view;
// on_scheme_request() reads it back to tell which window sent a request.
const char* kLabelKey = "vantrel-label";

// Borrows the web view, which belongs to the GTK window that contains it. After detach() the
// pointer is null, and the methods that need the view do nothing or return an empty string, so a
// caller may go on using the object when the window is gone.
class GtkWebViewImpl final : public WebView {
 public:
  GtkWebViewImpl(WebKitWebView* view, std::string label) : view_(view), label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  void evaluate(const std::string& script) override {
    if (!view_) return;
    // The length is passed explicitly, so the script need not end at its first zero byte. No
    // callback is given: the result and any script error are dropped.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
  void set_zoom(double factor) override {
    if (view_) webkit_web_view_set_zoom_level(view_, factor);
  }
  std::string uri() const override {
    const char* u = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    return u ? u : "";
  }
  void load(const std::string& uri) override {
    if (view_) webkit_web_view_load_uri(view_, uri.c_str());
  }
  void show_in_place(const std::string& html, const std::string& uri) override {
    // The first address is the one the view reports for this content, the second the base for its
    // relative links. Both are `uri`, so the view shows the address of the page that the text
    // stands in for.
    if (view_) webkit_web_view_load_alternate_html(view_, html.c_str(), uri.c_str(), uri.c_str());
  }
  WebKitWebView* view() const { return view_; }
  void detach() { view_ = nullptr; }

 private:
  WebKitWebView* view_;
  std::string label_;
};

// One top-level window and its web view. GTK and WebKit signals reach the static handlers below
// with this object as their data, and these turn them into WindowEvents callbacks. The window can
// end from either side: the destructor destroys the widget, while on_destroy() reacts to GTK
// destroying it. Both set window_ to null, which the methods check before they touch GTK.
class GtkWindowImpl final : public Window {
 public:
  GtkWindowImpl(GtkWindow* window, WebKitWebView* view, std::string label, WindowEvents events,
                const context::WindowDefinition& def)
      : window_(window), webview_(view, label), label_(std::move(label)), events_(std::move(events)),
        resizable_(def.resizable), def_(def) {}

  // Handlers are disconnected first, so destroying the widget here does not come back through
  // on_destroy() and report events_.destroyed for an object that is already going away. If GTK
  // destroyed the window earlier, window_ is null and nothing is left to do.
  ~GtkWindowImpl() override {
    if (window_) {
      g_signal_handlers_disconnect_by_data(window_, this);
      if (WebKitWebView* v = webview_.view()) g_signal_handlers_disconnect_by_data(v, this);
      GtkWindow* w = window_;
      window_ = nullptr;
      webview_.detach();
      gtk_widget_destroy(GTK_WIDGET(w));
    }
  }

  const std::string& label() const override { return label_; }
  WebView& webview() override { return webview_; }

  void close() override {
    // Goes through delete-event, so on_delete() can still refuse; destroy() below skips that
    // question.
    if (window_) gtk_window_close(window_);
  }
  void destroy() override {
    if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
  }
  void minimize() override {
    if (window_) gtk_window_iconify(window_);
  }
  bool unminimize() override {
    if (!window_) return false;
    gtk_window_deiconify(window_);
    return true;
  }
  void maximize() override {
    // A window that is not resizable stays as it is; create_window() puts the same condition on an
    // initial maximized state.
    if (window_ && resizable_) gtk_window_maximize(window_);
  }
  void unmaximize() override {
    if (window_) gtk_window_unmaximize(window_);
  }
  bool is_maximized() const override { return window_ && gtk_window_is_maximized(window_); }
  bool is_resizable() const override { return resizable_; }
  bool focus() override {
    if (!window_) return false;
    guint32 ts = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    // Window managers may refuse focus to a request without a recent time stamp. On X11 the server
    // is asked for its current time; elsewhere, or before the window is realized, GDK_CURRENT_TIME
    // stands.
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window_));
    if (gw && GDK_IS_X11_WINDOW(gw)) ts = gdk_x11_get_server_time(gw);
#endif
    gtk_window_present_with_time(window_, ts);
    return true;
  }
  bool start_dragging() override {
    if (!window_ || !press_.valid) return false;
    gtk_window_begin_move_drag(window_, static_cast<gint>(press_.button), static_cast<gint>(press_.x_root),
                               static_cast<gint>(press_.y_root), press_.time);
    return true;
  }
  void set_min_size(std::optional<LogicalSize> size) override {
    // The new minimum is kept in def_ because GTK replaces the whole set of hints at once:
    // apply_geometry() has to send the maximum again with it, or the maximum would be lost. No
    // value removes the minimum.
    if (size) {
      def_.minWidth = size->width;
      def_.minHeight = size->height;
    } else {
      def_.minWidth.reset();
      def_.minHeight.reset();
    }
    apply_geometry();
  }
  double scale_factor() const override { return window_ ? gtk_widget_get_scale_factor(GTK_WIDGET(window_)) : 1.0; }
  PhysicalSize inner_size() const override {
    if (!window_) return {};
    int w = 0, h = 0;
    gtk_window_get_size(window_, &w, &h);
    // GTK measures in logical pixels; a width of 800 at scale 2 is reported as 1600.
    double s = scale_factor();
    return {static_cast<int>(std::lround(w * s)), static_cast<int>(std::lround(h * s))};
  }
  PhysicalPosition outer_position() const override {
    if (!window_) return {};
    int x = 0, y = 0;
    gtk_window_get_position(window_, &x, &y);
    double s = scale_factor();
    return {static_cast<int>(std::lround(x * s)), static_cast<int>(std::lround(y * s))};
  }
  std::string title() const override {
    const char* t = window_ ? gtk_window_get_title(window_) : nullptr;
    return t ? t : "";
  }
  std::optional<Monitor> current_monitor() const override {
    if (!window_) return std::nullopt;
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window_));
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    // Before the window is realized it has no GdkWindow, so the primary monitor is used instead. A
    // display need not have one, hence the null check.
    GdkMonitor* m = gw ? gdk_display_get_monitor_at_window(display, gw) : gdk_display_get_primary_monitor(display);
    if (!m) return std::nullopt;
    Monitor out;
    const char* model = gdk_monitor_get_model(m);
    const char* maker = gdk_monitor_get_manufacturer(m);
    out.name = model ? model : (maker ? maker : "");
    int scale = gdk_monitor_get_scale_factor(m);
    out.scale_factor = scale;
    GdkRectangle r;
    gdk_monitor_get_geometry(m, &r);
    // GDK gives the geometry in logical pixels too: an area 1920 wide at scale 2 becomes 3840.
    out.position = {r.x * scale, r.y * scale};
    out.size = {r.width * scale, r.height * scale};
    return out;
  }
  void* native_handle() override { return window_; }

  void apply_geometry() {
    if (!window_) return;
    GdkGeometry g{};
    int mask = 0;
    // One given side is enough to switch a hint on, and the other side gets a filler: 0 for a
    // minimum, G_MAXSHORT for a maximum. With minWidth 640 alone the minimum is 640 by 0.
    if (def_.minWidth || def_.minHeight) {
      g.min_width = static_cast<int>(def_.minWidth.value_or(0));
      g.min_height = static_cast<int>(def_.minHeight.value_or(0));
      mask |= GDK_HINT_MIN_SIZE;
    }
    if (def_.maxWidth || def_.maxHeight) {
      g.max_width = static_cast<int>(def_.maxWidth.value_or(G_MAXSHORT));
      g.max_height = static_cast<int>(def_.maxHeight.value_or(G_MAXSHORT));
      mask |= GDK_HINT_MAX_SIZE;
    }
    // An empty mask without geometry clears hints set earlier, which is how set_min_size() drops a
    // minimum when there is no maximum either.
    gtk_window_set_geometry_hints(window_, nullptr, mask ? &g : nullptr, static_cast<GdkWindowHints>(mask));
  }

  // Signal glue.
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* ev, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    if (w->events_.moved) {
      double s = w->scale_factor();
      w->events_.moved({static_cast<int>(std::lround(ev->x * s)), static_cast<int>(std::lround(ev->y * s))});
    }
    return FALSE;
  }
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    // TRUE stops GTK's default handling and keeps the window open, so close_requested returns true
    // to refuse. Without a callback, or when it returns false, GTK destroys the window and
    // on_destroy() follows.
    return w->events_.close_requested && w->events_.close_requested() ? TRUE : FALSE;
  }
  static void on_destroy(GtkWidget*, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    // The view can outlive the window while somebody else holds a reference, so its signals must
    // stop pointing at this object.
    if (WebKitWebView* v = w->webview_.view()) g_signal_handlers_disconnect_by_data(v, w);
    w->window_ = nullptr;
    w->webview_.detach();
    // Called last, when window_ and the view pointer are already null, so a callback that uses
    // this object finds methods that leave GTK alone.
    if (w->events_.destroyed) w->events_.destroyed();
  }
  static gboolean on_press(GtkWidget*, GdkEventButton* ev, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    // Double and triple clicks also arrive as extra events of other types, which are skipped;
    // their plain presses were recorded already. Returning FALSE passes the event on to the page.
    if (ev->type == GDK_BUTTON_PRESS) w->press_ = {ev->button, ev->x_root, ev->y_root, ev->time, true};
    return FALSE;
  }
  // Asks the navigation callback about one step; true means go ahead, also when no callback is
  // set. Commit notices come through here too, and on_load_changed() ignores their answer.
  bool navigation(NavigationStep step, const char* uri, bool user_gesture = false) {
    return !events_.navigation || events_.navigation(step, uri ? uri : "", user_gesture);
  }
  // The top document is asked about twice: as AnyFrame when the navigation starts, then as
  // TopDocument when its response arrives. A refusal at either point stops the load. Responses for
  // framed pages and subresources pass without a question.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    bool allow = true;
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        allow = w->navigation(type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? NavigationStep::NewWindow
                                                                                   : NavigationStep::AnyFrame,
                              uri, webkit_navigation_action_is_user_gesture(action));
        break;
      }
      case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        // Only here does the engine tell the top frame from a framed page.
        if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) break;
        allow = w->navigation(NavigationStep::TopDocument,
                              webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response)));
        break;
      }
      default:
        break;
    }
    if (allow) return FALSE;  // the engine's own handling
    // The decision is settled here, so TRUE keeps WebKit from applying its default as well.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    // At commit the view has switched to the new page, so the address read here is the new one.
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<GtkWindowImpl*>(self)->navigation(NavigationStep::Committed, webkit_web_view_get_uri(view));
  }
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
    // A stopped or refused load leaves the page as it was; the engine shows nothing for it either.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
      return FALSE;
    // The answer is inverted because TRUE tells WebKit the failure was handled: a callback that
    // returns false has dealt with it, and no built-in error page follows. Without a callback
    // navigation() gives true, and WebKit's own page appears.
    return !static_cast<GtkWindowImpl*>(self)->navigation(NavigationStep::Unreachable, uri);
  }
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    // An end requested through WebKit's API is deliberate and does not count as a crash.
    if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API && w->events_.page_crashed) w->events_.page_crashed();
  }
  // Runs at realize because the GdkWindow that takes these functions does not exist earlier. If
  // minimizing, maximizing and closing are all allowed, the defaults stay. Otherwise the full list
  // is given: a resizable window with only minimizable off gets move, resize, maximize and close.
  static void on_realize(GtkWidget* widget, gpointer self) {
    auto* w = static_cast<GtkWindowImpl*>(self);
    const auto& d = w->def_;
    if (d.minimizable && d.maximizable && d.closable) return;
    int f = GDK_FUNC_MOVE;
    if (d.resizable) f |= GDK_FUNC_RESIZE;
    if (d.minimizable) f |= GDK_FUNC_MINIMIZE;
    if (d.maximizable && d.resizable) f |= GDK_FUNC_MAXIMIZE;
    if (d.closable) f |= GDK_FUNC_CLOSE;
    gdk_window_set_functions(gtk_widget_get_window(widget), static_cast<GdkWMFunction>(f));
  }

 private:
  // Members are initialised in this order, so webview_ takes its copy of the label before label_
  // is moved from the same parameter. With the two swapped, the view could end up with an empty
  // label.
  GtkWindow* window_;
  GtkWebViewImpl webview_;
  std::string label_;
  WindowEvents events_;
  bool resizable_;
  // Starts as the requested definition; set_min_size() later changes its minimum, and
  // apply_geometry() reads the current values.
  context::WindowDefinition def_;
  Press press_;
};

// ---- scheme glue

struct PendingRequest {
  // Carries the reference added in on_scheme_request(); the responder gives it back after
  // answering.
  WebKitURISchemeRequest* request;
  SchemeRequest req;
  GMemoryOutputStream* sink = nullptr;
  // Points at GtkPlatform::handler_ and is not owned.
  SchemeHandler* handler;
};

// Answers one request from memory. g_bytes_new() copies the body, so `r` may end with this
// function while WebKit still reads the stream. The references dropped at the end are this
// function's own; WebKit holds the ones it needs.
void finish_request(WebKitURISchemeRequest* request, SchemeResponse r) {
  GBytes* bytes = g_bytes_new(r.body.data(), r.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* resp = webkit_uri_scheme_response_new(stream, static_cast<gint64>(r.body.size()));
  webkit_uri_scheme_response_set_status(resp, static_cast<guint>(r.status), nullptr);
  webkit_uri_scheme_response_set_content_type(resp, r.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [k, v] : r.headers) soup_message_headers_append(headers, k.c_str(), v.c_str());
  // Explicit headers replace the response's own, so the media type must be among them:
  // the bridge tells raw-byte answers from JSON by it.
  soup_message_headers_replace(headers, "Content-Type", r.content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(resp, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, resp);
  g_object_unref(resp);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Hands the request to the handler and frees `p` at once. The responder therefore captures the
// WebKit request and not `p`, and the handler may answer now or later. It must answer exactly
// once: a second call would use a reference already given back, and without a call the page waits
// and the request leaks. The answer calls WebKit, so it belongs on the main thread.
void dispatch_request(PendingRequest* p) {
  WebKitURISchemeRequest* request = p->request;
  SchemeResponder respond = [request](SchemeResponse r) {
    finish_request(request, std::move(r));
    g_object_unref(request);
  };
  (*p->handler)(std::move(p->req), std::move(respond));
  delete p;
}

// Continues on_scheme_request() once the body has been collected. A failed read still dispatches
// the request, with an empty body, so that the page gets an answer.
void on_body_read(GObject* source, GAsyncResult* res, gpointer data) {
  auto* p = static_cast<PendingRequest*>(data);
  GError* err = nullptr;
  g_output_stream_splice_finish(G_OUTPUT_STREAM(source), res, &err);
  if (err) {
    g_error_free(err);
    p->req.body.clear();
  } else {
    auto* mem = G_MEMORY_OUTPUT_STREAM(source);
    auto* data_ptr = static_cast<const std::uint8_t*>(g_memory_output_stream_get_data(mem));
    // Copied before the stream is released below, because the stream owns this memory.
    p->req.body.assign(data_ptr, data_ptr + g_memory_output_stream_get_data_size(mem));
  }
  g_object_unref(source);
  dispatch_request(p);
}

// Lower-cases ASCII letters whatever the locale, so header names can be looked up in one spelling:
// "Content-Type" becomes "content-type". Null gives an empty string.
std::string lower(const char* s) {
  std::string out(s ? s : "");
  for (auto& c : out) c = static_cast<char>(g_ascii_tolower(c));
  return out;
}

// Turns a WebKit request into a SchemeRequest: method, address, headers, sending window, then the
// body. WebKit only lends the request for this call, so a reference is added to keep it until the
// answer. `data` is the handler address registered in init().
void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* p = new PendingRequest{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), {}, nullptr,
                               static_cast<SchemeHandler*>(data)};
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  p->req.method = method ? method : "GET";
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The ENCODED flag leaves percent escapes in place: "/a%20b?x=1" gives the path "/a%20b" and the
  // query "x=1". If parsing fails, WebKit's own path is used and the query stays empty.
  if (GUri* parsed = g_uri_parse(uri, static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE), nullptr)) {
    p->req.path = g_uri_get_path(parsed);
    const char* q = g_uri_get_query(parsed);
    p->req.query = q ? q : "";
    g_uri_unref(parsed);
  } else {
    p->req.path = webkit_uri_scheme_request_get_path(request);
  }
  // Names are stored in lower case, so when a header is repeated the last value replaces the
  // earlier ones.
  if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter it;
    soup_message_headers_iter_init(&it, h);
    const char *name = nullptr, *value = nullptr;
    while (soup_message_headers_iter_next(&it, &name, &value)) p->req.headers[lower(name)] = value ? value : "";
  }
  // A request need not come with a view; the label and the page address then stay empty.
  if (WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request)) {
    if (auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kLabelKey))) p->req.webview_label = label;
    const char* page = webkit_web_view_get_uri(view);
    p->req.page_uri = page ? page : "";
  }
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  // Without a body there is nothing to wait for, and the request is dispatched before this
  // function returns.
  if (!body) {
    dispatch_request(p);
    return;
  }
  GOutputStream* sink = g_memory_output_stream_new_resizable();
  // Reads the body without blocking the main loop; on_body_read() takes over `p` and the sink. The
  // running operation holds its own reference to the input stream, so the one taken here can be
  // dropped right away.
  g_output_stream_splice_async(sink, body,
                               static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                                                     G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
                               G_PRIORITY_DEFAULT, nullptr, on_body_read, p);
  g_object_unref(body);
}

// A new browsing context (target "_blank", window.open) is not a window of ours.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Owns the web context and the main loop that the windows share. init() has to succeed before
// create_window() and run(), since it creates both.
class GtkPlatform final : public Platform {
 public:
  ~GtkPlatform() override {
    // The signal sources carry this object as their data, and the weak pointer lets GObject write
    // into newest_view_. Both are undone before the memory goes, or a later signal or the end of
    // the view would reach a dead object.
    for (guint source : signal_sources_) g_source_remove(source);
    if (newest_view_) g_object_remove_weak_pointer(G_OBJECT(newest_view_), reinterpret_cast<gpointer*>(&newest_view_));
    if (context_) g_object_unref(context_);
    if (loop_) g_main_loop_unref(loop_);
  }

  std::optional<std::string> init(PlatformSettings settings) override {
    // Comes first so that the environment it may change is in place before any web process starts.
    media::prepare();
    if (!gtk_init_check(nullptr, nullptr)) return std::string("cannot open the display");
    settings_ = std::move(settings);
    handler_ = settings_.scheme_handler;
    // Without a data folder the storage lives in memory only, and cache_dir is not used.
    WebKitWebsiteDataManager* manager =
        settings_.data_dir.empty()
            ? webkit_website_data_manager_new_ephemeral()
            : webkit_website_data_manager_new("base-data-directory", settings_.data_dir.c_str(), "base-cache-directory",
                                              settings_.cache_dir.c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    // WebKit keeps the address of handler_, not a copy, so this object has to stay in place while
    // requests can arrive.
    webkit_web_context_register_uri_scheme(context_, settings_.scheme.c_str(), on_scheme_request, &handler_, nullptr);
    WebKitSecurityManager* sec = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(sec, settings_.scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(sec, settings_.scheme.c_str());
    // Four bytes per pixel: a 32 by 32 icon needs at least 4096 bytes, with rows of 128. A missing
    // or short image leaves the default icon unset.
    if (settings_.icon.width > 0 && settings_.icon.rgba.size() >= settings_.icon.width * settings_.icon.height * 4) {
      // The pixels are not copied, so settings_ has to keep them unchanged while the icon is in
      // use.
      GBytes* px = g_bytes_new_static(settings_.icon.rgba.data(), settings_.icon.rgba.size());
      GdkPixbuf* pb = gdk_pixbuf_new_from_bytes(px, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(settings_.icon.width),
                                                static_cast<int>(settings_.icon.height),
                                                static_cast<int>(settings_.icon.width * 4));
      gtk_window_set_default_icon(pb);
      g_object_unref(pb);
      g_bytes_unref(px);
    }
    loop_ = g_main_loop_new(nullptr, FALSE);
    return std::nullopt;
  }

  WindowPtr create_window(WindowSpec spec, WindowEvents events) override {
    const auto& d = spec.definition;
    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    // Limits the page scripts to documents of the application's scheme; a page from elsewhere in
    // the same view does not get them.
    std::string allow = settings_.scheme + "://*/*";
    const char* allow_list[] = {allow.c_str(), nullptr};
    for (const auto& s : spec.page_scripts) {
      WebKitUserScript* us = webkit_user_script_new(s.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
      webkit_user_content_manager_add_script(ucm, us);
      webkit_user_script_unref(us);
    }
    WebKitSettings* ws = webkit_settings_new();
    webkit_settings_set_enable_back_forward_navigation_gestures(ws, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(ws, FALSE);
    // The UI's window switch opens "main" or "auth" just before it closes the window it replaces; such a
    // window joins the newest view's web process instead of starting one, which saves most of the start-up
    // hand-over. Extra windows ("main-<time>") keep a process of their own, so one crash cannot take them all.
    const bool replaces_window = (d.label == "main" || d.label == "auth") && newest_view_ != nullptr;
    // The first window shows before the media registry is built; a later one (the signed-in window
    // among them) plays trade sounds, so it comes once the registry is there.
    if (newest_view_ != nullptr) media::wait_until_prepared(30000);
    // Only the application's own pages load here, and their trade sounds answer order events, which come
    // from the stream rather than from a click: playback with sound needs no gesture.
    WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    // A related view takes over the web context of the view it is related to, so the context is
    // passed only in the other case.
    auto* view = replaces_window
                     ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", newest_view_,
                                                    "user-content-manager", ucm, "settings", ws, "website-policies",
                                                    policies, nullptr))
                     : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                                    "user-content-manager", ucm, "settings", ws, "website-policies",
                                                    policies, nullptr));
    g_object_unref(policies);
    // The weak pointer must leave the old view before the variable changes. Otherwise the end of
    // the old view would set newest_view_ to null while it already refers to the new one.
    if (newest_view_) g_object_remove_weak_pointer(G_OBJECT(newest_view_), reinterpret_cast<gpointer*>(&newest_view_));
    newest_view_ = view;
    g_object_add_weak_pointer(G_OBJECT(newest_view_), reinterpret_cast<gpointer*>(&newest_view_));
    g_object_unref(ucm);
    g_object_unref(ws);
    // Attached before the load below, so that even the first request carries its label. The copy
    // is freed together with the view.
    g_object_set_data_full(G_OBJECT(view), kLabelKey, g_strdup(d.label.c_str()), g_free);

    GtkWindow* win = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(win, d.title.c_str());
    gtk_window_set_default_size(win, static_cast<int>(d.width), static_cast<int>(d.height));
    gtk_window_set_resizable(win, d.resizable);
    gtk_window_set_decorated(win, d.decorations);
    gtk_window_set_deletable(win, d.closable);
    gtk_window_set_focus_on_map(win, d.focus);
    gtk_window_set_keep_above(win, d.alwaysOnTop);
    gtk_window_set_skip_taskbar_hint(win, d.skipTaskbar);
    if (d.center) gtk_window_set_position(win, GTK_WIN_POS_CENTER);
    // A position needs both coordinates; one alone is ignored.
    if (d.x && d.y) gtk_window_move(win, static_cast<int>(*d.x), static_cast<int>(*d.y));
    // The window takes ownership of the new view here, which is why GtkWindowImpl and newest_view_
    // hold no reference.
    gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view));

    // The object lives on the heap, so the address given to the signals stays valid when the
    // pointer is returned. Signals are connected before the load and before the window shows, so
    // the first events are not missed.
    auto impl = std::make_unique<GtkWindowImpl>(win, view, d.label, std::move(events), d);
    impl->apply_geometry();
    g_signal_connect(win, "configure-event", G_CALLBACK(GtkWindowImpl::on_configure), impl.get());
    g_signal_connect(win, "delete-event", G_CALLBACK(GtkWindowImpl::on_delete), impl.get());
  g_signal_connect(win, "destroy", G_CALLBACK(GtkWindowImpl::on_destroy), impl.get());
    g_signal_connect(win, "realize", G_CALLBACK(GtkWindowImpl::on_realize), impl.get());
    g_signal_connect(view, "button-press-event", G_CALLBACK(GtkWindowImpl::on_press), impl.get());
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(view, "decide-policy", G_CALLBACK(GtkWindowImpl::on_decide_policy), impl.get());
    g_signal_connect(view, "load-changed", G_CALLBACK(GtkWindowImpl::on_load_changed), impl.get());
    g_signal_connect(view, "load-failed", G_CALLBACK(GtkWindowImpl::on_load_failed), impl.get());
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(GtkWindowImpl::on_web_process_terminated), impl.get());
    // Swapped, so that the handler receives the window: a page that closes itself takes the same
    // path as close(), with on_delete() able to refuse.
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_window_close), win);

    if (d.maximized && d.resizable) gtk_window_maximize(win);
    if (d.fullscreen) gtk_window_fullscreen(win);
    webkit_web_view_load_uri(view, spec.url.c_str());
    if (d.visible) {
      gtk_widget_show_all(GTK_WIDGET(win));
      if (d.focus) gtk_window_present(win);
    } else {
      // The view is made visible inside the hidden window, so that a later focus(), which also
      // shows a hidden window, brings up the page and not an empty frame.
      gtk_widget_show(GTK_WIDGET(view));
    }
    return impl;
  }

  void run() override { g_main_loop_run(loop_); }
  void quit() override {
    if (loop_) g_main_loop_quit(loop_);
  }
  // Runs the task once on the main loop; GLib allows this call from other threads. The heap copy
  // belongs to the source, whose destroy function frees it even if the source is removed before it
  // ran.
  void post(std::function<void()> task) override {
    auto* t = new std::function<void()>(std::move(task));
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        t, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }
  // Same ownership as post(). `ms` is a minimum, since a busy loop delays the task; once due, it
  // goes ahead of waiting post() tasks because its priority is higher.
  void post_after(unsigned ms, std::function<void()> task) override {
    auto* t = new std::function<void()>(std::move(task));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, ms,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        t, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }
  // A repeated call only replaces the handler; the signal sources are installed once and look up
  // end_requested_ when they fire. GLib runs them from the main loop and not inside the signal
  // handler, so the handler may do ordinary work. SIGTERM and SIGHUP do not end the process by
  // themselves any more.
  void on_end_requested(std::function<void()> handler) override {
    end_requested_ = std::move(handler);
    if (!signal_sources_.empty()) return;
    for (int signal : {SIGTERM, SIGHUP}) {
      signal_sources_.push_back(g_unix_signal_add(
          signal,
          [](gpointer self) -> gboolean {
            auto* p = static_cast<GtkPlatform*>(self);
            if (p->end_requested_) p->end_requested_();
            // Keeps the source, so a second signal is reported as well.
            return G_SOURCE_CONTINUE;
          },
          this));
    }
  }
  std::string engine_version() const override { return web_engine_version(); }
  context::UserBaseFolders user_folders() const override {
    return {g_get_user_config_dir(), g_get_user_data_dir(), g_get_user_cache_dir(), g_get_user_state_dir()};
  }

 private:
  PlatformSettings settings_;
  // A member of its own because WebKit and each PendingRequest refer to it by address.
  SchemeHandler handler_;
  std::function<void()> end_requested_;
  std::vector<guint> signal_sources_;
  WebKitWebContext* context_ = nullptr;
  WebKitWebView* newest_view_ = nullptr;  // weak: the newest web view, for windows that replace another
  GMainLoop* loop_ = nullptr;
};

}  // namespace

std::unique_ptr<Platform> make_platform() { return std::make_unique<GtkPlatform>(); }

// Needs neither a display nor a platform object, so it can be asked before init().
std::string web_engine_version() {
  // The library's own run-time version; zero would mean no usable engine.
  if (webkit_get_major_version() == 0) return {};
  return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

}  // namespace vantrel::fw
