// The dialog plug-in's requests and answers, with a recording backend in place of the
// desktop's dialogs (no display needed).
#include <gtest/gtest.h>

#include <vantrel/plugins/common/paths.hpp>
#include <vantrel/plugins/common/saved_files.hpp>
#include <vantrel/plugins/dialog.hpp>
#include <vantrel/plugins/testing/test_app.hpp>

namespace {

using namespace vantrel;
namespace ts = vantrel::test_support;
namespace dlg = vantrel::plugins::dialog;
using fw::Json;
using ts::TestReply;

// Stands in for the desktop: keeps the last request and parent it was given and calls `done`
// before returning, with whatever the test put in `paths` or `answer`. Because of this the
// plug-in's reply is complete as soon as invoke returns, which call() relies on.
struct Recorder : dlg::Backend {
  std::optional<dlg::FileRequest> file;
  std::optional<dlg::MessageRequest> message;
  std::optional<std::vector<std::string>> paths;  // what the user "chooses"
  std::optional<bool> answer;
  // Starts as a non-null value so that a later null proves the plug-in passed null, and not that
  // the field was never written.
  void* parent = reinterpret_cast<void*>(1);

  void choose_files(void* p, const dlg::FileRequest& req,
                    std::function<void(std::optional<std::vector<std::string>>)> done) override {
    parent = p;
    file = req;
    done(paths);
  }
  void show_message(void* p, const dlg::MessageRequest& req, std::function<void(std::optional<bool>)> done) override {
    parent = p;
    message = req;
    done(answer);
  }
};

class Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list of saved files is shared by the whole process, so it is emptied before and after a
    // test; otherwise a path chosen in one test would still count as saved in the next.
    plugins::saved_files::clear();
    auto b = std::make_unique<Recorder>();
    // The raw pointer is taken before the move, since the plug-in owns the recorder afterwards. It
    // must not be used once `plugin` is gone.
    rec = b.get();
    plugin = plugins::make_dialog_plugin(std::move(b));
    ASSERT_EQ(plugin->setup(app), std::nullopt);
  }
  void TearDown() override { plugins::saved_files::clear(); }
  // Expects the reply to be there without turning a main loop. A backend that answered later would
  // fail here.
  std::shared_ptr<TestReply> call(const std::string& cmd, Json args) {
    auto c = ts::make_call("dialog", cmd, std::move(args));
    plugin->invoke(std::move(c.inv));
    EXPECT_TRUE(c.reply->done());
    return c.reply;
  }
  ts::TempDir dir;
  ts::TestApp app{dir.path};
  Recorder* rec = nullptr;
  fw::PluginPtr plugin;
};

TEST_F(Dialog, SaveTakesTheDefaultPathAndFiltersAndRemembersTheChoice) {
  const std::string chosen = dir.path + "/done.xlsx";
  rec->paths = std::vector<std::string>{chosen};
  // The extra pair of braces around the filter makes a list holding one object; with one pair
  // fewer it would be a plain object.
  auto r = call("save", {{"options",
                          {{"defaultPath", "done.xlsx"}, {"filters", {{{"name", "XLSX"}, {"extensions", {"xlsx"}}}}}}}});
  ASSERT_EQ(r->state, TestReply::State::Json) << r->error;
  EXPECT_EQ(r->json, chosen);
  ASSERT_TRUE(rec->file);
  EXPECT_TRUE(rec->file->save);
  EXPECT_EQ(rec->file->default_path, "done.xlsx");
  ASSERT_EQ(rec->file->filters.size(), 1u);
  EXPECT_EQ(rec->file->filters[0].name, "XLSX");
  EXPECT_EQ(rec->file->filters[0].extensions, std::vector<std::string>{"xlsx"});
  EXPECT_EQ(rec->parent, nullptr);  // the test app's window has no native handle
  // The saved list is looked up by resolved path, so the chosen path goes through resolve_path
  // first.
  EXPECT_TRUE(plugins::saved_files::contains(*plugins::resolve_path(chosen)));
}

TEST_F(Dialog, CancelledDialogsAnswerNull) {
  // An empty optional is how the backend reports a cancelled dialog. The call still succeeds, with
  // JSON null as its value, so a page can tell cancelling from an error.
  rec->paths.reset();
  EXPECT_TRUE(call("save", {{"options", {{"defaultPath", "x.csv"}}}})->json.is_null());
  EXPECT_TRUE(call("open", Json::object())->json.is_null());
  rec->answer.reset();
  EXPECT_TRUE(call("confirm", {{"message", "Sure?"}})->json.is_null());
}

TEST_F(Dialog, OpenAnswersOneOrManyPathsAndGrantsNoWrite) {
  // The same two paths serve both calls: with `multiple` the answer is a list of both, without it
  // just the first path as a plain string.
  rec->paths = std::vector<std::string>{dir.path + "/a.mp3", dir.path + "/b.mp3"};
  EXPECT_EQ(call("open", {{"options", {{"multiple", true}}}})->json, Json({dir.path + "/a.mp3", dir.path + "/b.mp3"}));
  EXPECT_EQ(call("open", Json::object())->json, dir.path + "/a.mp3");
  // Unlike save, open leaves the saved list alone, so choosing a file to read gives no right to
  // write it.
  EXPECT_FALSE(plugins::saved_files::contains(dir.path + "/a.mp3"));
  // Here `directory` stands at the top level and not under `options`; both layouts are accepted.
  EXPECT_EQ(call("open", {{"directory", true}}).get()->state, TestReply::State::Json);
  EXPECT_TRUE(rec->file->directory);
}

TEST_F(Dialog, MessageAskAndConfirmButtons) {
  // The answer is preset before the call, so what is under test is the button labels derived from
  // the command: one button for message, Yes and No for ask, and Cancel beside a custom OK label
  // for confirm.
  rec->answer = true;
  EXPECT_EQ(call("message", {{"message", "Saved"}, {"title", "Vantrel"}})->json, true);
  EXPECT_FALSE(rec->message->cancel_label);
  EXPECT_EQ(rec->message->ok_label, "Ok");
  EXPECT_EQ(rec->message->title, "Vantrel");

  rec->answer = false;
  EXPECT_EQ(call("ask", {{"message", "Leave?"}, {"kind", "warning"}})->json, false);
  EXPECT_EQ(rec->message->ok_label, "Yes");
  EXPECT_EQ(rec->message->cancel_label, "No");
  EXPECT_EQ(rec->message->kind, dlg::Kind::Warning);

  EXPECT_EQ(call("confirm", {{"message", "Delete?"}, {"okLabel", "Delete"}})->json, false);
  EXPECT_EQ(rec->message->ok_label, "Delete");
  EXPECT_EQ(rec->message->cancel_label, "Cancel");
}

TEST_F(Dialog, MalformedCallsAnswerClearErrors) {
  EXPECT_EQ(call("message", Json::object())->error, "dialog: message: missing argument `message`");
  EXPECT_EQ(call("ask", {{"message", "x"}, {"kind", "fatal"}})->error, "dialog: ask: `kind` must be info, warning or error");
  EXPECT_EQ(call("save", {{"options", {{"filters", "xlsx"}}}})->error, "dialog: save: `filters` must be a list");
  EXPECT_EQ(call("save", {{"options", {{"defaultPath", 3}}}})->error, "dialog: save: argument `defaultPath` must be a string");
  EXPECT_EQ(call("open", {{"multiple", "yes"}})->error, "dialog: open: argument `multiple` must be true or false");
  EXPECT_EQ(call("print", Json::object())->error, "dialog: unknown command print");
  // Both records are still empty, which shows that arguments are checked before the backend is
  // asked to show anything.
  EXPECT_FALSE(rec->file);
  EXPECT_FALSE(rec->message);
}

}  // namespace
