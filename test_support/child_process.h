// Runs a built program as a child process with scripted standard input,
// for the tests that need the real program: its exit code, its output, its
// files, a kill at any moment. One implementation for each platform.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct Launch {
  // Paths and arguments are UTF-8 on Windows, as the programs hold them.
  std::string program;            // the program file
  std::vector<std::string> args;  // after the program
  // Windows only: the command line exactly as given (its first word need
  // not name the program), instead of one made of the program and `args`
  // by the C runtime's quoting rules; in UTF-8, or with `raw_is_ansi` in
  // bytes of the ANSI code page, which the system translates.
  std::optional<std::string> raw_command_line;
  bool raw_is_ansi = false;
  // Standard input; nothing means none: closed on POSIX, the NUL device on
  // Windows.
  std::optional<std::string> input = std::string();
  std::string working_dir;  // empty: the test's own
  // Standard error goes where standard output goes, in order.
  bool merge_output = false;
  // When set, standard output and error both go to this file, created
  // anew, and are not captured: for a child whose own children might
  // write there after it has ended.
  std::string output_file;
  // POSIX only: the largest file the child may write (ulimit -f), in
  // bytes; 0: no limit.
  unsigned long long file_size_limit = 0;
  int timeout_seconds = 120;
};

struct Outcome {
  int exit_code = -1;      // -1 when it could not start or ended by a signal
  int signal = 0;          // the signal that ended it (POSIX)
  bool timed_out = false;  // killed after Launch::timeout_seconds
  std::string out;
  std::string err;
};

// A running child. The destructor kills and reaps it if it still runs.
class Child {
 public:
  explicit Child(const Launch& launch);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Running();
  // The system's number for the process (POSIX: its pid).
  long Id() const;
  // Sends the POSIX signal `sig`, as a user or the system would; Windows
  // has none, and there the child is ended at once.
  void Signal(int sig);
  // Kills it now (SIGKILL on POSIX), then reaps it.
  Outcome Kill();
  // Waits for the end, killing the child once the timeout has passed.
  Outcome Wait();

 private:
  struct Process;
  std::unique_ptr<Process> process_;
};

// Starts the program and waits for its end.
Outcome Run(const Launch& launch);

// Text of the ANSI code page as the programs hold it: Windows: in UTF-8;
// POSIX: as it is.
std::string ProgramTextOfAnsi(const std::string& ansi);

// The full path of a program built beside the running test program, with
// the platform's suffix for programs added to `name`.
std::string BuiltProgram(const std::string& name);

}  // namespace test_support
