// The sign-in password format against Debian's openssl tool, in both directions.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/random.hpp"
#include "identity/password_cipher.hpp"
#include "sim/build_settings.hpp"

namespace {

using sim::identity::CipherError;
using sim::identity::decryptPassword;
using sim::identity::encryptPassword;

const std::string kPass = sim::build::kPassphrase;

// The process id in the folder name keeps parallel test runs apart. The stream is a temporary that
// closes at the end of its statement, so the content is on disk before the path goes to the
// openssl tool. Binary mode keeps the bytes unchanged.
std::filesystem::path tempFile(const std::string& name, const std::string& content) {
  const auto dir = std::filesystem::temp_directory_path() / ("vantrel-sim-cipher-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto p = dir / name;
  std::ofstream(p, std::ios::binary) << content;
  return p;
}

// Removes the temporary folder when the test ends.
struct TempCleanup {
  // The error_code overload reports failure without throwing, which matters in a destructor. A
  // folder that is already gone is no problem.
  ~TempCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(
        std::filesystem::temp_directory_path() / ("vantrel-sim-cipher-" + std::to_string(::getpid())), ec);
  }
};

// Collects what the command prints. The exit status isn't returned, so callers judge success by
// the output; a pipe that can't be opened gives an empty text.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

const char* kPlainTexts[] = {
    "Budi@2025",
    "exactly16chars!!",                       // a whole block: padding adds a full block
    "p\xc3\xa4ssw\xc3\xb6rd \xe2\x82\xac",    // UTF-8 bytes and a blank
    "a-long-password-that-makes-the-base64-wrap-past-sixty-four-columns-1234567890",
    "",
};

class CipherInterop : public ::testing::TestWithParam<const char*> {};

TEST_P(CipherInterop, DecryptsWhatTheOpensslToolEncrypts) {
  ASSERT_FALSE(kPass.empty());
  const std::string plain = GetParam();
  TempCleanup cleanup;
  const auto in = tempFile("plain", plain);
  // With -a the tool breaks its Base64 after 64 columns, so the long text checks that
  // decryptPassword copes with line breaks.
  const std::string cipher = run("openssl enc -aes-256-cbc -md md5 -a -salt -pass pass:" + kPass + " -in " +
                                 in.string() + " 2>/dev/null");
  // Ten characters carry 60 of the marker's 64 bits. The eleventh already mixes in bits of the
  // random salt, so the comparison stops before it.
  ASSERT_EQ(cipher.rfind("U2FsdGVkX1", 0), 0u) << cipher;  // Base64 of "Salted__"
  auto out = decryptPassword(cipher, kPass);
  ASSERT_TRUE(std::holds_alternative<std::string>(out)) << std::get<CipherError>(out).reason;
  EXPECT_EQ(std::get<std::string>(out), plain);
}

TEST_P(CipherInterop, OpensslToolDecryptsWhatWeEncrypt) {
  const std::string plain = GetParam();
  // The seed is fixed and the eight bytes are the salt, so each run encrypts to the same text.
  sim::Random random(7);
  auto cipher = encryptPassword(plain, kPass, random.bytes(8));
  ASSERT_TRUE(std::holds_alternative<std::string>(cipher));
  TempCleanup cleanup;
  // The option -A makes the tool read the Base64 as a single line, which the added newline ends.
  const auto in = tempFile("cipher", std::get<std::string>(cipher) + "\n");
  const std::string back =
      run("openssl enc -d -aes-256-cbc -md md5 -a -A -pass pass:" + kPass + " -in " + in.string() + " 2>/dev/null");
  EXPECT_EQ(back, plain);
}

// Names are matched to kPlainTexts by position, so a new text needs a name at the same place in
// this list.
const char* kCaseNames[] = {"Simple", "WholeBlock", "Utf8", "Wrapped", "Empty"};
std::string caseName(const ::testing::TestParamInfo<const char*>& info) { return kCaseNames[info.index]; }

INSTANTIATE_TEST_SUITE_P(Texts, CipherInterop, ::testing::ValuesIn(kPlainTexts), caseName);

TEST(Cipher, SameTextTwiceGivesDifferentCipherTexts) {
  sim::Random random(1);
  const auto a = std::get<std::string>(encryptPassword("Budi@2025", kPass, random.bytes(8)));
  // The second call to bytes() continues the random sequence, so the salt differs and with it the
  // whole cipher text.
  const auto b = std::get<std::string>(encryptPassword("Budi@2025", kPass, random.bytes(8)));
  EXPECT_NE(a, b);
  EXPECT_EQ(std::get<std::string>(decryptPassword(a, kPass)), std::get<std::string>(decryptPassword(b, kPass)));
}

TEST(Cipher, RefusesWhatIsNotTheFormat) {
  sim::Random random(3);
  // The nine characters fill one block. Marker, salt and block are 32 bytes, or 44 Base64
  // characters; without the last four only 14 of the block's 16 bytes remain.
  const auto good = std::get<std::string>(encryptPassword("Budi@2025", kPass, random.bytes(8)));
  const std::string cases[] = {
      "Budi@2025",                        // not Base64 of the salted format
      "!!!!",                             // not Base64 at all
      "U2FsdGVkX18=",                     // the marker alone
      good.substr(0, good.size() - 4),    // cut short
  };
  for (const auto& c : cases) EXPECT_TRUE(std::holds_alternative<CipherError>(decryptPassword(c, kPass))) << c;
  // A wrong passphrase fails (the padding check catches it in practice).
  auto wrong = decryptPassword(good, "0000000000000000");
  // A wrong key can produce valid padding by chance. An error is therefore not demanded, only that
  // the password doesn't come out.
  if (auto* text = std::get_if<std::string>(&wrong)) {
    EXPECT_NE(*text, "Budi@2025");
  }
}

}  // namespace
