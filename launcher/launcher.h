// The entry of quietrun, with the console and the start request injected so
// that tests can run it without starting anything.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/start_hidden.h"

namespace quietrun {

using StartFunction = std::function<platform::StartResult(
    const std::vector<std::string>& command)>;

// argv as the start-up code split it ([0] the program path, unused). With
// nothing after argv[0], writes the usage screen to `console`, waits for one
// character and returns 1. Otherwise calls `start` once with argv[1..]
// (argv[1] unchanged: no options, no checks) and returns 0 when it
// started, else 1; a command line that is too long adds one line to
// `errors` (for standard error), any other failure nothing.
int RunLauncher(const std::vector<std::string>& argv, common::Console& console,
                const StartFunction& start, std::string& errors);

}  // namespace quietrun
