#include <cstdio>
#include <new>

#include "common/console.h"
#include "launcher/launcher.h"
#include "platform/platform.h"
#include "platform/start_hidden.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args =
        platform::CommandLineArguments(argc, argv);
    common::StdConsole console;
    // No iostreams: they would triple the size of the program.
    std::string errors;
    const int code =
        quietrun::RunLauncher(args, console, platform::StartHidden, errors);
    std::fputs(errors.c_str(), stderr);
    return code;
  } catch (const std::bad_alloc&) {
    std::fputs("quietrun: out of memory\n", stderr);
    return 1;
  }
}
