#include <windows.h>

#include <cstdlib>

#include "platform/platform.h"

namespace platform {
namespace {

// ENABLE_VIRTUAL_TERMINAL_PROCESSING, which Windows 10 brought; older
// consoles refuse the mode and would print the sequences as text.
constexpr DWORD kVirtualTerminal = 0x0004;

HANDLE console_output = INVALID_HANDLE_VALUE;
DWORD mode_before = 0;

// The console is shared with the shell and whatever runs after us.
void RestoreConsoleMode() { ::SetConsoleMode(console_output, mode_before); }

}  // namespace

bool StandardOutputShowsColour() {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == INVALID_HANDLE_VALUE || !::GetConsoleMode(out, &mode))
    return false;
  if ((mode & kVirtualTerminal) != 0) return true;
  if (!::SetConsoleMode(out, mode | kVirtualTerminal)) return false;
  console_output = out;
  mode_before = mode;
  std::atexit(RestoreConsoleMode);
  return true;
}

}  // namespace platform
