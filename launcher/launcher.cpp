#include "launcher/launcher.h"

#include <string_view>

#include "common/argument_quoting.h"

namespace quietrun {
namespace {

constexpr std::string_view kUsage =
    "\n"
    " Execute script program in mute mode (hiding console):\n"
    "   quietrun program [args]\n"
    " Example:\n"
    "   quietrun c:\\python3\\python.exe myscript.py\n";
constexpr std::string_view kPrompt = "\n Press Enter... ";

void Complain(common::Console& console, std::string_view what,
              std::string_view why) {
  common::WriteReason(console, "quietrun", what, why);
}

}  // namespace

int RunLauncher(const std::vector<std::string>& argv, common::Console& console,
                const StartFunction& start) {
  if (argv.size() < 2) {
    console.Write(kUsage);
    console.Write(kPrompt);
    console.WaitForEnter();
    return 1;
  }
  if (argv.size() == 2 && argv[1] == "--help") {
    console.Write(kUsage);
    return 0;
  }
  if (argv.size() == 2 && argv[1] == "--version") {
    console.Write("quietrun " TEXTSWAP_VERSION "\n");
    return 0;
  }
  const std::vector<std::string> command(argv.begin() + 1, argv.end());
  platform::Error error;
  switch (start(command, &error)) {
    case platform::StartResult::kStarted:
      return 0;
    case platform::StartResult::kCommandLineTooLong:
      Complain(console, command[0],
               "the command line is longer than " +
                   std::to_string(common::kCommandLineMax) +
                   " characters; nothing was started");
      return 1;
    case platform::StartResult::kUnsafeForBatchFile:
      Complain(console, command[0],
               "a batch file cannot be passed a line break or \"%\" safely, "
               "nor run by a name that holds one or a quote; nothing was "
               "started");
      return 1;
    case platform::StartResult::kFailed:
      break;
  }
  Complain(console, command[0], platform::ErrorText(error));
  return 1;
}

}  // namespace quietrun
