// GTK's native dialogs: GtkFileChooserNative (the desktop's own file chooser through
// the portal where there is one) and GtkMessageDialog, both asynchronous on the main loop.
#include <vantrel/plugins/dialog.hpp>

#include <algorithm>
#include <cctype>

#include <gtk/gtk.h>

namespace vantrel::plugins::dialog {

namespace {

// Yields null both for a null parent and for an object that is not a GtkWindow, and the dialogs
// then open without a parent. The type test reads the object itself, so a non-null pointer must
// still be alive.
GtkWindow* as_window(void* parent) { return parent && GTK_IS_WINDOW(parent) ? GTK_WINDOW(parent) : nullptr; }

// Turns each Filter into one GtkFileFilter. Patterns are matched by case, so "Png" is added twice,
// as "*.png" and "*.PNG".
void add_filters(GtkFileChooser* chooser, const std::vector<Filter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    std::string label = f.name;
    for (const auto& ext : f.extensions) {
      // Prefixing these with "*." would shut out names that have no dot, so they become the plain
      // pattern "*".
      if (ext == "*" || ext.empty()) {
        gtk_file_filter_add_pattern(filter, "*");
        continue;
      }
      std::string lower = ext, upper = ext;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
      gtk_file_filter_add_pattern(filter, ("*." + lower).c_str());
      // An extension without letters, such as "7", is the same in both cases and needs one
      // pattern.
      if (upper != lower) gtk_file_filter_add_pattern(filter, ("*." + upper).c_str());
    }
    gtk_file_filter_set_name(filter, label.empty() ? nullptr : label.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

// Takes three forms of default path: a bare name, an existing folder, or the path of a file.
// Nothing is set when the request has none.
void apply_default_path(GtkFileChooser* chooser, const FileRequest& req) {
  if (!req.default_path || req.default_path->empty()) return;
  const std::string& p = *req.default_path;
  // A bare "report.txt" names no folder, so it can only be a suggested name for saving and is
  // ignored when opening.
  if (p.find('/') == std::string::npos) {
    if (req.save) gtk_file_chooser_set_current_name(chooser, p.c_str());
    return;
  }
  // Must come before the split below, which would take the last folder of "/tmp/out" for a file
  // name.
  if (g_file_test(p.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, p.c_str());
    return;
  }
  // "/tmp/out/a.txt" splits into "/tmp/out" and "a.txt". Both strings are newly allocated and
  // freed at the end.
  gchar* dir = g_path_get_dirname(p.c_str());
  gchar* base = g_path_get_basename(p.c_str());
  // When the folder does not exist the chooser keeps its own starting folder, and a save still
  // gets the suggested name.
  if (g_path_is_absolute(dir) && g_file_test(dir, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, dir);
  if (req.save)
    gtk_file_chooser_set_current_name(chooser, base);
  else if (g_path_is_absolute(p.c_str()))
    gtk_file_chooser_set_filename(chooser, p.c_str());
  g_free(dir);
  g_free(base);
}

// Carries the callback through the signal's untyped data pointer: choose_files allocates it and
// on_file_response frees it.
struct FileCtx {
  std::function<void(std::optional<std::vector<std::string>>)> done;
};

// Owns the context from its first line, so it may run only once per dialog. Responses other than
// accept give nullopt.
void on_file_response(GtkNativeDialog* native, gint response, gpointer data) {
  std::unique_ptr<FileCtx> ctx(static_cast<FileCtx*>(data));
  std::optional<std::vector<std::string>> out;
  if (response == GTK_RESPONSE_ACCEPT) {
    std::vector<std::string> paths;
    // The caller owns the list and its strings: each string is freed once copied, the list cells
    // afterwards.
    GSList* list = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
    for (GSList* l = list; l; l = l->next) {
      paths.emplace_back(static_cast<char*>(l->data));
      g_free(l->data);
    }
    g_slist_free(list);
    // An accepted dialog without any path also counts as no choice, so the callback never gets an
    // empty vector.
    if (!paths.empty()) out = std::move(paths);
  }
  // Drops the reference that choose_files got on creation. The native chooser is not a widget, so
  // it is unreferenced, not destroyed.
  g_object_unref(native);
  ctx->done(std::move(out));
}

struct MessageCtx {
  std::function<void(std::optional<bool>)> done;
};

// Gives true for OK, false for the cancel button and nullopt for any other ending, such as closing
// the window.
void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<MessageCtx> ctx(static_cast<MessageCtx*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (response == GTK_RESPONSE_OK) return ctx->done(true);
  if (response == GTK_RESPONSE_CANCEL) return ctx->done(false);
  ctx->done(std::nullopt);
}

class GtkBackend final : public Backend {
 public:
  void choose_files(void* parent, const FileRequest& req,
                    std::function<void(std::optional<std::vector<std::string>>)> done) override {
    // Saving wins when a request asks for both saving and a directory.
    GtkFileChooserAction action = req.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : req.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                  : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(req.title.c_str(), as_window(parent), action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (req.save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_create_folders(chooser, req.can_create_directories ? TRUE : FALSE);
    gtk_file_chooser_set_select_multiple(chooser, req.multiple ? TRUE : FALSE);
    add_filters(chooser, req.filters);
    apply_default_path(chooser, req);
    // Showing returns at once, so the callback moves to the heap and is called later from the main
    // loop.
    g_signal_connect(native, "response", G_CALLBACK(on_file_response), new FileCtx{std::move(done)});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  }

  void show_message(void* parent, const MessageRequest& req, std::function<void(std::optional<bool>)> done) override {
    // Error and warning decide first. Otherwise a cancel label makes the message a question, and
    // without one it is plain information.
    GtkMessageType type = req.kind == Kind::Error     ? GTK_MESSAGE_ERROR
                          : req.kind == Kind::Warning ? GTK_MESSAGE_WARNING
                          : req.cancel_label          ? GTK_MESSAGE_QUESTION
                                                      : GTK_MESSAGE_INFO;
    // The message is shown as plain text, never as markup.
    GtkWidget* dialog = gtk_message_dialog_new(as_window(parent),
                                               static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               type, GTK_BUTTONS_NONE, "%s", req.message.c_str());
    if (!req.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), req.title.c_str());
    // Without a cancel label only the OK button exists, so false cannot come from a button.
    if (req.cancel_label) gtk_dialog_add_button(GTK_DIALOG(dialog), req.cancel_label->c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), req.ok_label.c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), new MessageCtx{std::move(done)});
    gtk_widget_show(dialog);
  }
};

}  // namespace

std::unique_ptr<Backend> make_gtk_backend() { return std::make_unique<GtkBackend>(); }

}  // namespace vantrel::plugins::dialog
