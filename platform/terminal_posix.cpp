/*
 * Colour needs a terminal on standard output and a TERM other than "dumb"; an unset TERM passes.
 */
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace platform {

bool StandardOutputShowsColour() {
  if (::isatty(STDOUT_FILENO) != 1) return false;
  const char* term = std::getenv("TERM");
  return term == nullptr || std::strcmp(term, "dumb") != 0;
}

}  // namespace platform
