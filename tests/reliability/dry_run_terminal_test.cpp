// The dry run's colours: on a terminal only, never through a pipe, never
// with NO_COLOR set. The terminal is a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tests/reliability/fixture.h"

namespace reliability {
namespace {

struct TerminalOutcome {
  int exit_code = -1;
  std::string out;  // what reached the terminal
};

// Runs textswapc in `dir` with standard output (and input, error) on a
// pseudo-terminal; `no_color` sets NO_COLOR to it when not null.
TerminalOutcome RunOnTerminal(const std::string& dir,
                              const std::vector<std::string>& args,
                              const char* no_color) {
  TerminalOutcome outcome;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) {
    ADD_FAILURE() << "forkpty: " << std::strerror(errno);
    return outcome;
  }
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (no_color) {
      ::setenv("NO_COLOR", no_color, 1);
    } else {
      ::unsetenv("NO_COLOR");
    }
    ::setenv("TERM", "xterm", 1);
    std::vector<char*> argv{const_cast<char*>(TEXTSWAPC_PATH)};
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(TEXTSWAPC_PATH, argv.data());
    ::_exit(127);
  }
  char buf[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) break;
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the child has gone
    outcome.out.append(buf, static_cast<size_t>(n));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  return outcome;
}

class DryRunTerminalTest : public ReliabilityTest {
 protected:
  void SetUp() override {
    MakeDir("in");
    MakeDir("out");
    Write("in/a.txt", "cat\nsame\n");
    opts_ = Options("[REPLACE]\nIn1=cat\nOut1=dog\n");
  }
  std::string opts_;
};

TEST_F(DryRunTerminalTest, ColouredOnATerminalOnly) {
  const std::vector<std::string> args{"-n", "-s", "in/a.txt", "out", opts_};
  const std::string red = "\x1b[31m-cat\x1b[m";
  const std::string green = "\x1b[32m+dog\x1b[m";
  struct Case {
    const char* name;
    const char* no_color;
    bool coloured;
  };
  const Case cases[] = {
      {"a terminal", nullptr, true},
      {"NO_COLOR set", "1", false},
      {"NO_COLOR empty counts as not set", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalOutcome o = RunOnTerminal(dir_.path(), args, c.no_color);
    EXPECT_EQ(o.exit_code, 0);
    EXPECT_EQ(o.out.find(red) != std::string::npos, c.coloured) << o.out;
    EXPECT_EQ(o.out.find(green) != std::string::npos, c.coloured);
    EXPECT_NE(o.out.find("+dog"), std::string::npos);
    if (!c.coloured) {
      EXPECT_EQ(o.out.find('\x1b'), std::string::npos);
    }
  }
  // Through a pipe: no escape sequence at all.
  const Outcome piped = Run(args);
  EXPECT_EQ(piped.exit_code, 0);
  EXPECT_EQ(piped.out,
            "\n--- in/a.txt\n+++ out/a.txt\n@@ -1,2 +1,2 @@\n"
            "-cat\n+dog\n same\n");
  EXPECT_EQ(Entries("out"), std::vector<std::string>{});
}

}  // namespace
}  // namespace reliability
