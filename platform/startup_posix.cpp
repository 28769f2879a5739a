// What a program learns of itself at its start: its arguments, its path and
// the lead bytes of the code page (none: POSIX text is taken byte by byte).
// Apart from the rest of the platform, so that a program that needs only
// these (quietrun) links nothing else.
#include <limits.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> args;
  args.push_back(ProgramPath());
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

std::string ProgramPath() {
  std::string buf(PATH_MAX, '\0');
  const ssize_t len = ::readlink("/proc/self/exe", &buf[0], buf.size() - 1);
  if (len <= 0) return std::string();
  buf.resize(static_cast<size_t>(len));
  return buf;
}

common::LeadBytes ReadLeadBytes() { return common::LeadBytes{}; }

}  // namespace platform
