// quietrun as built, starting a real child (argv_recorder) through the
// platform: on Win32 through the shell, so this runs under Wine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "test_support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace quietrun {
namespace {

using Args = std::vector<std::string>;
using Clock = std::chrono::steady_clock;
using test_support::ReadFileBytes;

// Generous: a Wine start can take seconds on a cold server.
constexpr auto kDeadline = std::chrono::seconds(30);
constexpr char kMissing[] = "<missing>";

#ifdef _WIN32
constexpr char kExe[] = ".exe";
#else
constexpr char kExe[] = "";
#endif

// Both programs sit beside the test binary.
std::string BuiltProgram(const std::string& name) {
  const std::string self = platform::ProgramPath();
  return self.substr(0, self.find_last_of("/\\") + 1) + name + kExe;
}

struct Outcome {
  int exit_code;
  std::string output;  // standard output and error together
};

#ifdef _WIN32
// One argument as quietrun's own command-line splitting reads it back: a
// backslash before a quote makes the quote literal, so the quoted section
// (needed for blanks) ends right after the last blank or tab, never after
// a backslash.
std::string EncodeForSplitter(const std::string& arg) {
  auto escaped = [](const std::string& s) {
    std::string out;
    for (const char c : s) {
      if (c == '"') out.push_back('\\');
      out.push_back(c);
    }
    return out;
  };
  if (arg.empty()) return "\"\"";
  const std::size_t last_blank = arg.find_last_of(" \t");
  if (last_blank == std::string::npos) return escaped(arg);
  return "\"" + escaped(arg.substr(0, last_blank + 1)) + "\"" +
         escaped(arg.substr(last_blank + 1));
}

std::optional<Outcome> RunQuietrun(const Args& args,
                                   const std::string& output) {
  std::string line = "\"" + BuiltProgram("quietrun") + "\"";
  for (const std::string& arg : args) line += " " + EncodeForSplitter(arg);
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE out =
      CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE in =
      CreateFileA("NUL", GENERIC_READ, 0, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = out;
  PROCESS_INFORMATION pi;
  const bool created = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE,
                                      0, nullptr, nullptr, &si, &pi);
  CloseHandle(in);
  CloseHandle(out);
  if (!created) return std::nullopt;
  std::optional<Outcome> outcome;
  const DWORD ms = std::chrono::milliseconds(kDeadline).count();
  if (WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    outcome = Outcome{static_cast<int>(code), ReadFileBytes(output)};
  } else {
    TerminateProcess(pi.hProcess, 99);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return outcome;
}
#else
std::optional<Outcome> RunQuietrun(const Args& args,
                                   const std::string& output) {
  Args command{BuiltProgram("quietrun")};
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : command) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid;
  const int rc =
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  const auto deadline = Clock::now() + kDeadline;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!WIFEXITED(status)) return std::nullopt;
  return Outcome{WEXITSTATUS(status), ReadFileBytes(output)};
}
#endif

// The record the child wrote, once it is there; kMissing at the deadline.
std::string PollForRecord(const std::string& path) {
  const auto deadline = Clock::now() + kDeadline;
  for (;;) {
    std::string bytes = ReadFileBytes(path);
    if (bytes != kMissing || Clock::now() > deadline) return bytes;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string Recorded(const Args& args) {
  std::string bytes;
  for (const std::string& arg : args) {
    bytes += arg;
    bytes.push_back('\0');
  }
  return bytes;
}

TEST(Quietrun, ChildGetsTheArgumentsBack) {
  const Args cases[] = {
      {},
      {"myscript.py", "a b", "", "tab\there", "d\"e", "\"", "sp tr\\", "x\\\"y",
       "\\\\server\\share\\", "new\nline", "*.txt", "-h"},
  };
  test_support::TempDir dir;
  int n = 0;
  for (const Args& args : cases) {
    const std::string record = dir.Join("record" + std::to_string(++n));
    SCOPED_TRACE(record);
    Args command{BuiltProgram("argv_recorder"), record};
    command.insert(command.end(), args.begin(), args.end());
    const std::optional<Outcome> run = RunQuietrun(command, dir.Join("out"));
    ASSERT_TRUE(run) << "quietrun did not end";
    EXPECT_EQ(run->exit_code, 0);
    EXPECT_EQ(PollForRecord(record), Recorded(args));
    // The child's own output went elsewhere.
    EXPECT_EQ(ReadFileBytes(dir.Join("out")), "");
  }
}

TEST(Quietrun, MissingProgramIsExitCodeOneAndSilent) {
  test_support::TempDir dir;
  const std::optional<Outcome> run =
      RunQuietrun({dir.Join("no-such-program"), "a"}, dir.Join("out"));
  ASSERT_TRUE(run) << "quietrun did not end";
  EXPECT_EQ(run->exit_code, 1);
  EXPECT_EQ(run->output, "");
}

TEST(Quietrun, DoesNotWaitForTheChild) {
  test_support::TempDir dir;
  const std::string record = dir.Join("record");
  ASSERT_TRUE(test_support::WriteFileBytes(record + ".hold", ""));
  // The child cannot end while the hold file exists, so quietrun ending
  // first shows that it did not wait.
  const std::optional<Outcome> run = RunQuietrun(
      {BuiltProgram("argv_recorder"), record, "held"}, dir.Join("out"));
  ASSERT_TRUE(run) << "quietrun waited for its child";
  EXPECT_EQ(run->exit_code, 0);
  EXPECT_EQ(ReadFileBytes(record), kMissing);
  ASSERT_EQ(std::remove((record + ".hold").c_str()), 0);
  EXPECT_EQ(PollForRecord(record), Recorded({"held"}));
}

#ifdef _WIN32
TEST(Quietrun, OverlongCommandLineIsRefused) {
  test_support::TempDir dir;
  const std::string record = dir.Join("record");
  // Within the limit as received, past it once quoted.
  Args command{BuiltProgram("argv_recorder"), record};
  command.resize(8002, "\"");
  const std::optional<Outcome> run = RunQuietrun(command, dir.Join("out"));
  ASSERT_TRUE(run) << "quietrun did not end";
  EXPECT_EQ(run->exit_code, 1);
  EXPECT_FALSE(run->output.empty());
  EXPECT_EQ(run->output.find('\n'), run->output.size() - 1) << run->output;
}
#endif

}  // namespace
}  // namespace quietrun
