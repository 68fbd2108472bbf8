/*
 * Turns a decoded request path into a file below one root folder and wraps its bytes in a
 * response. serve asks resolve for a file and falls back to the root's index.html when there is
 * none, whether the path was missing, refused or a folder. The root is made canonical once, in the
 * constructor, because resolve compares canonical paths by their text. An empty root switches the
 * whole class off.
 */
#include "server/static_files.hpp"

#include <fstream>
#include <map>
#include <sstream>

namespace sim::server {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  // An empty file gives an empty string, not nullopt; nullopt is kept for a file that cannot be
  // opened.
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

StaticFiles::StaticFiles(fs::path root) {
  if (root.empty()) return;
  std::error_code ec;
  auto canonical = fs::canonical(root, ec);
  // A root that does not exist ends up empty, which makes enabled() false and serve answer
  // nothing.
  root_ = ec ? fs::path() : canonical;
}

std::string StaticFiles::contentTypeFor(const fs::path& file) {
  static const std::map<std::string, std::string> kTypes = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
      {".json", "application/json"}, {".map", "application/json"},
      {".svg", "image/svg+xml"}, {".png", "image/png"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
      {".gif", "image/gif"}, {".webp", "image/webp"}, {".ico", "image/x-icon"},
      {".woff2", "font/woff2"}, {".woff", "font/woff"}, {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"}, {".wasm", "application/wasm"},
      {".mp3", "audio/mpeg"}, {".wav", "audio/wav"}, {".ogg", "audio/ogg"}};
  // The lookup is case-sensitive: "a.PNG" is sent as application/octet-stream.
  const auto it = kTypes.find(file.extension().string());
  return it == kTypes.end() ? "application/octet-stream" : it->second;
}

std::optional<fs::path> StaticFiles::resolve(std::string_view decodedPath) const {
  // File system calls end a name at the first NUL, so the path opened would differ from the one
  // checked.
  if (decodedPath.find('\0') != std::string_view::npos) return std::nullopt;
  fs::path rel;
  std::size_t i = 0;
  while (i < decodedPath.size()) {
    auto j = decodedPath.find('/', i);
    if (j == std::string_view::npos) j = decodedPath.size();
    const auto seg = decodedPath.substr(i, j - i);
    if (seg == "..") return std::nullopt;
    if (!seg.empty() && seg != ".") rel /= std::string(seg);
    i = j + 1;
  }
  // "/" leaves no segments and so no file, which sends serve to index.html.
  if (rel.empty()) return std::nullopt;
  std::error_code ec;
  // Canonicalising follows symbolic links, so the prefix check below sees where the file really
  // is. It also fails for a path that does not exist.
  const auto full = fs::canonical(root_ / rel, ec);
  if (ec || !fs::is_regular_file(full, ec)) return std::nullopt;
  // A link inside the folder must not lead outside it.
  const auto rootText = root_.string() + "/";
  // The slash added to the root matters: without it a root of "/srv/app" would also accept
  // "/srv/app-old/x".
  if (full.string().compare(0, rootText.size(), rootText) != 0) return std::nullopt;
  return full;
}

std::optional<Response> StaticFiles::serve(std::string_view decodedPath) const {
  if (!enabled()) return std::nullopt;
  auto file = resolve(decodedPath);
  if (!file) {
    std::error_code ec;
    const auto index = root_ / "index.html";
    if (!fs::is_regular_file(index, ec)) return std::nullopt;
    file = index;
  }
  auto content = readFile(*file);
  if (!content) return std::nullopt;
  Response r;
  r.raw = std::move(*content);
  r.contentType = contentTypeFor(*file);
  // no-cache lets a browser store the file but makes it revalidate before reuse, so a rebuilt page
  // is picked up.
  r.headers.emplace_back("Cache-Control", "no-cache");
  return r;
}

}  // namespace sim::server
