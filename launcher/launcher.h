// The entry of quietrun, with the console and the start request injected so
// that tests can run it without starting anything.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/start_hidden.h"

namespace quietrun {

// Starts `command`; on a failure, `error` says why.
using StartFunction = std::function<platform::StartResult(
    const std::vector<std::string>& command, platform::Error* error)>;

// The arguments as platform::CommandLineArguments gives them ([0] the
// program path, unused; Win32 splits the raw command line itself). With
// nothing after argv[0], writes the usage screen to `console`, waits for one
// character and returns 1. With --help or --version alone, writes the
// usage screen without its wait, or the version, and returns 0. Otherwise
// calls `start` once with argv[1..] (argv[1] unchanged: no options, no
// checks) and returns 0 when it started, else 1 with one line for standard
// error that says why.
int RunLauncher(const std::vector<std::string>& argv, common::Console& console,
                const StartFunction& start);

}  // namespace quietrun
