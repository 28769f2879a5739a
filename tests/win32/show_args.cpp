// Test helper: writes the argument vector that the platform splits from
// the raw command line to standard output, each argument ended by a NUL.
#include <windows.h>

#include <string>

#include "platform/platform.h"

int main(int argc, char** argv) {
  std::string out;
  for (const std::string& arg : platform::CommandLineArguments(argc, argv)) {
    out += arg;
    out.push_back('\0');
  }
  DWORD n = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(),
            static_cast<DWORD>(out.size()), &n, nullptr);
  return 0;
}
