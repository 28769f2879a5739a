#include <cstdio>
#include <iostream>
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
    return quietrun::RunLauncher(args, console, platform::StartHidden,
                                 std::cerr);
  } catch (const std::bad_alloc&) {
    std::fputs("quietrun: out of memory\n", stderr);
    return 1;
  }
}
