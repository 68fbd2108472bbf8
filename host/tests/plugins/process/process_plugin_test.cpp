#include <gtest/gtest.h>

#include <vantrel/plugins/process.hpp>
#include <vantrel/plugins/testing/test_app.hpp>

namespace {

using namespace vantrel;
namespace ts = vantrel::test_support;
using fw::Json;
using ts::TestReply;

class Process : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(plugin->setup(app), std::nullopt); }
  std::shared_ptr<TestReply> call(const std::string& cmd, Json args = Json::object()) {
    auto c = ts::make_call("process", cmd, std::move(args));
    plugin->invoke(std::move(c.inv));
    EXPECT_TRUE(c.reply->done());
    return c.reply;
  }
  ts::TempDir dir;
  ts::TestApp app{dir.path};
  fw::PluginPtr plugin = plugins::make_process_plugin();
};

TEST_F(Process, ExitAnswersThenExitsWithTheCode) {
  for (int code : {0, 3, 101}) {
    auto r = call("exit", {{"code", code}});
    EXPECT_EQ(r->state, TestReply::State::Json);
    EXPECT_EQ(app.exit_code, code);
  }
  app.exit_code.reset();
  call("exit");
  EXPECT_EQ(app.exit_code, 0);
}

TEST_F(Process, RestartAsksTheApplicationToStartAgain) {
  EXPECT_EQ(call("restart")->state, TestReply::State::Json);
  EXPECT_EQ(app.restarts, 1);
  EXPECT_FALSE(app.exit_code.has_value());
}

TEST_F(Process, BadInputIsRefusedAndNothingHappens) {
  EXPECT_EQ(call("exit", {{"code", "0"}})->error, "process: exit: argument `code` must be an integer");
  EXPECT_EQ(call("exit", {{"code", 1.5}})->error, "process: exit: argument `code` must be an integer");
  EXPECT_EQ(call("exit", {{"code", 99999999999LL}})->error, "process: exit: argument `code` must be an integer");
  EXPECT_EQ(call("kill")->error, "process: unknown command kill");
  EXPECT_FALSE(app.exit_code.has_value());
  EXPECT_EQ(app.restarts, 0);
}

}  // namespace
