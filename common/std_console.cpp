#include <cstdio>

#include "common/console.h"

namespace common {

void StdConsole::Write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

std::optional<std::string> StdConsole::ReadLine() {
  std::fflush(stdout);
  std::string line;
  bool read_any = false;
  for (int c; (c = std::getchar()) != EOF;) {
    read_any = true;
    if (c == '\n') return line;
    if (c != '\r') line.push_back(static_cast<char>(c));
  }
  if (!read_any) return std::nullopt;
  return line;
}

void StdConsole::WaitForEnter() {
  std::fflush(stdout);
  std::getchar();
}

}  // namespace common
