#pragma once
// The "fs" plug-in: the granted write commands, under the plug-in's global scope. The
// scope's variables name the application's folders: $APPCONFIG, $APPDATA,
// $APPLOCALDATA, $APPCACHE, $APPLOG (AppPaths). A "*" matches within one path
// component, so "$APPDATA/*" is what lies directly in the data folder. A file the
// user chose in the save dialog is writable for the rest of the run as well.
//
// Paths must be absolute. Each is resolved first (symbolic links followed, "." and
// ".." applied), and the resolved path is both checked and used; a path outside the
// scope is refused with "forbidden path: " + the path as given.
//
// Commands (answers null unless said):
//   write_file       raw bytes, bridge headers "path" (encodeURIComponent of the path) and
//                    optional "options" (JSON text, optionally URI-encoded);
//                    or JSON {"path", "data": [<byte>...] | "<text>", "options"}
//   write_text_file  the same, with text
//                      options: {"append": false, "create": true, "createNew": false, "mode": 420}
//   create           {"path"} -> <rid> of an open file handle (created or emptied)
//   write            {"rid", "data"} (or raw bytes with bridge header "rid") -> bytes written
//   ftruncate        {"rid", "len": 0}
//   truncate         {"path", "len": 0}
//   mkdir            {"path", "options": {"recursive": false, "mode": 493}}
//   remove           {"path", "options": {"recursive": false}}
//   rename           {"oldPath", "newPath"}       both inside the scope
//   copy_file        {"fromPath", "toPath"}       both inside the scope

#include <vantrel/framework/plugin.hpp>

namespace vantrel::plugins {

fw::PluginPtr make_fs_plugin();

}  // namespace vantrel::plugins
