// Starting another program with no visible window, without waiting for it.
// Linked into quietrun only: the Win32 build needs the shell (shell32).
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

enum class StartResult {
  kStarted,
  kFailed,
  kCommandLineTooLong,  // nothing was started
  kUnsafeForBatchFile,  // nothing was started
};

// Starts command[0] with command[1..] as its arguments and returns without
// waiting for it. command[0] goes out unchanged; an empty one fails.
//
// Win32: one ShellExecuteExW with SW_HIDE and no process handle; the
// command is UTF-8, as the program holds its arguments, and the arguments
// go out as one parameter string quoted by the C runtime's rules. A part
// that is not UTF-8 fails with the system's reason; nothing is started.
// A batch file (common::IsBatchFile) is run by the system directory's
// cmd.exe with parameters from common::BuildBatchParameters instead, and
// kUnsafeForBatchFile refuses one whose arguments cannot be passed safely.
// A command line longer than CreateProcess accepts is refused before the
// call (the shell would cut it and still report success). kStarted means
// the shell accepted the request.
//
// POSIX: command[0] is looked up on PATH unless it holds a "/"; the program
// runs in a new session with standard input, output and error on /dev/null,
// and the argument vector is handed over as it is. kStarted means the
// program was executed; a missing or non-executable file is kFailed. No
// zombie is left behind.
//
// On kFailed, `error` says why (the system's reason).
StartResult StartHidden(const std::vector<std::string>& command,
                        Error* error = nullptr);

}  // namespace platform
