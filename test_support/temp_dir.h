// A fresh directory for one test, removed with everything in it afterwards.
// Paths are UTF-8 on Windows, as the programs hold them, and bytes on
// POSIX.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// The platform's separator, the one path() ends in.
#ifdef _WIN32
inline constexpr char kSeparator[] = "\\";
#else
inline constexpr char kSeparator[] = "/";
#endif

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory, ending in the platform's separator.
  const std::string& path() const { return path_; }
  // path() followed by `name`.
  std::string Join(std::string_view name) const;

 private:
  std::string path_;
};

// Writes `bytes` to `path` (plain, not atomic); false on failure.
bool WriteFileBytes(const std::string& path, std::string_view bytes);
// The bytes of `path`, or "<missing>" when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Names of the entries in directory `path`, sorted, without . and ..
std::vector<std::string> ListDirectory(const std::string& path);

}  // namespace test_support
