/*
 * Translates dialog commands from a page into requests for a native backend and turns the
 * backend's answer into the JSON reply. Arguments are read and checked in full before the backend
 * is called, so a malformed call never opens a dialog. The answer arrives through a callback that
 * may run after the command has returned, so it owns what it needs. A file picked for saving is
 * also entered in the shared list of saved files before the page learns its path.
 */
#include <vantrel/plugins/dialog.hpp>

#include <vantrel/plugins/common/args.hpp>
#include <vantrel/plugins/common/paths.hpp>
#include <vantrel/plugins/common/saved_files.hpp>

namespace vantrel::plugins {

namespace {

using fw::Json;

// The result refers into args and must not outlive it. If "options" is present but not an object,
// the arguments are read from the top level.
const Json& options_of(const Json& args) {
  if (args.is_object() && args.contains("options") && args["options"].is_object()) return args["options"];
  return args;
}

Result<std::vector<dialog::Filter>> filters_of(const Json& o) {
  std::vector<dialog::Filter> out;
  // Absent and null both mean no filters, which is not an error.
  if (!o.is_object() || !o.contains("filters") || o["filters"].is_null()) return out;
  const Json& f = o["filters"];
  if (!f.is_array()) return fail("`filters` must be a list");
  for (const auto& e : f) {
    if (!e.is_object() || !e.contains("extensions") || !e["extensions"].is_array())
      return fail("each filter needs `name` and `extensions`");
    dialog::Filter filter;
    // The name is optional in practice: a missing or non-text one leaves it empty, while a missing
    // extension list fails the call.
    if (e.contains("name") && e["name"].is_string()) filter.name = e["name"].get<std::string>();
    for (const auto& x : e["extensions"]) {
      if (!x.is_string()) return fail("filter extensions must be texts");
      filter.extensions.push_back(x.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return out;
}

class DialogPlugin final : public fw::Plugin {
 public:
  explicit DialogPlugin(std::unique_ptr<dialog::Backend> backend) : backend_(std::move(backend)) {}

  std::string name() const override { return "dialog"; }

  std::optional<std::string> setup(fw::AppHandle& app) override {
    // Keeps a plain pointer, so the application handle must outlive the plug-in's use.
    app_ = &app;
    return std::nullopt;
  }

  void invoke(fw::Invocation inv) override {
    if (!app_) return inv.reply->reject("dialog: plug-in not set up");
    const std::string& c = inv.command;
    if (c == "save" || c == "open") return files(inv, c == "save");
    if (c == "message" || c == "ask" || c == "confirm") return message(inv);
    inv.reply->reject("dialog: unknown command " + c);
  }

 private:
  // Serves both file commands; save decides the default title, which options count and the shape
  // of the answer.
  void files(fw::Invocation& inv, bool save) {
    const Json& o = options_of(inv.args);
    dialog::FileRequest req;
    req.save = save;
    auto title = arg_opt_string(o, "title");
    auto def = arg_opt_string(o, "defaultPath");
    auto filters = filters_of(o);
    auto multiple = arg_opt_bool(o, "multiple", false);
    auto directory = arg_opt_bool(o, "directory", false);
    auto create = arg_opt_bool(o, "canCreateDirectories", true);
    // Must come before the values are read below, since a failed result holds no value to
    // dereference. Successful results have an empty error text; with several bad arguments, the
    // first in this list is reported.
    for (const std::string* e : {&title.error(), &def.error(), &filters.error(), &multiple.error(),
                                 &directory.error(), &create.error()})
      if (!e->empty()) return inv.reply->reject("dialog: " + inv.command + ": " + *e);
    req.title = title->value_or(save ? "Save File" : "Open File");
    req.default_path = *def;
    req.filters = std::move(*filters);
    // These two options are still type-checked for "save" but have no effect there.
    req.multiple = !save && *multiple;
    req.directory = !save && *directory;
    req.can_create_directories = *create;

    // Copied because inv is gone once invoke returns. The callback does not capture the plug-in
    // itself either.
    auto reply = inv.reply;
    backend_->choose_files(app_->native_window(inv.window_label), req,
                           [reply, save, multiple = req.multiple](std::optional<std::vector<std::string>> paths) {
                             // A cancelled dialog and an empty selection look the same to the
                             // page: null.
                             if (!paths || paths->empty()) return reply->resolve(nullptr);
                             if (save) {
                               const std::string& chosen = paths->front();
                               // The list holds resolved paths, while the page gets the path as
                               // the dialog gave it. If resolving fails, the page still gets its
                               // path but no entry is made.
                               if (auto resolved = resolve_path(chosen)) saved_files::add(*resolved);
                               return reply->resolve(chosen);
                             }
                             // With "multiple" the answer is a list even for a single file, so the
                             // page can rely on its shape.
                             if (multiple) return reply->resolve(Json(*paths));
                             reply->resolve(paths->front());
                           });
  }

  // Serves the three message commands, which differ only in their button labels and in whether
  // there is a second button.
  void message(fw::Invocation& inv) {
    const Json& o = options_of(inv.args);
    dialog::MessageRequest req;
    auto text = arg_string(o, "message");
    if (!text) return inv.reply->reject("dialog: " + inv.command + ": " + text.error());
    auto title = arg_opt_string(o, "title");
    auto kind = arg_opt_string(o, "kind");
    auto ok = arg_opt_string(o, "okLabel");
    auto cancel = arg_opt_string(o, "cancelLabel");
    for (const std::string* e : {&title.error(), &kind.error(), &ok.error(), &cancel.error()})
      if (!e->empty()) return inv.reply->reject("dialog: " + inv.command + ": " + *e);
    req.message = *text;
    req.title = title->value_or("");
    const std::string k = kind->value_or("info");
    if (k == "info")
      req.kind = dialog::Kind::Info;
    else if (k == "warning")
      req.kind = dialog::Kind::Warning;
    else if (k == "error")
      req.kind = dialog::Kind::Error;
    else
      return inv.reply->reject("dialog: " + inv.command + ": `kind` must be info, warning or error");
    // Leaves cancel_label unset, which is what asks the backend for a single button; a
    // "cancelLabel" sent with this command is ignored.
    if (inv.command == "message") {
      req.ok_label = ok->value_or("Ok");
    } else if (inv.command == "ask") {
      req.ok_label = ok->value_or("Yes");
      req.cancel_label = cancel->value_or("No");
    } else {
      req.ok_label = ok->value_or("Ok");
      req.cancel_label = cancel->value_or("Cancel");
    }
    auto reply = inv.reply;
    backend_->show_message(app_->native_window(inv.window_label), req, [reply](std::optional<bool> answer) {
      // A dismissed box gives null and the cancel button gives false, so a page that needs the
      // difference must not just test for a falsy answer.
      if (!answer) return reply->resolve(nullptr);
      reply->resolve(*answer);
    });
  }

  std::unique_ptr<dialog::Backend> backend_;
  fw::AppHandle* app_ = nullptr;
};

}  // namespace

// Takes ownership of the backend, which then lives as long as the plug-in. It must not be null,
// because the commands call it unchecked.
fw::PluginPtr make_dialog_plugin(std::unique_ptr<dialog::Backend> backend) {
  return std::make_unique<DialogPlugin>(std::move(backend));
}

fw::PluginPtr make_dialog_plugin() { return make_dialog_plugin(dialog::make_gtk_backend()); }

}  // namespace vantrel::plugins
