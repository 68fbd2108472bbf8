/*
 * Carries out a page's file-writing commands on the host. invoke picks a handler by command name;
 * the handler decodes its arguments, has check resolve and admit every path, and then works on the
 * resolved path with POSIX or std::filesystem calls. Each handler answers once, before it returns,
 * with null, a number or an error text. Files opened by create live in the application's resource
 * table and are found again by id, so write and ftruncate need no path check of their own. setup
 * must run before any command.
 */
#include <vantrel/plugins/fs.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vantrel/plugins/common/args.hpp>
#include <vantrel/plugins/common/paths.hpp>
#include <vantrel/plugins/common/saved_files.hpp>

namespace vantrel::plugins {

namespace {

using fw::Bytes;
using fw::Json;

// Sole owner of one descriptor, closed when the object dies. Copying is off because two copies
// would close the same number twice, and by then it could belong to another file.
struct FileHandle {
  int fd = -1;
  explicit FileHandle(int f) : fd(f) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads errno as it is now, so call it right after the failed call, before another one can change
// it.
std::string errno_text() { return std::strerror(errno); }

class FsPlugin final : public fw::Plugin {
 public:
  std::string name() const override { return "fs"; }

  std::optional<std::string> setup(fw::AppHandle& app) override {
    // Not owned: the handle must outlive the plug-in. A null pointer also tells invoke that setup
    // has not run.
    app_ = &app;
    return std::nullopt;
  }

  void invoke(fw::Invocation inv) override {
    if (!app_) return inv.reply->reject("fs: plug-in not set up");
    const std::string& c = inv.command;
    if (c == "write_file") return write_file(inv, false);
    if (c == "write_text_file") return write_file(inv, true);
    if (c == "create") return create(inv);
    if (c == "write") return write(inv);
    if (c == "ftruncate") return ftruncate(inv);
    if (c == "truncate") return truncate(inv);
    if (c == "mkdir") return mkdir(inv);
    if (c == "remove") return remove(inv);
    if (c == "rename") return rename(inv);
    if (c == "copy_file") return copy_file(inv);
    inv.reply->reject("fs: unknown command " + c);
  }

 private:
  // ---- scope
  // The resolved path when `path` may be written, else the refusal text.
  Result<std::string> check(const fw::Invocation& inv, const std::string& path) const {
    // The same text serves a path that cannot be resolved and one outside the scope, so the page
    // cannot tell the two apart.
    const std::string refusal = "forbidden path: " + path;
    auto resolved = resolve_path(path);
    if (!resolved) return fail(refusal);
    // A file chosen in the save dialog passes without the scope. The lookup uses the resolved
    // path, so it has to be remembered in that form.
    if (saved_files::contains(*resolved)) return *resolved;
    auto allowed = path_in_scope(inv.global_scope, *resolved, app_->paths());
    if (!allowed) return fail(refusal);
    return *allowed;
  }

  // Returns a reference, either into `args`, which must outlive its use, or to the static empty
  // object. Options that are missing or not an object count as empty, so the defaults apply.
  static const Json& options_of(const Json& args) {
    static const Json empty = Json::object();
    if (args.is_object() && args.contains("options") && args["options"].is_object()) return args["options"];
    return empty;
  }

  // ---- write_file / write_text_file
  void write_file(fw::Invocation& inv, bool text) {
    // Both forms of the call are first reduced to path, options and data, and everything after
    // that is shared. In the raw form `text` changes only the command name in messages, since the
    // bytes are written as they come.
    const char* cmd = text ? "write_text_file" : "write_file";
    std::string path;
    Json options = Json::object();
    Bytes data;
    if (inv.raw) {
      auto h = find_header(inv.headers, "path");
      if (!h) return inv.reply->reject(std::string(cmd) + ": missing header `path`");
      auto decoded = percent_decode(*h);
      if (!decoded) return inv.reply->reject(std::string(cmd) + ": header `path`: " + decoded.error());
      path = *decoded;
      // An empty header counts as no options.
      if (auto o = find_header(inv.headers, "options"); o && !o->empty()) {
        // Plain JSON is tried first, then the decoded text: {"append":true} parses at once, while
        // %7B%22append%22%3Atrue%7D needs the second try. Parsing is told not to throw and marks
        // bad text as discarded.
        options = Json::parse(*o, nullptr, false);
        if (options.is_discarded()) {
          auto od = percent_decode(*o);
          // Text that cannot be decoded becomes JSON null, which the object test below refuses.
          options = od ? Json::parse(*od, nullptr, false) : Json(nullptr);
        }
        if (options.is_discarded() || !options.is_object())
          return inv.reply->reject(std::string(cmd) + ": header `options` is not a JSON object");
      }
      data = std::move(*inv.raw);
    } else {
      auto p = arg_string(inv.args, "path");
      if (!p) return inv.reply->reject(std::string(cmd) + ": " + p.error());
      path = *p;
      if (!inv.args.contains("data")) return inv.reply->reject(std::string(cmd) + ": missing argument `data`");
      const Json& d = inv.args["data"];
      // write_file goes on to json_bytes with whatever type it got; only the text command insists
      // on a string here.
      if (text && !d.is_string()) return inv.reply->reject(std::string(cmd) + ": argument `data` must be a string");
      auto bytes = json_bytes(d, "data");
      if (!bytes) return inv.reply->reject(std::string(cmd) + ": " + bytes.error());
      data = std::move(*bytes);
      options = options_of(inv.args);
    }
    auto append = arg_opt_bool(options, "append", false);
    auto create = arg_opt_bool(options, "create", true);
    auto create_new = arg_opt_bool(options, "createNew", false);
    if (!append || !create || !create_new)
      return inv.reply->reject(std::string(cmd) + ": bad options: " +
                               (!append ? append.error() : !create ? create.error() : create_new.error()));
    // JSON has no octal numbers, so a page sends 420 for 0644, and 4095 (07777) is the highest
    // value taken. The mode matters only when the file is created, and the process umask still
    // applies.
    mode_t mode = 0644;
    if (options.contains("mode") && !options["mode"].is_null()) {
      auto m = arg_int(options, "mode");
      if (!m || *m < 0 || *m > 07777) return inv.reply->reject(std::string(cmd) + ": bad option `mode`");
      mode = static_cast<mode_t>(*m);
    }

    // Comes after all argument checks and before the first file call, so a refused command leaves
    // the disk untouched.
    auto resolved = check(inv, path);
    if (!resolved) return inv.reply->reject(resolved.error());
    // The path is already resolved, so its last part should not be a link. If one has appeared
    // there since, O_NOFOLLOW makes the open fail instead of writing elsewhere.
    int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW;
    // Without append an existing file is emptied as it is opened, so a write that fails later does
    // not bring the old content back.
    flags |= *append ? O_APPEND : O_TRUNC;
    // createNew creates the file even when `create` is false. With O_EXCL the system tests and
    // creates in one step, and an existing file is an error.
    if (*create || *create_new) flags |= O_CREAT;
    if (*create_new) flags |= O_EXCL;
    int fd = ::open(resolved->c_str(), flags, mode);
    if (fd < 0) return inv.reply->reject("failed to open file at path: " + path + " with error: " + errno_text());
    // Closes the descriptor on every return below.
    FileHandle f(fd);
    if (auto err = write_all(fd, data))
      return inv.reply->reject("failed to write file at path: " + path + " with error: " + *err);
    inv.reply->resolve(nullptr);
  }

  // One write may take fewer bytes than asked: of 10 bytes 4 may go first, then the remaining 6
  // from offset 4. Empty data succeeds without a call. After an error the bytes already written
  // stay in the file.
  static std::optional<std::string> write_all(int fd, const Bytes& data) {
    std::size_t done = 0;
    while (done < data.size()) {
      ssize_t n = ::write(fd, data.data() + done, data.size() - done);
      if (n < 0) {
        // A signal interrupted the call before anything was written, so the same piece is tried
        // again.
        if (errno == EINTR) continue;
        return errno_text();
      }
      done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
  }

  // ---- file handles
  void create(fw::Invocation& inv) {
    auto p = arg_string(inv.args, "path");
    if (!p) return inv.reply->reject("create: " + p.error());
    auto resolved = check(inv, *p);
    if (!resolved) return inv.reply->reject(resolved.error());
    int fd = ::open(resolved->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return inv.reply->reject("failed to create file at path: " + *p + " with error: " + errno_text());
    auto handle = std::make_shared<FileHandle>(fd);
    // The table holds the owning pointer and handles_ only a weak one, so the file closes once the
    // table lets go of it. A strong pointer here would keep it open.
    std::uint32_t rid = app_->resources().add(handle);
    handles_[rid] = handle;
    inv.reply->resolve(rid);
  }

  // Finds only files made by create, so an id that names another kind of resource gives null. The
  // returned pointer keeps the descriptor open while a command uses it.
  std::shared_ptr<FileHandle> handle(std::uint32_t rid) {
    auto it = handles_.find(rid);
    if (it == handles_.end()) return nullptr;
    auto h = it->second.lock();
    // The handle is valid only while the resource table still holds this very object.
    if (!h || app_->resources().get(rid) != std::static_pointer_cast<void>(h)) {
      // The resource was closed or its id now names something else, so the stale entry goes.
      handles_.erase(it);
      return nullptr;
    }
    return h;
  }

  void write(fw::Invocation& inv) {
    Json args = inv.args;
    Bytes data;
    if (inv.raw) {
      auto h = find_header(inv.headers, "rid");
      if (!h) return inv.reply->reject("write: missing header `rid`");
      // The header text is parsed as JSON, turning "7" into the number 7, so both forms share the
      // id check below.
      args = Json{{"rid", Json::parse(*h, nullptr, false)}};
      data = std::move(*inv.raw);
    } else {
      if (!args.is_object() || !args.contains("data")) return inv.reply->reject("write: missing argument `data`");
      auto b = json_bytes(args["data"], "data");
      if (!b) return inv.reply->reject("write: " + b.error());
      data = std::move(*b);
    }
    auto rid = arg_id(args, "rid");
    if (!rid) return inv.reply->reject("write: " + rid.error());
    auto h = handle(*rid);
    if (!h) return inv.reply->reject("write: unknown file resource id " + std::to_string(*rid));
    // Writes at the handle's current position, so successive calls follow one another in the file.
    if (auto err = write_all(h->fd, data)) return inv.reply->reject("write: " + *err);
    // write_all either wrote everything or failed, so the full size is the count.
    inv.reply->resolve(data.size());
  }

  // A missing or null length means 0, which empties the file. A length beyond the current size
  // extends the file with zero bytes.
  static Result<off_t> length_arg(const Json& args) {
    if (!args.is_object() || !args.contains("len") || args["len"].is_null()) return off_t{0};
    auto n = arg_int(args, "len");
    if (!n || *n < 0) return fail("argument `len` must be a non-negative integer");
    return static_cast<off_t>(*n);
  }

  void ftruncate(fw::Invocation& inv) {
    auto rid = arg_id(inv.args, "rid");
    if (!rid) return inv.reply->reject("ftruncate: " + rid.error());
    auto len = length_arg(inv.args);
    if (!len) return inv.reply->reject("ftruncate: " + len.error());
    auto h = handle(*rid);
    if (!h) return inv.reply->reject("ftruncate: unknown file resource id " + std::to_string(*rid));
    // The leading :: is needed here, as in mkdir, because the member of the same name hides the
    // system call. The write position does not move: after 100 bytes and a cut to 0, the next
    // write still starts at offset 100.
    if (::ftruncate(h->fd, *len) != 0) return inv.reply->reject("ftruncate: " + errno_text());
    inv.reply->resolve(nullptr);
  }

  // ---- path commands
  void truncate(fw::Invocation& inv) {
    auto p = arg_string(inv.args, "path");
    if (!p) return inv.reply->reject("truncate: " + p.error());
    auto len = length_arg(inv.args);
    if (!len) return inv.reply->reject("truncate: " + len.error());
    auto resolved = check(inv, *p);
    if (!resolved) return inv.reply->reject(resolved.error());
    // No O_CREAT, so a missing file is an error. Cutting through a descriptor lets O_NOFOLLOW
    // apply, which the path-based system call has no way to ask for.
    int fd = ::open(resolved->c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return inv.reply->reject("failed to truncate file at path: " + *p + " with error: " + errno_text());
    FileHandle f(fd);
    if (::ftruncate(fd, *len) != 0)
      return inv.reply->reject("failed to truncate file at path: " + *p + " with error: " + errno_text());
    inv.reply->resolve(nullptr);
  }

  void mkdir(fw::Invocation& inv) {
    auto p = arg_string(inv.args, "path");
    if (!p) return inv.reply->reject("mkdir: " + p.error());
    const Json& o = options_of(inv.args);
    auto recursive = arg_opt_bool(o, "recursive", false);
    if (!recursive) return inv.reply->reject("mkdir: bad options: " + recursive.error());
    // 493 in JSON terms.
    mode_t mode = 0755;
    if (o.contains("mode") && !o["mode"].is_null()) {
      auto m = arg_int(o, "mode");
      if (!m || *m < 0 || *m > 07777) return inv.reply->reject("mkdir: bad option `mode`");
      mode = static_cast<mode_t>(*m);
    }
    auto resolved = check(inv, *p);
    if (!resolved) return inv.reply->reject(resolved.error());
    // The recursive form accepts a directory that already exists; the plain form fails on it, and
    // also when the parent is missing.
    if (*recursive) {
      std::error_code ec;
      // This call takes no mode, so the chmod after it sets one on the last directory, not cut by
      // the umask. Parents made on the way keep the default permissions.
      std::filesystem::create_directories(*resolved, ec);
      if (ec) return inv.reply->reject("failed to create directory at path: " + *p + " with error: " + ec.message());
      ::chmod(resolved->c_str(), mode);
    } else if (::mkdir(resolved->c_str(), mode) != 0) {
      return inv.reply->reject("failed to create directory at path: " + *p + " with error: " + errno_text());
    }
    inv.reply->resolve(nullptr);
  }

  void remove(fw::Invocation& inv) {
    auto p = arg_string(inv.args, "path");
    if (!p) return inv.reply->reject("remove: " + p.error());
    auto recursive = arg_opt_bool(options_of(inv.args), "recursive", false);
    if (!recursive) return inv.reply->reject("remove: bad options: " + recursive.error());
    auto resolved = check(inv, *p);
    if (!resolved) return inv.reply->reject(resolved.error());
    std::error_code ec;
    if (*recursive) {
      // A path that does not exist is no error here, so removing it recursively succeeds.
      std::filesystem::remove_all(*resolved, ec);  // does not follow links inside
    } else if (!std::filesystem::remove(*resolved, ec) && !ec) {
      // For a missing path std::filesystem::remove returns false without an error; this turns it
      // into one. A directory that is not empty already sets `ec`.
      ec = std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (ec) return inv.reply->reject("failed to remove path: " + *p + " with error: " + ec.message());
    inv.reply->resolve(nullptr);
  }

  // Shared by rename and copy_file. Both paths must pass check before either is touched, and the
  // messages quote them as given.
  void two_paths(fw::Invocation& inv, const char* cmd, const char* from_key, const char* to_key, bool copy) {
    auto from = arg_string(inv.args, from_key);
    if (!from) return inv.reply->reject(std::string(cmd) + ": " + from.error());
    auto to = arg_string(inv.args, to_key);
    if (!to) return inv.reply->reject(std::string(cmd) + ": " + to.error());
    auto rf = check(inv, *from);
    if (!rf) return inv.reply->reject(rf.error());
    auto rt = check(inv, *to);
    if (!rt) return inv.reply->reject(rt.error());
    std::error_code ec;
    // Both operations replace an existing target file. A rename between file systems fails; there
    // is no fall-back to copying.
    if (copy)
      std::filesystem::copy_file(*rf, *rt, std::filesystem::copy_options::overwrite_existing, ec);
    else
      std::filesystem::rename(*rf, *rt, ec);
    if (ec)
      return inv.reply->reject(std::string(copy ? "failed to copy " : "failed to rename ") + *from + " to " + *to +
                               " with error: " + ec.message());
    inv.reply->resolve(nullptr);
  }

  void rename(fw::Invocation& inv) { two_paths(inv, "rename", "oldPath", "newPath", false); }
  void copy_file(fw::Invocation& inv) { two_paths(inv, "copy_file", "fromPath", "toPath", true); }

  fw::AppHandle* app_ = nullptr;
  // Entries whose file has been closed stay until handle next looks up their id.
  std::map<std::uint32_t, std::weak_ptr<FileHandle>> handles_;
};

}  // namespace

fw::PluginPtr make_fs_plugin() { return std::make_unique<FsPlugin>(); }

}  // namespace vantrel::plugins
