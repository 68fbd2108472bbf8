#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <vantrel/plugins/os.hpp>

using namespace vantrel::plugins;

TEST(OsFacts, ThisMachine) {
  utsname u{};
  ::uname(&u);
  auto f = os::compute_facts();
  EXPECT_EQ(f.platform, "linux");
  EXPECT_EQ(f.os_type, "linux");
  EXPECT_EQ(f.family, "unix");
  EXPECT_EQ(f.eol, "\n");
  EXPECT_EQ(f.exe_extension, "");
  EXPECT_EQ(f.arch, u.machine);
  EXPECT_FALSE(f.version.empty());
}

TEST(OsFacts, PageScriptCarriesTheFactsAsJson) {
  OsFacts f{"\n", "linux", "linux", "unix", "12 \"bookworm\"</script>", "x86_64", ""};
  auto s = os::page_script_for(f);
  EXPECT_EQ(s.find("__VANTREL_OS_FACTS__"), std::string::npos);
  EXPECT_NE(s.find("__VANTREL_OS__"), std::string::npos);
  EXPECT_NE(s.find(R"("platform":"linux")"), std::string::npos);
  EXPECT_NE(s.find(R"("eol":"\n")"), std::string::npos);
  EXPECT_NE(s.find(R"(12 \"bookworm\")"), std::string::npos);  // quoted, not breaking the script
}

TEST(OsFacts, Locale) {
  EXPECT_EQ(os::bcp47_locale("en_US.UTF-8"), "en-US");
  EXPECT_EQ(os::bcp47_locale("id_ID"), "id-ID");
  EXPECT_EQ(os::bcp47_locale("de_DE@euro"), "de-DE");
  EXPECT_EQ(os::bcp47_locale("C"), std::nullopt);
  EXPECT_EQ(os::bcp47_locale("POSIX"), std::nullopt);
  EXPECT_EQ(os::bcp47_locale("C.UTF-8"), std::nullopt);
}
