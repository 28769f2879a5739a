// quietrun as built, starting a real child (argv_recorder) through the
// platform: on Win32 through the shell, so this runs under Wine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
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
  // A missing batch file too: on Windows its interpreter would start and
  // say so only in its hidden window.
  for (const char* name : {"no-such-program", "no-such.bat", "NO-SUCH.CMD"}) {
    SCOPED_TRACE(name);
    // ENOENT and ERROR_FILE_NOT_FOUND are both 2.
    const std::string missing = dir.Join(name);
    const std::optional<Outcome> run =
        RunQuietrun({missing, "a"}, dir.Join("out"));
    ASSERT_TRUE(run) << "quietrun did not end";
    EXPECT_EQ(run->exit_code, 1);
    EXPECT_EQ(run->output,
              "quietrun: " + missing + ": " +
                  platform::ErrorText({platform::Error::kSystem, 2}) +
                  kLineEnd);
  }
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

// Names of every script, as the program's name, its directory and its
// arguments, whatever the code page: the child gets what quietrun got.
TEST(Quietrun, ProgramAndArgumentsOfEveryScriptArriveAsGiven) {
  const Args names = {"\xC3\x84rger",
                      "\xCE\x95\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1",
                      "\xD0\x92\xD1\x8B\xD0\xB2\xD0\xBE\xD0\xB4",
                      "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x98\x80"};
  std::string every;
  for (const std::string& name : names) every += name;
  test_support::TempDir dir;
  namespace fs = std::filesystem;
  const auto path = [](const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
  };
  // Wine stores names in the host's charset, taken from the host locale
  // that LC_ALL names; a host without it cannot store these names.
  std::error_code ec;
  const std::string recorder = BuiltProgram("argv_recorder");
  const std::string program_dir = dir.Join("bin " + every);
  const std::string program =
      program_dir +
      recorder.substr(recorder.find_last_of("/\\")).insert(1, every);
  if (!fs::create_directory(path(program_dir), ec) ||
      !fs::copy_file(path(recorder), path(program), ec) ||
      test_support::ListDirectory(program_dir).size() != 1)
    GTEST_SKIP() << "names of every script cannot be stored here";
  // Quoted as a C runtime quotes, and long: 14,000 characters of three
  // bytes each fit the 32,766 characters of a command line.
  Args args = names;
  args.push_back(every + " " + every);
  args.push_back("\"" + names[3] + "\" \\" + names[4]);
  std::string long_arg;
  for (int i = 0; i < 7000; ++i) long_arg += names[3];
  args.push_back(long_arg);
  const std::string record = dir.Join("record " + every);
  Args command{program, record};
  command.insert(command.end(), args.begin(), args.end());
  const std::optional<Outcome> run = RunQuietrun(command, dir.Join("out"));
  ASSERT_TRUE(run) << "quietrun did not end";
  EXPECT_EQ(run->exit_code, 0) << run->output;
  EXPECT_EQ(run->output, "");
  EXPECT_EQ(PollForRecord(record), Recorded(args));
}

// The arguments that reach a child in a double-byte code page, where
// 83 5C and 95 5C are characters whose second byte is a backslash.
TEST(Quietrun, DoubleByteArgumentsArriveExactly) {
  if (platform::ReadLeadBytes()[0x83] == false)
    GTEST_SKIP() << "not a double-byte code page with lead byte 0x83";
  test_support::TempDir dir;
  const std::string record = dir.Join("record");
  Args args;
  for (const char* ansi :
       {"x \x83\\", "\x83\\\"", "\x83\\", "\x95\\ \x95\\", "\x83\\ \\"})
    args.push_back(test_support::ProgramTextOfAnsi(ansi));
  Args command{BuiltProgram("argv_recorder"), record};
  command.insert(command.end(), args.begin(), args.end());
  const std::optional<Outcome> run = RunQuietrun(command, dir.Join("out"));
  ASSERT_TRUE(run) << "quietrun did not end";
  EXPECT_EQ(run->exit_code, 0) << run->output;
  EXPECT_EQ(PollForRecord(record), Recorded(args));
}

// A command line that ends in a lead byte: the system's translation of the
// line to UTF-16 makes a character of it, which arrives as it was
// translated, and no argument runs into the next byte.
TEST(Quietrun, DoubleByteCommandLineEndingInALeadByteMergesNothing) {
  if (platform::ReadLeadBytes()[0x83] == false)
    GTEST_SKIP() << "not a double-byte code page with lead byte 0x83";
  test_support::TempDir dir;
  const std::string record = dir.Join("record");
  test_support::Launch launch;
  launch.program = BuiltProgram("quietrun");
  launch.raw_command_line = "quietrun \"" + BuiltProgram("argv_recorder") +
                            "\" \"" + record + "\" a\x83";
  launch.raw_is_ansi = true;
  launch.merge_output = true;
  const test_support::Outcome run = test_support::Run(launch);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(PollForRecord(record),
            Recorded({test_support::ProgramTextOfAnsi("a\x83")}));
}

// A batch file that writes what it was given beside itself: %* and each of
// %1..%9 on a line, then END.
constexpr char kRecordingBatch[] =
    "@echo off\r\n"
    ">\"%~dp0record.tmp\" echo *=[%*]\r\n"
    ">>\"%~dp0record.tmp\" echo 1=[%1]\r\n"
    ">>\"%~dp0record.tmp\" echo 2=[%2]\r\n"
    ">>\"%~dp0record.tmp\" echo 3=[%3]\r\n"
    ">>\"%~dp0record.tmp\" echo 4=[%4]\r\n"
    ">>\"%~dp0record.tmp\" echo 5=[%5]\r\n"
    ">>\"%~dp0record.tmp\" echo 6=[%6]\r\n"
    ">>\"%~dp0record.tmp\" echo 7=[%7]\r\n"
    ">>\"%~dp0record.tmp\" echo 8=[%8]\r\n"
    ">>\"%~dp0record.tmp\" echo 9=[%9]\r\n"
    "move /y \"%~dp0record.tmp\" \"%~dp0record.txt\" >nul\r\n";

TEST(Quietrun, BatchFileGetsEachArgumentWholeAndRunsNothingElse) {
  if (!platform::NativePathStyle().windows)
    GTEST_SKIP() << "only Windows runs batch files";
  test_support::TempDir dir;
  // The injected commands would make this file.
  const std::string injected = dir.Join("injected.txt");
  const std::string to_injected = "echo x>" + injected;
  struct Arg {
    std::string given;
    std::string seen;  // as %1..%9 hold it
  };
  const struct {
    const char* name;
    std::vector<Arg> args;
  } cases[] = {
      {"plain", {{"a.txt", "a.txt"}, {"C:\\x\\y", "C:\\x\\y"}}},
      {"command separators",
       {{"a&" + to_injected, "\"a&" + to_injected + "\""},
        {"|" + to_injected, "\"|" + to_injected + "\""},
        {"x>" + injected, "\"x>" + injected + "\""},
        {"<nul", "\"<nul\""},
        {"^&" + to_injected, "\"^&" + to_injected + "\""}}},
      {"quotes",
       {{"\"&" + to_injected, "\"\"\"&" + to_injected + "\""},
        {"x\"y", "\"x\"\"y\""},
        {"\"", "\"\"\"\""}}},
      {"delayed expansion", {{"!PATH!", "\"!PATH!\""}, {"!x!", "\"!x!\""}}},
      {"backslashes",
       {{"sp tr\\", "\"sp tr\\\\\""},
        {"d\\", "\"d\\\\\""},
        {"x\\\"&y", "\"x\\\\\"\"&y\""}}},
      {"blanks and dividers",
       {{"a b", "\"a b\""},
        {"", "\"\""},
        {" ", "\" \""},
        {"a,b;c=d", "\"a,b;c=d\""},
        {"(x)", "\"(x)\""}}},
  };
  const std::string batch = dir.Join("record.bat");
  ASSERT_TRUE(test_support::WriteFileBytes(batch, kRecordingBatch));
  const std::string record = dir.Join("record.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(record.c_str());
    Args command{batch};
    std::string all;
    for (const Arg& arg : c.args) {
      command.push_back(arg.given);
      all += (all.empty() ? "" : " ") + arg.seen;
    }
    const std::optional<Outcome> run = RunQuietrun(command, dir.Join("out"));
    ASSERT_TRUE(run) << "quietrun did not end";
    EXPECT_EQ(run->exit_code, 0) << run->output;
    std::string expected = "*=[" + all + "]\r\n";
    for (size_t i = 0; i < 9; ++i) {
      expected += std::to_string(i + 1) + "=[" +
                  (i < c.args.size() ? c.args[i].seen : "") + "]\r\n";
    }
    EXPECT_EQ(PollForRecord(record), expected);
  }
  EXPECT_EQ(ReadFileBytes(injected), kMissing);
}

TEST(Quietrun, BatchFileArgumentsThatCannotBePassedSafelyAreRefused) {
  if (!platform::NativePathStyle().windows)
    GTEST_SKIP() << "only Windows runs batch files";
  test_support::TempDir dir;
  const std::string batch = dir.Join("record.cmd");
  ASSERT_TRUE(test_support::WriteFileBytes(batch, kRecordingBatch));
  const Args refused[] = {{"a\nb"}, {"ok", "a\rb"}, {"%PATH%"}, {"100%"}};
  for (const Args& args : refused) {
    SCOPED_TRACE(args.back());
    Args command{dir.Join("RECORD.CMD.")};
    command.insert(command.end(), args.begin(), args.end());
    const std::optional<Outcome> run = RunQuietrun(command, dir.Join("out"));
    ASSERT_TRUE(run) << "quietrun did not end";
    EXPECT_EQ(run->exit_code, 1);
    EXPECT_EQ(run->output.rfind("quietrun: ", 0), 0u) << run->output;
    EXPECT_EQ(run->output.find('\n'), run->output.size() - 1) << run->output;
  }
  // Nothing was started: the batch file would have left its record.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(ReadFileBytes(dir.Join("record.txt")), kMissing);
}

}  // namespace
}  // namespace quietrun
