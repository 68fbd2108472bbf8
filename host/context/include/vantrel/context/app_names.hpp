#pragma once
// Names derived from the application identifier ("id.co.vantrel"). Pure computation: nothing
// here reads the environment or touches the file system.

#include <string>
#include <string_view>

#include <vantrel/framework/plugin.hpp>

namespace vantrel::context {

// The single-instance names: identifier + "-sim", "-sic", "-siw". Where the platform has no
// named mutex or message window, the mutex name names the per-user lock and the window class
// name the local socket.
struct SingleInstanceNames {
  std::string mutex;         // "id.co.vantrel-sim"
  std::string window_class;  // "id.co.vantrel-sic"
  std::string window_name;   // "id.co.vantrel-siw"
};
SingleInstanceNames single_instance_names(std::string_view identifier);

// The per-user base folders (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME or
// their defaults), as the framework has found them.
struct UserBaseFolders {
  std::string config_home, data_home, cache_home, state_home;
};

// The application's folders, each base folder + "/" + identifier:
//   config     $APPCONFIG     config_home
//   data       $APPDATA       data_home
//   local_data $APPLOCALDATA  data_home (there is no roaming profile here)
//   cache      $APPCACHE      cache_home
//   log        $APPLOG        state_home
// A base folder that is empty or not absolute gives an empty folder name (unavailable) rather
// than a path relative to the working folder. An identifier that is empty or contains "/" or
// is "." or ".." gives empty names too.
fw::AppPaths app_folders(const UserBaseFolders& base, std::string_view identifier);

}  // namespace vantrel::context
