// vantrel_pack_assets <folder> <output.cpp>
// Packs every file under <folder> into the C++ source of the embedded asset table.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "packer.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vantrel_pack_assets <folder> <output.cpp>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1], output = argv[2];
  auto packed = vantrel::packer::pack_folder(folder);
  if (!packed.ok()) {
    std::fprintf(stderr, "vantrel_pack_assets: %s\n", packed.error.c_str());
    return 1;
  }
  const std::string source = vantrel::packer::generate_source(packed.files);

  // Written beside the target and renamed, so an interrupted run never leaves half a file.
  std::filesystem::path temp = output;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(source.data(), static_cast<std::streamsize>(source.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "vantrel_pack_assets: cannot write %s\n", temp.string().c_str());
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, output, ec);
  if (ec) {
    std::fprintf(stderr, "vantrel_pack_assets: cannot write %s: %s\n", output.string().c_str(),
                 ec.message().c_str());
    return 1;
  }
  std::size_t original = 0, stored = 0;
  for (const auto& f : packed.files) {
    original += f.size;
    stored += f.brotli.size();
  }
  std::printf("vantrel_pack_assets: %zu files, %zu bytes stored for %zu bytes\n", packed.files.size(),
              stored, original);
  return 0;
}
