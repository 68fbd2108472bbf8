#pragma once
// The "dialog" plug-in: the desktop's native file dialogs and message boxes, parented
// on the calling window. Arguments may sit at the top level or under "options".
//
//   plugin:dialog|save    {"options": {"title", "defaultPath", "filters": [{"name": "XLSX",
//                          "extensions": ["xlsx"]}], "canCreateDirectories": true}}
//                         -> "<chosen path>" | null (cancelled). The chosen file stays
//                            writable by the "fs" plug-in for the rest of the run.
//   plugin:dialog|open    {"options": {"title", "defaultPath", "filters", "multiple": false,
//                          "directory": false}}
//                         -> "<path>" | ["<path>", ...] (multiple) | null (cancelled)
//   plugin:dialog|message {"message", "title", "kind": "info"|"warning"|"error", "okLabel"}
//                         -> true (OK) | null (dismissed)
//   plugin:dialog|ask     {"message", "title", "kind", "okLabel": "Yes", "cancelLabel": "No"}
//   plugin:dialog|confirm {"message", "title", "kind", "okLabel": "Ok", "cancelLabel": "Cancel"}
//                         -> true | false by the button pressed, null when dismissed

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <vantrel/framework/plugin.hpp>

namespace vantrel::plugins {

namespace dialog {

struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

struct FileRequest {
  bool save = false;
  std::string title;
  std::optional<std::string> default_path;
  std::vector<Filter> filters;
  bool multiple = false;
  bool directory = false;
  bool can_create_directories = true;
};

enum class Kind { Info, Warning, Error };

struct MessageRequest {
  std::string title;
  std::string message;
  Kind kind = Kind::Info;
  std::string ok_label;
  std::optional<std::string> cancel_label;  // absent: one button
};

// The native side; the GTK one is the default, tests give their own.
class Backend {
 public:
  virtual ~Backend() = default;
  // `done` gets the chosen paths, or nothing when cancelled.
  virtual void choose_files(void* parent, const FileRequest& req,
                            std::function<void(std::optional<std::vector<std::string>>)> done) = 0;
  // `done` gets true (OK), false (the cancel button) or nothing (dismissed).
  virtual void show_message(void* parent, const MessageRequest& req, std::function<void(std::optional<bool>)> done) = 0;
};

std::unique_ptr<Backend> make_gtk_backend();

}  // namespace dialog

fw::PluginPtr make_dialog_plugin();
fw::PluginPtr make_dialog_plugin(std::unique_ptr<dialog::Backend> backend);

}  // namespace vantrel::plugins
