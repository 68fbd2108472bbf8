// The file-system plug-in's scope: the application's folders and what lies directly in
// them, resolved paths, and files chosen in the save dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <vantrel/plugins/common/saved_files.hpp>
#include <vantrel/plugins/dialog.hpp>
#include <vantrel/plugins/fs.hpp>
#include <vantrel/plugins/testing/test_app.hpp>

namespace {

using namespace vantrel;
namespace ts = vantrel::test_support;
namespace stdfs = std::filesystem;
using fw::Bytes;
using fw::Json;
using ts::TestReply;

Json fs_scope() {
  Json allow = Json::array();
  for (const char* v : {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}) {
    allow.push_back({{"path", v}});
    allow.push_back({{"path", std::string(v) + "/*"}});
  }
  return {{"allow", allow}, {"deny", Json::array()}};
}

// Reads in binary mode so bytes come back unchanged. A file that is missing gives an empty string,
// so tests that care about absence check with stdfs::exists instead.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A dialog that "chooses" whatever the test says.
class ScriptedDialogs : public plugins::dialog::Backend {
 public:
  // Keeps a pointer to the test's variable and not its value, so a test can set the choice after
  // the plug-in has been built. The variable must outlive this object.
  explicit ScriptedDialogs(std::optional<std::string>* next) : next_(next) {}
  void choose_files(void*, const plugins::dialog::FileRequest&,
                    std::function<void(std::optional<std::vector<std::string>>)> done) override {
    // An empty choice falls through to nullopt, which means the user cancelled.
    if (*next_) return done(std::vector<std::string>{**next_});
    done(std::nullopt);
  }
  void show_message(void*, const plugins::dialog::MessageRequest&, std::function<void(std::optional<bool>)> done) override {
    done(true);
  }

 private:
  std::optional<std::string>* next_;
};

// Runs the fs and dialog plug-ins side by side on one test application. They are connected through
// the process-wide list of saved files: a save dialog adds to it and a write outside the scope
// consults it. Both calls and raw writes get the scope from fs_scope() attached by hand.
class FsPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    plugins::saved_files::clear();
    for (const auto& d : {app.app_paths.config, app.app_paths.data, app.app_paths.local_data, app.app_paths.cache,
                          app.app_paths.log, outside})
      stdfs::create_directories(d);
    stdfs::create_directories(data + "/sub");
    // A file with known content outside the scope; tests compare it afterwards to detect a write
    // that got out. The temporary stream closes at the end of the statement, so the bytes are on
    // disk before a command runs.
    std::ofstream(outside + "/target.txt") << "original";
    std::ofstream(data + "/real.txt") << "real";
    // The links cover both directions. `link-out`, `link-file` and `dangling-out` sit inside the
    // data folder but lead outside, the last to a file that does not exist, which opening for
    // writing would create. `link-in` stays inside, and `alias-of-data` lies outside but leads in.
    // A check on the written path alone would get these wrong.
    stdfs::create_directory_symlink(outside, data + "/link-out");
    stdfs::create_symlink(outside + "/target.txt", data + "/link-file");
    stdfs::create_symlink(outside + "/new.txt", data + "/dangling-out");
    stdfs::create_symlink(data + "/real.txt", data + "/link-in");
    stdfs::create_directory_symlink(data, dir.path + "/alias-of-data");
    ASSERT_EQ(fs->setup(app), std::nullopt);
    ASSERT_EQ(dialog->setup(app), std::nullopt);
  }
  void TearDown() override { plugins::saved_files::clear(); }

  std::shared_ptr<TestReply> call(const std::string& cmd, Json args) {
    auto c = ts::make_call("fs", cmd, std::move(args));
    c.inv.global_scope = fs_scope();
    fs->invoke(std::move(c.inv));
    EXPECT_TRUE(c.reply->done());
    return c.reply;
  }

  // Sends a write the other way: the content as the raw body, with path and options in headers.
  // Entries in `headers` replace the defaults, which lets a test send a broken header.
  std::shared_ptr<TestReply> write_raw(const std::string& path, const std::string& content,
                                       std::map<std::string, std::string> headers = {}) {
    auto c = ts::make_call("fs", "write_file");
    c.inv.global_scope = fs_scope();
    // The path is percent-escaped because the plug-in decodes this header; with no characters
    // exempted, slashes are escaped too. GLib allocates the result, so it has to be released with
    // g_free.
    char* escaped = g_uri_escape_string(path.c_str(), nullptr, FALSE);
    c.inv.headers = {{"path", escaped}, {"options", "{}"}};
    g_free(escaped);
    for (auto& [k, v] : headers) c.inv.headers[k] = v;
    // Copied by iterators, so zero bytes in the content are kept.
    c.inv.raw = Bytes(content.begin(), content.end());
    fs->invoke(std::move(c.inv));
    EXPECT_TRUE(c.reply->done());
    return c.reply;
  }

  ts::TempDir dir;
  ts::TestApp app{dir.path};
  // Members are initialised in the order written, so `data` and `outside` have to stay below `app`
  // and `dir`, from which they are taken.
  std::string data = app.app_paths.data;
  std::string outside = dir.path + "/outside";
  fw::PluginPtr fs = plugins::make_fs_plugin();
  // Declared before `dialog`, which holds a pointer to it. Members are destroyed in reverse order,
  // so the plug-in goes first and the pointer never dangles.
  std::optional<std::string> next_choice;
  fw::PluginPtr dialog = plugins::make_dialog_plugin(std::make_unique<ScriptedDialogs>(&next_choice));
};

// One row of the scope table: a path to write to, whether the write must succeed, and where the
// bytes should be found if links or dots lead elsewhere.
struct ScopeCase {
  const char* path;  // "$DATA" etc. are replaced by the test's folders
  bool allowed;
  const char* lands;  // where an allowed write ends up (same placeholders); nullptr = `path`
};

class FsScopeTable : public FsPlugin, public ::testing::WithParamInterface<ScopeCase> {
 protected:
  // Replaces a placeholder at the start of the path and nowhere else. With `$DATA/sub/../back.txt`
  // the `$DATA` part becomes the data folder and the dots stay as they are for the plug-in to
  // resolve; `./escape.txt` has no placeholder and passes through unchanged.
  std::string expand(std::string p) {
    const std::vector<std::pair<std::string, std::string>> vars = {
        {"$LOCAL", app.app_paths.local_data}, {"$CONFIG", app.app_paths.config}, {"$DATA", data},
        {"$CACHE", app.app_paths.cache},      {"$LOG", app.app_paths.log},       {"$OUT", outside},
        {"$ROOT", dir.path}};
    for (const auto& [k, v] : vars)
      if (p.rfind(k, 0) == 0) return v + p.substr(k.size());
    return p;
  }
};

// Runs once for each row. A row that is allowed must put the payload at its landing place; a
// refused row must give the scope error, and in both cases the places outside must look as they
// did before.
TEST_P(FsScopeTable, WritesOnlyInsideTheApplicationFolders) {
  const ScopeCase& c = GetParam();
  const std::string path = expand(c.path);
  const std::string before = slurp(outside + "/target.txt");
  auto r = call("write_file", {{"path", path}, {"data", "payload"}});
  if (c.allowed) {
    ASSERT_EQ(r->state, TestReply::State::Json) << path << ": " << r->error;
    // Reads the file at its final place. For `$DATA/link-in` that is `$DATA/real.txt`, which shows
    // the write went through the link to its target.
    EXPECT_EQ(slurp(expand(c.lands ? c.lands : c.path)), "payload");
  } else {
    ASSERT_EQ(r->state, TestReply::State::Rejected) << path;
    // The error repeats the path as the caller wrote it, not its resolved form.
    EXPECT_EQ(r->error, "forbidden path: " + path);
  }
  // Nothing outside the scope changes, whatever the path.
  EXPECT_EQ(slurp(outside + "/target.txt"), before);
  // The target of `dangling-out`. It would appear if the plug-in took a link without an existing
  // target for an ordinary new file in the data folder.
  EXPECT_FALSE(stdfs::exists(outside + "/new.txt"));
  EXPECT_FALSE(stdfs::exists(outside + "/escape.txt"));
  EXPECT_FALSE(stdfs::exists(dir.path + "/data/escape.txt"));
}

// For the dotted rows, follow the folders one by one: in `$DATA/sub/../../escape.txt` the first
// `..` undoes `sub` and the second leaves the data folder, so the file would land beside it.
// `$DATA/sub/../back.txt` ends up directly in the data folder and is allowed. `vantrelX` catches a
// comparison of bare text prefixes without a separator.
INSTANTIATE_TEST_SUITE_P(
    Paths, FsScopeTable,
    ::testing::Values(
        ScopeCase{"$DATA/file.txt", true, nullptr}, ScopeCase{"$CONFIG/settings.json", true, nullptr},
        ScopeCase{"$LOCAL/state.bin", true, nullptr}, ScopeCase{"$CACHE/c.tmp", true, nullptr},
        ScopeCase{"$LOG/app.log", true, nullptr}, ScopeCase{"$DATA/./dot.txt", true, "$DATA/dot.txt"},
        ScopeCase{"$DATA/sub/../back.txt", true, "$DATA/back.txt"},
        ScopeCase{"$DATA/link-in", true, "$DATA/real.txt"},
        ScopeCase{"$ROOT/alias-of-data/via-alias.txt", true, "$DATA/via-alias.txt"},
        // deeper than directly in a folder
        ScopeCase{"$DATA/sub/deep.txt", false, nullptr},
        // ".." escapes, also through a folder that does not exist
        ScopeCase{"$DATA/../escape.txt", false, nullptr}, ScopeCase{"$DATA/sub/../../escape.txt", false, nullptr},
        ScopeCase{"$DATA/missing/../../escape.txt", false, nullptr},
        // links that point out of the scope
        ScopeCase{"$DATA/link-out/escape.txt", false, nullptr}, ScopeCase{"$DATA/link-file", false, nullptr},
        ScopeCase{"$DATA/dangling-out", false, nullptr},
        // outside, look-alike and relative paths
        ScopeCase{"$OUT/target.txt", false, nullptr}, ScopeCase{"$ROOT/data/id.co.vantrelX", false, nullptr},
        ScopeCase{"$ROOT/data/escape.txt", false, nullptr}, ScopeCase{"data/id.co.vantrel/file.txt", false, nullptr},
        ScopeCase{"./escape.txt", false, nullptr}, ScopeCase{"", false, nullptr},
        ScopeCase{"~/escape.txt", false, nullptr}));

// The dialog call has to come first: its answer puts the path on the saved list, and the write
// that follows is allowed by that entry alone, since `outside` is in no scope entry.
TEST_F(FsPlugin, APathChosenInTheSaveDialogIsWritableAndAnotherIsNot) {
  const std::string chosen = outside + "/done-orders.xlsx";
  next_choice = chosen;
  auto c = ts::make_call("dialog", "save",
                         {{"options", {{"defaultPath", "done-orders.xlsx"},
                                       {"filters", {{{"name", "XLSX"}, {"extensions", {"xlsx"}}}}}}}});
  dialog->invoke(std::move(c.inv));
  ASSERT_EQ(c.reply->state, TestReply::State::Json);
  EXPECT_EQ(c.reply->json, chosen);

  auto ok = write_raw(chosen, "sheet bytes");
  ASSERT_EQ(ok->state, TestReply::State::Json) << ok->error;
  EXPECT_EQ(slurp(chosen), "sheet bytes");

  // Same folder, different name: the grant covers the chosen file and not the folder around it.
  const std::string other = outside + "/other.xlsx";
  auto refused = write_raw(other, "nope");
  ASSERT_EQ(refused->state, TestReply::State::Rejected);
  EXPECT_EQ(refused->error, "forbidden path: " + other);
  EXPECT_FALSE(stdfs::exists(other));
}

// `next_choice` is left empty, so the scripted dialog reports a cancel. The suggested name `x.csv`
// must not be taken for a choice.
TEST_F(FsPlugin, ACancelledSaveDialogGrantsNothing) {
  auto c = ts::make_call("dialog", "save", {{"options", {{"defaultPath", "x.csv"}}}});
  dialog->invoke(std::move(c.inv));
  ASSERT_EQ(c.reply->state, TestReply::State::Json);
  EXPECT_TRUE(c.reply->json.is_null());
  EXPECT_EQ(write_raw(outside + "/x.csv", "a")->state, TestReply::State::Rejected);
}

TEST_F(FsPlugin, WriteOptionsAndTextFiles) {
  const std::string p = data + "/log.txt";
  ASSERT_EQ(call("write_text_file", {{"path", p}, {"data", "one\n"}})->state, TestReply::State::Json);
  // With `append` the second text follows the first; without it the write would replace the file
  // and leave just `two`.
  ASSERT_EQ(call("write_text_file", {{"path", p}, {"data", "two\n"}, {"options", {{"append", true}}}})->state,
            TestReply::State::Json);
  EXPECT_EQ(slurp(p), "one\ntwo\n");
  // `createNew` must fail when the file is already there, and `create` set to false must fail when
  // it is not. The second case also must not leave an empty file behind.
  auto exists = call("write_file", {{"path", p}, {"data", Bytes{1}}, {"options", {{"createNew", true}}}});
  EXPECT_EQ(exists->state, TestReply::State::Rejected);
  auto no_create = call("write_file", {{"path", data + "/absent"}, {"data", "x"}, {"options", {{"create", false}}}});
  EXPECT_EQ(no_create->state, TestReply::State::Rejected);
  EXPECT_FALSE(stdfs::exists(data + "/absent"));
  // The length is given because the text starts with a zero byte; as a plain C string it would be
  // empty.
  ASSERT_EQ(write_raw(data + "/raw.bin", std::string("\0\1\2", 3))->state, TestReply::State::Json);
  EXPECT_EQ(slurp(data + "/raw.bin"), std::string("\0\1\2", 3));
}

// Follows one open file through its life: create answers a resource id, and the later commands
// name the file by that id and not by path.
TEST_F(FsPlugin, FileHandleCommands) {
  auto rid = call("create", {{"path", data + "/h.txt"}});
  ASSERT_EQ(rid->state, TestReply::State::Json) << rid->error;
  auto w = call("write", {{"rid", rid->json}, {"data", "hello world"}});
  ASSERT_EQ(w->state, TestReply::State::Json) << w->error;
  // The answer is the number of bytes written: `hello world` has 11. Cutting the file to 5 then
  // leaves `hello`, visible on disk while the handle is still open.
  EXPECT_EQ(w->json, 11);
  ASSERT_EQ(call("ftruncate", {{"rid", rid->json}, {"len", 5}})->state, TestReply::State::Json);
  EXPECT_EQ(slurp(data + "/h.txt"), "hello");
  // A closed handle is gone.
  app.res.close(rid->json.get<std::uint32_t>());
  // The id was closed in the application's resource table, not through the plug-in, so the plug-in
  // must look the id up there on each use and not keep a handle of its own.
  auto closed = call("write", {{"rid", rid->json}, {"data", "x"}});
  EXPECT_EQ(closed->error, "write: unknown file resource id " + rid->json.dump());
}

// The steps build on one another: `a.txt` is cut from six bytes to three, copied to `b.txt`,
// renamed to `c.txt` and removed. Their order cannot be changed without changing the expected
// contents.
TEST_F(FsPlugin, PathCommandsInsideTheScope) {
  std::ofstream(data + "/a.txt") << "abcdef";
  EXPECT_EQ(call("truncate", {{"path", data + "/a.txt"}, {"len", 3}})->state, TestReply::State::Json);
  EXPECT_EQ(slurp(data + "/a.txt"), "abc");
  EXPECT_EQ(call("copy_file", {{"fromPath", data + "/a.txt"}, {"toPath", data + "/b.txt"}})->state,
            TestReply::State::Json);
  EXPECT_EQ(slurp(data + "/b.txt"), "abc");
  EXPECT_EQ(call("rename", {{"oldPath", data + "/b.txt"}, {"newPath", data + "/c.txt"}})->state, TestReply::State::Json);
  EXPECT_TRUE(stdfs::exists(data + "/c.txt"));
  EXPECT_EQ(call("mkdir", {{"path", app.app_paths.cache + "/thumbs"}})->state, TestReply::State::Json);
  EXPECT_TRUE(stdfs::is_directory(app.app_paths.cache + "/thumbs"));
  EXPECT_EQ(call("remove", {{"path", data + "/c.txt"}})->state, TestReply::State::Json);
  EXPECT_FALSE(stdfs::exists(data + "/c.txt"));
  // A folder of the scope that does not exist yet can be made.
  stdfs::remove_all(app.app_paths.log);
  EXPECT_EQ(call("mkdir", {{"path", app.app_paths.log}, {"options", {{"recursive", true}}}})->state,
            TestReply::State::Json);
  EXPECT_TRUE(stdfs::is_directory(app.app_paths.log));
}

// Checks the scope in the commands other than write_file. Those with two paths are tried with each
// end outside in turn, and the error must name the end that broke the rule.
TEST_F(FsPlugin, EveryCommandRefusesPathsOutsideTheScope) {
  const std::string in = data + "/in.txt", out = outside + "/target.txt";
  std::ofstream(in) << "inside";
  struct Case {
    const char* cmd;
    Json args;
    std::string refused;
  };
  // Removing `link-out` is refused because the path resolves to the folder it points to, although
  // the link itself lies in the data folder. A recursive remove that followed it would empty
  // `outside`.
  const std::vector<Case> cases = {
      {"write_text_file", {{"path", out}, {"data", "x"}}, out},
      {"create", {{"path", out}}, out},
      {"truncate", {{"path", out}}, out},
      {"mkdir", {{"path", outside + "/made"}}, outside + "/made"},
      {"remove", {{"path", out}}, out},
      {"remove", {{"path", data + "/link-out"}, {"options", {{"recursive", true}}}}, data + "/link-out"},
      {"rename", {{"oldPath", in}, {"newPath", outside + "/moved.txt"}}, outside + "/moved.txt"},
      {"rename", {{"oldPath", out}, {"newPath", data + "/stolen.txt"}}, out},
      {"copy_file", {{"fromPath", out}, {"toPath", data + "/copy.txt"}}, out},
      {"copy_file", {{"fromPath", in}, {"toPath", outside + "/copy.txt"}}, outside + "/copy.txt"},
  };
  for (const auto& c : cases) {
    auto r = call(c.cmd, c.args);
    EXPECT_EQ(r->state, TestReply::State::Rejected) << c.cmd;
    EXPECT_EQ(r->error, "forbidden path: " + c.refused) << c.cmd;
  }
  // An error alone is not enough: a rename or copy could act first and report afterwards. So both
  // source files must keep their content and no destination may exist.
  EXPECT_EQ(slurp(out), "original");
  EXPECT_EQ(slurp(in), "inside");
  EXPECT_TRUE(stdfs::exists(outside + "/target.txt"));
  for (const char* p : {"/made", "/moved.txt", "/copy.txt"}) EXPECT_FALSE(stdfs::exists(outside + p)) << p;
  EXPECT_FALSE(stdfs::exists(data + "/stolen.txt"));
  EXPECT_FALSE(stdfs::exists(data + "/copy.txt"));
}

TEST_F(FsPlugin, MalformedCallsAnswerClearErrors) {
  struct Case {
    const char* cmd;
    Json args;
    const char* error;
  };
  // The expected texts are compared whole, so a change of wording in the plug-in breaks this
  // table. In `{1, -1}` the second number is below the byte range of 0 to 255.
  const std::vector<Case> cases = {
      {"write_file", {{"data", "x"}}, "write_file: missing argument `path`"},
      {"write_file", {{"path", data + "/x"}}, "write_file: missing argument `data`"},
      {"write_file", {{"path", data + "/x"}, {"data", {1, -1}}}, "write_file: `data` holds a value that is not a byte"},
      {"write_text_file", {{"path", data + "/x"}, {"data", 5}}, "write_text_file: argument `data` must be a string"},
      {"write_file", {{"path", data + "/x"}, {"data", "x"}, {"options", {{"append", "yes"}}}},
       "write_file: bad options: argument `append` must be true or false"},
      {"write", {{"rid", 424242}, {"data", "x"}}, "write: unknown file resource id 424242"},
      {"ftruncate", {{"rid", "1"}}, "ftruncate: argument `rid` must be a resource id (a non-negative integer)"},
      {"truncate", {{"path", data + "/real.txt"}, {"len", -4}}, "truncate: argument `len` must be a non-negative integer"},
      {"rename", {{"oldPath", data + "/real.txt"}}, "rename: missing argument `newPath`"},
      {"read_file", {{"path", data + "/real.txt"}}, "fs: unknown command read_file"},
  };
  for (const auto& c : cases) {
    auto r = call(c.cmd, c.args);
    EXPECT_EQ(r->state, TestReply::State::Rejected) << c.cmd;
    EXPECT_EQ(r->error, c.error) << c.cmd;
  }
  EXPECT_FALSE(stdfs::exists(data + "/x"));

  // No path header and no scope are set here, so this also shows that the missing header is
  // reported before the scope is looked at.
  auto c = ts::make_call("fs", "write_file");
  c.inv.raw = Bytes{1};
  fs->invoke(std::move(c.inv));
  EXPECT_EQ(c.reply->error, "write_file: missing header `path`");
  EXPECT_EQ(write_raw(data + "/y", "x", {{"options", "{not json"}})->error,
            "write_file: header `options` is not a JSON object");
  // `%zz` replaces the default path header; the two characters after the percent sign are not
  // hexadecimal digits.
  EXPECT_EQ(write_raw(data + "/y", "x", {{"path", "%zz"}})->error, "write_file: header `path`: malformed percent escape");
  EXPECT_FALSE(stdfs::exists(data + "/y"));
}

}  // namespace
