#pragma once
// Build-time packing of a folder of files into a Brotli-compressed table, and the C++ source
// that carries it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vantrel::packer {

struct PackedFile {
  std::string key;                  // "/" + the path under the folder, "/" separated
  std::vector<std::uint8_t> brotli; // complete Brotli stream, highest quality
  std::size_t size = 0;             // original length
};

struct PackResult {
  std::vector<PackedFile> files;  // sorted by key, byte order
  std::string error;              // empty on success
  bool ok() const { return error.empty(); }
};

// Every regular file under `folder` (hidden files and files behind symbolic links included).
PackResult pack_folder(const std::filesystem::path& folder);

// Brotli at quality 11 with the largest standard window. Empty on encoder failure.
std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> bytes);

// C++ that defines vantrel::context::embedded_assets() over `files` (which must be sorted).
std::string generate_source(const std::vector<PackedFile>& files);

// A C++ string literal for arbitrary bytes.
std::string cxx_string_literal(std::string_view bytes);

}  // namespace vantrel::packer
