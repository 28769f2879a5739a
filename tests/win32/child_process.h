// Starting Windows programs from tests with exact command lines, which a
// shell cannot pass (it re-quotes them).
#pragma once

#include <windows.h>

#include <string>

namespace win32_test {

struct Outcome {
  int exit_code = -1;  // -1: the program could not be started
  std::string output;  // standard output and standard error, as bytes
};

// Runs `application` with exactly `command_line`, bytes of the ANSI code
// page, as its raw command line (its first word need not name the
// program), `input` as standard input, in directory `cwd` (empty: the
// current one). Waits for the end.
Outcome RunRaw(const std::string& application, const std::string& command_line,
               const std::string& input = "", const std::string& cwd = "");
// The same with a command line in UTF-8, as the programs hold theirs.
Outcome RunLine(const std::string& application, const std::string& command_line,
                const std::string& input = "", const std::string& cwd = "");

// Runs `application` with `command_line` in directory `cwd`, its standard
// handles exactly `in`, `out` and `err`, which may be missing (null).
// Waits for the end; the exit code, -1 when it could not be started.
int RunWithHandles(const std::string& application,
                   const std::string& command_line, const std::string& cwd,
                   HANDLE in, HANDLE out, HANDLE err);

// Whether `path` names an existing file.
bool FileExists(const std::string& path);

// Another process that holds `path` open for as long as this object lives.
// Modes: 'r' reading, sharing reading; 'w' writing, sharing reading and
// writing; 'x' reading and writing, sharing nothing.
class HeldFile {
 public:
  HeldFile(char mode, const std::string& path);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // Whether the other process has the file open.
  bool held() const { return held_; }

 private:
  HANDLE process_ = nullptr;
  HANDLE release_ = nullptr;  // closing it lets the holder end
  bool held_ = false;
};

}  // namespace win32_test
