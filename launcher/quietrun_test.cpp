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
#include "test_support/child_process.h"
#include "test_support/temp_dir.h"

namespace quietrun {
namespace {

using Args = std::vector<std::string>;
using Clock = std::chrono::steady_clock;
using test_support::BuiltProgram;
using test_support::ReadFileBytes;

// Generous: a Wine start can take seconds on a cold server.
constexpr auto kDeadline = std::chrono::seconds(30);
constexpr char kMissing[] = "<missing>";

struct Outcome {
  int exit_code;
  std::string output;  // standard output and error together
};

// quietrun with `args`, its standard output and error in the file
// `output`; nothing when it did not end by itself within the deadline.
std::optional<Outcome> RunQuietrun(const Args& args,
                                   const std::string& output) {
  test_support::Launch launch;
  launch.program = BuiltProgram("quietrun");
  launch.args = args;
  launch.output_file = output;
  launch.timeout_seconds = kDeadline.count();
  const test_support::Outcome run = test_support::Run(launch);
  if (run.timed_out || run.exit_code < 0) return std::nullopt;
  return Outcome{run.exit_code, ReadFileBytes(output)};
}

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

// The line end standard error gives a line feed.
#ifdef _WIN32
constexpr char kLineEnd[] = "\r\n";
#else
constexpr char kLineEnd[] = "\n";
#endif

TEST(Quietrun, ProgramThatCannotStartIsExitCodeOneWithTheReason) {
  test_support::TempDir dir;
  // ENOENT and ERROR_FILE_NOT_FOUND are both 2.
  const std::string missing = dir.Join("no-such-program");
  const std::optional<Outcome> run =
      RunQuietrun({missing, "a"}, dir.Join("out"));
  ASSERT_TRUE(run) << "quietrun did not end";
  EXPECT_EQ(run->exit_code, 1);
  EXPECT_EQ(run->output,
            "quietrun: " + missing + ": " +
                platform::ErrorText({platform::Error::kSystem, 2}) + kLineEnd);
}

TEST(Quietrun, VersionAlone) {
  test_support::TempDir dir;
  const std::optional<Outcome> run =
      RunQuietrun({"--version"}, dir.Join("out"));
  ASSERT_TRUE(run) << "quietrun did not end";
  EXPECT_EQ(run->exit_code, 0);
  EXPECT_EQ(run->output, std::string("quietrun 1.0.0") + kLineEnd);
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

TEST(Quietrun, OverlongCommandLineIsRefused) {
  if (!platform::NativePathStyle().windows)
    GTEST_SKIP() << "only Windows limits the length of a command line";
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

}  // namespace
}  // namespace quietrun
