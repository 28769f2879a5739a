#include "launcher/launcher.h"

#include "launcher/argument_quoting.h"

namespace quietrun {
namespace {

void ShowUsage(common::Console& console) {
  console.Write("\n");
  console.Write(" Execute script program in mute mode (hiding console):\n");
  console.Write("   quietrun program [args]\n");
  console.Write(" Example:\n");
  console.Write("   quietrun c:\\python3\\python.exe myscript.py\n");
  console.Write("\n Press Enter... ");
}

}  // namespace

int RunLauncher(const std::vector<std::string>& argv, common::Console& console,
                const StartFunction& start, std::string& errors) {
  if (argv.size() < 2) {
    ShowUsage(console);
    console.WaitForEnter();
    return 1;
  }
  const std::vector<std::string> command(argv.begin() + 1, argv.end());
  switch (start(command)) {
    case platform::StartResult::kStarted:
      return 0;
    case platform::StartResult::kCommandLineTooLong:
      errors += "quietrun: the command line is longer than " +
                std::to_string(kCommandLineMax) +
                " characters; nothing was started\n";
      return 1;
    case platform::StartResult::kFailed:
      break;
  }
  return 1;
}

}  // namespace quietrun
