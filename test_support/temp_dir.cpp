/*
 * Makes a randomly named directory under the system's temporary one and deletes it on destruction,
 * with plain helpers to write, read and list files. Paths cross between byte strings and fs::path
 * through one pair of converters.
 */
#include "test_support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace test_support {
namespace fs = std::filesystem;
namespace {

// Paths in UTF-8 on Windows, as the programs hold them; bytes on POSIX.
fs::path PathOf(const std::string& path) {
  // Built from char8_t because Windows would read a plain std::string in its code page, not as
  // UTF-8.
  return fs::path(std::u8string(path.begin(), path.end()));
}

std::string StringOf(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

TempDir::TempDir() {
  std::random_device rd;
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    fs::path p = base / ("textswap-test-" + std::to_string(rd()));
    std::error_code ec;
    // False for a name already taken, so an existing directory is not adopted and another number
    // is drawn.
    if (fs::create_directory(p, ec)) {
      path_ = StringOf(p);
      path_.push_back(static_cast<char>(fs::path::preferred_separator));
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(PathOf(path_), ec);
}

std::string TempDir::Join(std::string_view name) const {
  return path_ + std::string(name);
}

bool WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing first makes a failed open or a late write error show in the result.
  return static_cast<bool>(out.flush());
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a directory that cannot be opened gives an empty list.
  for (const auto& e : fs::directory_iterator(PathOf(path), ec))
    names.push_back(StringOf(e.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_support
