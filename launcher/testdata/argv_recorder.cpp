// A child for the end-to-end tests of quietrun. Usage: argv_recorder RECORD
// [args...]. Writes args, each followed by a NUL byte, to RECORD (through a
// temporary file and a rename, so a poller never sees half a record): bytes
// on POSIX, UTF-8 on Windows, where the arguments are taken as UTF-16 so
// that any character arrives. While RECORD.hold exists it waits first, so a
// test can prove that quietrun did not wait for it. It also writes to its
// standard output and error, which quietrun must have put somewhere else
// than its own.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "common/utf16.h"
#endif

namespace {

#ifdef _WIN32
std::wstring Wide(const std::string& text) {
  const std::u16string wide = common::Utf16FromUtf8(text).value();
  return std::wstring(wide.begin(), wide.end());
}

std::FILE* Open(const std::string& path, const wchar_t* mode) {
  return _wfopen(Wide(path).c_str(), mode);
}

bool Rename(const std::string& from, const std::string& to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING) != 0;
}
#define MODE(m) L##m
#else
std::FILE* Open(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

bool Rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}
#define MODE(m) m
#endif

bool Exists(const std::string& path) {
  std::FILE* f = Open(path, MODE("rb"));
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

int Record(const std::vector<std::string>& args) {
  if (args.empty()) return 2;
  const std::string& record = args[0];
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (Exists(record + ".hold") && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

  std::fputs("argv_recorder: stdout\n", stdout);
  std::fputs("argv_recorder: stderr\n", stderr);
  const std::string temp = record + ".tmp";
  std::FILE* out = Open(temp, MODE("wb"));
  if (out == nullptr) return 1;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::fwrite(args[i].data(), 1, args[i].size(), out);
    std::fputc('\0', out);
  }
  if (std::fclose(out) != 0) return 1;
  return Rename(temp, record) ? 0 : 1;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    args.push_back(
        common::Utf8FromUtf16(std::u16string(arg.begin(), arg.end())));
  }
  return Record(args);
}
#else
int main(int argc, char** argv) {
  return Record(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
