// The build-time packer: a folder packed and read back byte for byte.

#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include <vantrel/context/embedded_assets.hpp>

#include "packer.hpp"

namespace {

namespace fs = std::filesystem;
using vantrel::context::EmbeddedAsset;
using vantrel::context::EmbeddedAssets;

// Gives each test an empty folder of its own. write() fills it and notes the same bytes in files_,
// which is what the packed result is compared with.
class PackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run in parallel out of each other's
    // folder.
    dir_ = fs::temp_directory_path() / ("vantrel-packer-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that never reached TearDown may have left under the same name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& relative, const std::string& bytes) {
    const fs::path p = dir_ / relative;
    fs::create_directories(p.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before pack_folder() reads them.
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    files_[relative] = bytes;
  }

  fs::path dir_;
  std::map<std::string, std::string> files_;
};

TEST_F(PackerTest, RoundTrip) {
  std::string all_bytes;
  // Each byte value four times, NUL included.
  for (int i = 0; i < 256 * 4; ++i) all_bytes += static_cast<char>(i % 256);
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "<path d=\"M" + std::to_string(i % 97) + " 0\"/>\n";
  // The fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 rng(42);
  std::string noise(70000, '\0');
  for (char& c : noise) c = static_cast<char>(rng());

  write("index.html", "<!doctype html><div id=\"app\"></div>");
  write("empty.txt", "");
  write("bytes.bin", all_bytes);
  write("assets/picture.svg", text);
  write("assets/noise.webp", noise);
  write("deep/er/still/file.js", "export {};");
  write(".hidden", "h");
  write("caf\xC3\xA9 \"quoted\" \\ name?.txt", "odd name");

  auto packed = vantrel::packer::pack_folder(dir_);
  ASSERT_TRUE(packed.ok()) << packed.error;
  ASSERT_EQ(packed.files.size(), files_.size());

  std::vector<EmbeddedAsset> entries;
  for (const auto& f : packed.files) {
    entries.push_back({f.key, f.brotli, f.size});
    // Holds for empty.txt too: a Brotli stream of no data still has at least one byte.
    ASSERT_FALSE(f.brotli.empty()) << f.key;
  }
  // The table looks keys up by bisection, so the packer itself has to deliver them sorted and
  // without duplicates.
  for (std::size_t i = 1; i < entries.size(); ++i) ASSERT_LT(entries[i - 1].key, entries[i].key);
  const EmbeddedAssets assets(entries);
  for (const auto& [name, bytes] : files_) {
    auto got = assets.get("/" + name);
    ASSERT_TRUE(got) << name;
    EXPECT_EQ(std::string(got->begin(), got->end()), bytes) << name;
  }
  // Compressible text shrinks a lot; noise does not grow much.
  const auto* svg = assets.find("/assets/picture.svg");
  ASSERT_TRUE(svg);
  // The text is 357,930 bytes long, so its stream may take at most 17,896.
  EXPECT_LT(svg->brotli.size() * 20, svg->size);
  const auto* webp = assets.find("/assets/noise.webp");
  ASSERT_TRUE(webp);
  // Random bytes cannot shrink; the stream has to stay under 70,064 bytes for 70,000 of input.
  EXPECT_LT(webp->brotli.size(), webp->size + 64);
}

TEST_F(PackerTest, FollowsSymbolicLinks) {
  write("real/file.txt", "through a link");
  fs::create_directory_symlink(dir_ / "real", dir_ / "linked");
  fs::create_symlink(dir_ / "real/file.txt", dir_ / "alias.txt");
  auto packed = vantrel::packer::pack_folder(dir_);
  ASSERT_TRUE(packed.ok()) << packed.error;
  std::vector<std::string> keys;
  for (const auto& f : packed.files) keys.push_back(f.key);
  // A linked file is packed under the path of the link, so one file on disk gives three entries
  // here.
  EXPECT_EQ(keys, (std::vector<std::string>{"/alias.txt", "/linked/file.txt", "/real/file.txt"}));
}

TEST_F(PackerTest, EmptyFolderAndMissingFolder) {
  auto empty = vantrel::packer::pack_folder(dir_);
  EXPECT_TRUE(empty.ok());
  EXPECT_TRUE(empty.files.empty());
  // Even without files the generated source must define embedded_assets(), or a program that calls
  // it would not link.
  const std::string source = vantrel::packer::generate_source(empty.files);
  EXPECT_NE(source.find("embedded_assets()"), std::string::npos);

  auto missing = vantrel::packer::pack_folder(dir_ / "nope");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error.find("nope"), std::string::npos);
}

TEST_F(PackerTest, CorruptStreamsAreNotServed) {
  write("a.txt", "some text to compress");
  auto packed = vantrel::packer::pack_folder(dir_);
  ASSERT_TRUE(packed.ok());
  auto& f = packed.files[0];
  using vantrel::context::brotli_decompress;
  // Shows that the stream is good with its true size, so the failures below come from the changed
  // size or the cut.
  ASSERT_TRUE(brotli_decompress(f.brotli, f.size));
  EXPECT_FALSE(brotli_decompress(f.brotli, f.size - 1));  // longer than recorded
  EXPECT_FALSE(brotli_decompress(f.brotli, f.size + 1));  // shorter than recorded
  EXPECT_FALSE(brotli_decompress(std::span(f.brotli).first(f.brotli.size() / 2), f.size));
  std::vector<std::uint8_t> garbage = {0xff, 0xff, 0xff, 0xff};
  EXPECT_FALSE(brotli_decompress(garbage, 10));
}

TEST(PackerSource, StringLiteralsEscapeEverythingOdd) {
  using vantrel::packer::cxx_string_literal;
  EXPECT_EQ(cxx_string_literal("/index.html"), "\"/index.html\"");
  // Octal codes: the quote is 042, the backslash 134, the question mark 077. Escaping the last one
  // rules out trigraphs.
  EXPECT_EQ(cxx_string_literal("a\"b\\c?d"), "\"a\\042b\\134c\\077d\"");
  // The literal is split because "\xA91" would be read as one hex escape.
  EXPECT_EQ(cxx_string_literal("\n\xC3\xA9" "1"), "\"\\012\\303\\2511\"");  // octal escapes stop after 3 digits
  EXPECT_EQ(cxx_string_literal(std::string_view("\0" "7", 2)), "\"\\0007\"");
}

}  // namespace
