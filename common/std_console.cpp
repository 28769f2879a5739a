/*
 * Puts the console on C stdio, where buffered text can fail long after Write returns, so Write and
 * Flush both record the first failure for FinishOutput to report.
 */
#include <cerrno>
#include <cstdio>

#include "common/console.h"

namespace common {

void WriteReason(Console& console, std::string_view tool, std::string_view what,
                 std::string_view why) {
  std::string line(tool);
  line.append(": ").append(what).append(": ").append(why);
  console.WriteError(line);
}

void StdConsole::Write(std::string_view text) {
  // EIO stands in when errno is 0, since a stored 0 would read as success.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() &&
      output_error_ == 0)
    output_error_ = errno != 0 ? errno : EIO;
}

void StdConsole::Flush() {
  if (std::fflush(stdout) != 0 && output_error_ == 0)
    output_error_ = errno != 0 ? errno : EIO;
}

std::optional<std::string> StdConsole::ReadLine() {
  Flush();
  std::string line;
  bool read_any = false;
  // An int keeps byte 0xFF apart from EOF.
  for (int c; (c = std::getchar()) != EOF;) {
    read_any = true;
    if (c == '\n') return line;
    if (c != '\r') line.push_back(static_cast<char>(c));
  }
  // A lone "\r" before the end of input still gives an empty line, not nullopt.
  if (!read_any) return std::nullopt;
  return line;
}

void StdConsole::WaitForEnter() {
  Flush();
  std::getchar();
}

void StdConsole::WriteError(std::string_view line) {
  // Standard output first, so that the line comes after what it explains.
  Flush();
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

int StdConsole::FinishOutput() {
  Flush();
  return output_error_ == EPIPE ? 0 : output_error_;
}

}  // namespace common
