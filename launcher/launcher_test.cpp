#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include "test_support/scripted_console.h"

namespace quietrun {
namespace {

using Args = std::vector<std::string>;
using platform::StartResult;

// Records every start request and answers with `result`.
struct FakeStart {
  StartResult result = StartResult::kStarted;
  std::vector<Args> requests;

  // Handed out only with kFailed, the one result for which the launcher reads it; the expected
  // text below is built from the same code 2.
  platform::Error error{platform::Error::kSystem, 2};

  StartFunction AsFunction() {
    // Captures a pointer to this FakeStart, which must therefore stay in place and outlive the
    // returned function.
    return [this](const Args& command, platform::Error* out) {
      requests.push_back(command);
      if (result == StartResult::kFailed) *out = error;
      return result;
    };
  }
};

TEST(RunLauncher, NoArgumentShowsUsageAndWaits) {
  test_support::ScriptedConsole console;
  FakeStart start;
  EXPECT_EQ(
      RunLauncher({"C:\\tools\\quietrun.exe"}, console, start.AsFunction()), 1);
  EXPECT_EQ(console.output(),
            "\n"
            " Execute script program in mute mode (hiding console):\n"
            "   quietrun program [args]\n"
            " Example:\n"
            "   quietrun c:\\python3\\python.exe myscript.py\n"
            "\n Press Enter... ");
  EXPECT_EQ(console.waits(), 1);
  // The pause must go through the console's wait, not a read.
  EXPECT_EQ(console.reads(), 0);
  EXPECT_TRUE(start.requests.empty());
  EXPECT_EQ(console.errors(), "");
}

TEST(RunLauncher, StartsTheArgumentsAsReceived) {
  // An option-like or empty first argument is still a program: {"q", ""} has size 2, matches
  // neither option and gives the request {""}.
  const Args cases[] = {
      {"q", "c:\\python3\\python.exe", "myscript.py"},
      {"q", "C:\\My Tools\\run.exe"},
      {"q", "-h"},
      {"q", "/?", "a \"b\"", ""},
      {"q", ""},
  };
  for (const Args& argv : cases) {
    SCOPED_TRACE(argv[1]);
    test_support::ScriptedConsole console;
    FakeStart start;
    EXPECT_EQ(RunLauncher(argv, console, start.AsFunction()), 0);
    // Comparing the whole list also proves that start was called exactly once.
    EXPECT_EQ(start.requests,
              std::vector<Args>{Args(argv.begin() + 1, argv.end())});
    EXPECT_EQ(console.output(), "");
    EXPECT_EQ(console.waits(), 0);
    EXPECT_EQ(console.errors(), "");
  }
}

TEST(RunLauncher, FailedStartIsExitCodeOneWithTheReason) {
  struct Case {
    StartResult result;
    std::string errors;
  };
  // The first text is built with ErrorText, so the test does not fix the wording of a system
  // error; the other two are the launcher's own words.
  const Case cases[] = {
      {StartResult::kFailed,
       "quietrun: missing.exe: " +
           platform::ErrorText({platform::Error::kSystem, 2}) + "\n"},
      {StartResult::kCommandLineTooLong,
       "quietrun: missing.exe: the command line is longer than 32766 "
       "characters; nothing was started\n"},
      {StartResult::kUnsafeForBatchFile,
       "quietrun: missing.exe: a batch file cannot be passed a line break or "
       "\"%\" safely, nor run by a name that holds one or a quote; nothing "
       "was started\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.result));
    test_support::ScriptedConsole console;
    FakeStart start;
    start.result = c.result;
    EXPECT_EQ(
        RunLauncher({"q", "missing.exe", "a"}, console, start.AsFunction()), 1);
    // A failed start is not tried again.
    EXPECT_EQ(start.requests.size(), 1u);
    EXPECT_EQ(console.output(), "");
    EXPECT_EQ(console.errors(), c.errors);
  }
}

TEST(RunLauncher, HelpAndVersionAloneAnswerWithoutWaiting) {
  // The version is written out, so it must change together with TEXTSWAP_VERSION. The help text
  // ends without the prompt.
  const struct {
    const char* arg;
    const char* output;
  } cases[] = {
      {"--help",
       "\n"
       " Execute script program in mute mode (hiding console):\n"
       "   quietrun program [args]\n"
       " Example:\n"
       "   quietrun c:\\python3\\python.exe myscript.py\n"},
      {"--version", "quietrun 1.0.0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    test_support::ScriptedConsole console;
    FakeStart start;
    EXPECT_EQ(RunLauncher({"q", c.arg}, console, start.AsFunction()), 0);
    EXPECT_EQ(console.output(), c.output);
    EXPECT_EQ(console.waits() + console.reads(), 0);
    EXPECT_TRUE(start.requests.empty());
  }
  // With more after them they are the program and its arguments.
  test_support::ScriptedConsole console;
  FakeStart start;
  EXPECT_EQ(RunLauncher({"q", "--help", "x"}, console, start.AsFunction()), 0);
  EXPECT_EQ(start.requests, (std::vector<Args>{Args{"--help", "x"}}));
}

}  // namespace
}  // namespace quietrun
