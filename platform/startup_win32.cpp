// What a program learns of itself at its start: its arguments, its path and
// the lead bytes of the code page. Apart from the rest of the platform, so
// that a program that needs only these (quietrun) links nothing else.
#include <windows.h>

#include <iterator>

#include "common/command_line.h"
#include "platform/growing_call_win32.h"
#include "platform/platform.h"
#include "platform/wide_text_win32.h"

namespace platform {

std::vector<std::string> CommandLineArguments(int, char**) {
  std::vector<std::string> args;
  args.push_back(ProgramPath());
  // In UTF-8 no byte of a character is a blank, a quote or a backslash, so
  // the split needs no lead bytes.
  std::vector<std::string> rest =
      common::SplitCommandLine(Utf8FromWide(::GetCommandLineW()), {});
  args.insert(args.end(), std::make_move_iterator(rest.begin()),
              std::make_move_iterator(rest.end()));
  return args;
}

std::string ProgramPath() {
  // GetModuleFileNameW returns the buffer size when it had to cut the path.
  return Utf8FromWide(GrowingCall(MAX_PATH, [](wchar_t* buf, DWORD size) {
    return ::GetModuleFileNameW(nullptr, buf, size);
  }));
}

common::LeadBytes ReadLeadBytes() {
  common::LeadBytes lead{};
  if (::GetSystemMetrics(SM_DBCSENABLED) == 0) return lead;
  CPINFO info;
  if (!::GetCPInfo(CP_ACP, &info)) return lead;
  for (int i = 0; i + 1 < MAX_LEADBYTES; i += 2) {
    const int first = info.LeadByte[i];
    const int last = info.LeadByte[i + 1];
    if (first == 0 && last == 0) break;
    for (int b = first; b <= last; ++b) lead[b] = true;
  }
  return lead;
}

}  // namespace platform
