/*
 * Keeps named files in one folder, replacing each as a whole so that a reader finds the old
 * contents or the new, not a mixture. JSON loading sits on the plain read, and JSON saving on the
 * plain write. A file that exists but cannot be used is copied aside on load; if the copy fails,
 * its name is remembered and later JSON saves skip it. A load must therefore come before the first
 * save for that protection to work.
 */
#include "workspace/data_files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace sim::workspace {
namespace fs = std::filesystem;

namespace {

std::string errnoText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// write may take only part of the bytes, so the loop continues from where it stopped; a signal
// before any byte was written just repeats the call.
bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string DataDir::path(const std::string& name) const { return (fs::path(folder_) / name).string(); }

std::optional<std::string> DataDir::write(const std::string& name, const std::string& bytes) const {
  const std::string target = path(name);
  // The temporary file sits beside its target because rename cannot cross file systems.
  const std::string temp = target + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errnoText("cannot create", temp);
  // The data is synced before the rename; otherwise a crash could leave the new name on incomplete
  // contents.
  if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
    // The message is built first because close and unlink may overwrite errno.
    const std::string err = errnoText("cannot write", temp);
    ::close(fd);
    ::unlink(temp.c_str());
    return err;
  }
  if (::close(fd) != 0) {
    const std::string err = errnoText("cannot write", temp);
    ::unlink(temp.c_str());
    return err;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const std::string err = errnoText("cannot replace", target);
    ::unlink(temp.c_str());
    return err;
  }
  // The rename itself is only durable once the folder's entry is on disk.
  const std::string folder = fs::path(target).parent_path().string();
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failure here is not reported: the new contents are already in place.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

// An empty result means two things: with error untouched the file is not there, with error set it
// could not be read. Callers must pass error in empty.
std::optional<std::string> DataDir::read(const std::string& name, std::string& error) const {
  const std::string p = path(name);
  std::error_code ec;
  if (!fs::exists(p, ec)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    error = errnoText("cannot open", p);
    return std::nullopt;
  }
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) {
    error = errnoText("cannot read", p);
    return std::nullopt;
  }
  return out.str();
}

void DataDir::remove(const std::string& name) const {
  std::error_code ec;
  fs::remove(path(name), ec);
}

std::optional<nlohmann::json> DataDir::loadJson(const std::string& name, const char* area) const {
  if (!enabled()) return std::nullopt;
  std::string error;
  const auto bytes = read(name, error);
  if (!bytes && error.empty()) return std::nullopt;
  if (bytes) {
    // With exceptions off, bad JSON comes back as a discarded value. Valid JSON such as [1,2] is
    // refused too, as it is not an object.
    auto j = nlohmann::json::parse(*bytes, nullptr, false);
    if (!j.is_discarded() && j.is_object()) return j;
    error = "not a JSON object";
  }
  setAside(name, area, error);
  return std::nullopt;
}

void DataDir::setAside(const std::string& name, const char* area, const std::string& reason) const {
  // Keep what was there for whoever wants to look at it: the next save replaces the file.
  std::string aside = path(name) + ".corrupt";
  std::error_code ec;
  // Earlier copies are not overwritten: the names run .corrupt, .corrupt.2, up to .corrupt.999. If
  // the last is taken as well, the copy fails and the file becomes untouchable.
  for (int n = 2; fs::exists(aside, ec) && n < 1000; ++n) aside = path(name) + ".corrupt." + std::to_string(n);
  fs::copy_file(path(name), aside, fs::copy_options::none, ec);
  if (ec) untouchable_.insert(name);
  const std::string kept = ec ? "could not keep a copy (" + ec.message() + "), so the file is left as it is"
                              : "a copy is kept at " + aside;
  std::fprintf(stderr, "vantrel-sim: %s: %s: %s; starting from the seed (%s)\n", area, path(name).c_str(),
               reason.c_str(), kept.c_str());
}

// Callers get no result: a failed write is only printed, and the program carries on with what it
// holds in memory.
void DataDir::saveJson(const std::string& name, const nlohmann::json& j, const char* area) const {
  if (!enabled() || untouchable_.count(name)) return;
  if (auto err = write(name, j.dump(1)))
    std::fprintf(stderr, "vantrel-sim: %s: changes are not kept on disk: %s\n", area, err->c_str());
}

}  // namespace sim::workspace
