/*
 * Derives the names and per-user folders that belong to one application identifier; a folder whose
 * base or identifier fails the checks comes out as an empty string.
 */
#include <vantrel/context/app_names.hpp>

namespace vantrel::context {

namespace {

bool usable_identifier(std::string_view id) {
  return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
         id.find('\0') == std::string_view::npos;
}

std::string join(std::string_view base, std::string_view id) {
  // Relative bases are rejected too, so a non-empty result is an absolute path.
  if (base.empty() || base.front() != '/' || !usable_identifier(id)) return {};
  std::string out(base);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  // Only a base of "/" still ends in a slash here: "/" and "app" give "/app", not "//app".
  if (out.back() != '/') out += '/';
  out += id;
  return out;
}

}  // namespace

SingleInstanceNames single_instance_names(std::string_view identifier) {
  const std::string id(identifier);
  return {id + "-sim", id + "-sic", id + "-siw"};
}

fw::AppPaths app_folders(const UserBaseFolders& base, std::string_view identifier) {
  fw::AppPaths paths;
  paths.config = join(base.config_home, identifier);
  paths.data = join(base.data_home, identifier);
  // Same base as data, so both name one folder.
  paths.local_data = join(base.data_home, identifier);
  paths.cache = join(base.cache_home, identifier);
  paths.log = join(base.state_home, identifier);
  return paths;
}

}  // namespace vantrel::context
