// Runs the built textswapc as a child process with scripted standard input,
// for tests that need the real program: its exit code, its files, signals.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace reliability {

struct Launch {
  std::vector<std::string> args;  // after the program
  // Standard input; nothing means file descriptor 0 is closed.
  std::optional<std::string> input = std::string();
  std::string working_dir;  // empty: the test's own
  // The largest file the child may write (ulimit -f), in bytes; 0: no limit.
  unsigned long long file_size_limit = 0;
  int timeout_seconds = 120;
};

struct Outcome {
  int exit_code = -1;  // -1 when ended by a signal
  int signal = 0;
  bool timed_out = false;  // killed after Launch::timeout_seconds
  std::string out;
  std::string err;
};

// A running textswapc. The destructor kills and reaps it if it still runs.
class Child {
 public:
  explicit Child(const Launch& launch);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Running();
  // Sends `sig`, as a user or the system would.
  void Signal(int sig);
  // SIGKILL now, then reaps.
  Outcome Kill();
  // Waits for the end, killing the child once the timeout has passed.
  Outcome Wait();

 private:
  Outcome Collect(int status);

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  int timeout_seconds_;
  bool reaped_ = false;
  int status_ = 0;
};

// Starts textswapc and waits for its end.
Outcome Run(const Launch& launch);

}  // namespace reliability
