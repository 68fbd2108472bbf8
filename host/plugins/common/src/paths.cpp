/*
 * Decides whether a path falls under a scope by first reducing it to a link-free absolute form and
 * then matching that text against glob patterns. The folder variables in patterns go through the
 * same resolution, so both sides of the comparison name real folders. Deny patterns are tried
 * before allow patterns, and a path that matches neither is refused. The result on success is the
 * resolved path, which callers should go on using, because the check was made on that one.
 */
#include <vantrel/plugins/common/paths.hpp>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::plugins {

namespace {

constexpr int kMaxLinks = 40;  // the kernel's own limit

// Empty parts vanish, so "/a//b/" gives "a" and "b". With front set, the parts go before what is
// still pending and keep their own order, as a link target needs.
void push_components(std::deque<std::string>& out, const std::string& path, bool front) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) parts.emplace_back(path.substr(i, j - i));
    i = j + 1;
  }
  if (front)
    out.insert(out.begin(), parts.begin(), parts.end());
  else
    out.insert(out.end(), parts.begin(), parts.end());
}

// The parent of "/" is "/" again, so surplus ".." components stay at the root as they do in the
// kernel.
std::string parent_of(const std::string& p) {
  auto pos = p.find_last_of('/');
  if (pos == 0 || pos == std::string::npos) return "/";
  return p.substr(0, pos);
}

std::string join(const std::string& dir, const std::string& name) {
  std::string out;
  out.reserve(dir.size() + name.size() + 1);
  out.append(dir);
  if (out.empty() || out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

}  // namespace

// Walks the components one at a time. Until the first missing component, cur is a path whose links
// have all been followed; the pending queue holds what is still to be applied, including parts
// that come from link targets.
Result<std::string> resolve_path(const std::string& path) {
  if (path.empty() || path[0] != '/') return fail("not an absolute path");
  if (path.find('\0') != std::string::npos) return fail("path holds a NUL byte");

  std::deque<std::string> pending;
  push_components(pending, path, false);
  std::string cur = "/";
  bool missing = false;
  int links = 0;

  while (!pending.empty()) {
    std::string c = std::move(pending.front());
    pending.pop_front();
    if (c == ".") continue;
    if (c == "..") {
      if (missing) return fail("\"..\" after a folder that does not exist");
      cur = parent_of(cur);
      continue;
    }
    std::string next = join(cur, c);
    // Nothing can exist below a missing folder, so the rest is appended without asking the file
    // system.
    if (missing) {
      cur = std::move(next);
      continue;
    }
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and hide that there was one.
    if (lstat(next.c_str(), &st) != 0) {
      // Only "does not exist" is tolerated. Other errors, such as a folder that may not be
      // searched, leave the real target unknown and so fail.
      if (errno == ENOENT) {
        missing = true;
        cur = std::move(next);
        continue;
      }
      return fail(std::string("cannot resolve: ") + std::strerror(errno));
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return fail("too many symbolic links");
      // The extra byte shows truncation: a result that fills the whole buffer means the target is
      // longer than lstat reported. Some links report size 0, and those get room for 255 bytes.
      std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
      ssize_t n = readlink(next.c_str(), buf.data(), buf.size());
      if (n < 0) return fail(std::string("cannot read link: ") + std::strerror(errno));
      if (static_cast<std::size_t>(n) >= buf.size()) return fail("link target changed while reading");
      std::string target(buf.data(), static_cast<std::size_t>(n));
      // An absolute target restarts at the root; a relative one continues from cur, the folder
      // holding the link. With /a/l -> ../b, the path /a/l/x leaves cur at "/a" and pending as
      // "..", "b", "x", which ends in /b/x.
      if (!target.empty() && target[0] == '/') cur.assign(1, '/');
      push_components(pending, target, true);
      continue;
    }
    if (!pending.empty() && !S_ISDIR(st.st_mode)) {
      // "file/.." or "file/x": the kernel refuses these, so do we.
      return fail("a component is not a folder");
    }
    cur = std::move(next);
  }
  return cur;
}

bool path_glob(const char* p, const char* s) {
  if (*p == '\0') return *s == '\0';
  // The double star must be tested before the single one, which would otherwise take its first
  // character.
  if (p[0] == '*' && p[1] == '*') {
    for (const char* t = s;; ++t) {
      if (path_glob(p + 2, t)) return true;
      if (*t == '\0') return false;
    }
  }
  if (*p == '*') {
    for (const char* t = s;; ++t) {
      if (path_glob(p + 1, t)) return true;
      if (*t == '\0' || *t == '/') return false;
    }
  }
  // When the path ends before the pattern, the characters differ and the recursion stops, so it
  // does not run past the terminator.
  return *p == *s && path_glob(p + 1, s + 1);
}

std::vector<std::string> scope_path_patterns(const fw::Json& scope, const char* list, const fw::AppPaths& folders) {
  std::vector<std::string> out;
  if (!scope.is_object() || !scope.contains(list) || !scope[list].is_array()) return out;
  const std::map<std::string, std::string> vars = {{"$APPCONFIG", folders.config},     {"$APPDATA", folders.data},
                                                   {"$APPLOCALDATA", folders.local_data}, {"$APPCACHE", folders.cache},
                                                   {"$APPLOG", folders.log}};
  for (const auto& e : scope[list]) {
    std::string pat;
    if (e.is_string())
      pat = e.get<std::string>();
    else if (e.is_object() && e.contains("path") && e["path"].is_string())
      pat = e["path"].get<std::string>();
    else
      continue;
    if (pat.empty()) continue;
    if (pat[0] == '$') {
      auto slash = pat.find('/');
      // The whole first component must equal a variable name, so "$APPDATAX/a" is not taken for
      // $APPDATA.
      auto var = vars.find(pat.substr(0, slash));
      if (var == vars.end() || var->second.empty()) continue;  // unknown folder: matches nothing
      auto base = resolve_path(var->second);
      if (!base) continue;
      pat = *base + (slash == std::string::npos ? "" : pat.substr(slash));
    } else if (pat[0] != '/') {
      continue;
    }
    out.push_back(std::move(pat));
  }
  return out;
}

Result<std::string> path_in_scope(const fw::Json& scope, const std::string& path, const fw::AppPaths& folders) {
  auto resolved = resolve_path(path);
  if (!resolved) return resolved;
  for (const auto& d : scope_path_patterns(scope, "deny", folders))
    if (path_glob(d.c_str(), resolved->c_str())) return fail("denied by the scope");
  for (const auto& a : scope_path_patterns(scope, "allow", folders))
    if (path_glob(a.c_str(), resolved->c_str())) return resolved;
  return fail("not in the scope");
}

}  // namespace vantrel::plugins
