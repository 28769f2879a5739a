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

  StartFunction AsFunction() {
    return [this](const Args& command) {
      requests.push_back(command);
      return result;
    };
  }
};

TEST(RunLauncher, NoArgumentShowsUsageAndWaits) {
  test_support::ScriptedConsole console;
  FakeStart start;
  std::string errors;
  EXPECT_EQ(RunLauncher({"C:\\tools\\quietrun.exe"}, console,
                        start.AsFunction(), errors),
            1);
  EXPECT_EQ(console.output(),
            "\n"
            " Execute script program in mute mode (hiding console):\n"
            "   quietrun program [args]\n"
            " Example:\n"
            "   quietrun c:\\python3\\python.exe myscript.py\n"
            "\n Press Enter... ");
  EXPECT_EQ(console.waits(), 1);
  EXPECT_EQ(console.reads(), 0);
  EXPECT_TRUE(start.requests.empty());
  EXPECT_EQ(errors, "");
}

TEST(RunLauncher, StartsTheArgumentsAsReceived) {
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
    std::string errors;
    EXPECT_EQ(RunLauncher(argv, console, start.AsFunction(), errors), 0);
    EXPECT_EQ(start.requests,
              std::vector<Args>{Args(argv.begin() + 1, argv.end())});
    EXPECT_EQ(console.output(), "");
    EXPECT_EQ(console.waits(), 0);
    EXPECT_EQ(errors, "");
  }
}

TEST(RunLauncher, FailedStartIsExitCodeOne) {
  struct Case {
    StartResult result;
    bool reported;
  };
  const Case cases[] = {
      {StartResult::kFailed, false},
      {StartResult::kCommandLineTooLong, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.result));
    test_support::ScriptedConsole console;
    FakeStart start;
    start.result = c.result;
    std::string errors;
    EXPECT_EQ(RunLauncher({"q", "missing.exe", "a"}, console,
                          start.AsFunction(), errors),
              1);
    EXPECT_EQ(start.requests.size(), 1u);
    EXPECT_EQ(console.output(), "");
    const std::string error = errors;
    if (c.reported) {
      EXPECT_EQ(error.find('\n'), error.size() - 1) << error;  // one line
    } else {
      EXPECT_EQ(error, "");
    }
  }
}

}  // namespace
}  // namespace quietrun
