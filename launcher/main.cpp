#include <cstdio>
#include <cstring>
#include <new>

#include "common/console.h"
#include "launcher/launcher.h"
#include "platform/platform.h"
#include "platform/start_hidden.h"
#include "platform/std_console.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args =
        platform::CommandLineArguments(argc, argv);
    // No iostreams: they would triple the size of the program.
    platform::StdConsole console;
    const int code = quietrun::RunLauncher(
        args, console,
        [](const std::vector<std::string>& command, platform::Error* error) {
          return platform::StartHidden(command, error);
        });
    if (const int error = console.FinishOutput(); error != 0) {
      common::WriteReason(console, "quietrun", "standard output",
                          std::strerror(error));
      return code == 0 ? 1 : code;
    }
    return code;
  } catch (const std::bad_alloc&) {
    std::fputs("quietrun: out of memory\n", stderr);
    return 1;
  }
}
