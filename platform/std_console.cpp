#include "platform/std_console.h"

#include <cerrno>
#include <cstdio>

#include "platform/platform.h"

namespace platform {

using common::TextEncoding;

StdConsole::StdConsole()
    : output_is_console_(IsConsole(StandardStream::kOutput)),
      error_is_console_(IsConsole(StandardStream::kError)),
      input_is_console_(IsConsole(StandardStream::kInput)) {}

void StdConsole::Put(std::string_view text, TextEncoding encoding) {
  if (output_is_console_) {
    if (!WriteToConsole(StandardStream::kOutput, text, encoding) &&
        output_error_ == 0)
      output_error_ = EIO;
    return;
  }
  const std::string bytes = BytesForFile(text, encoding);
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() &&
      output_error_ == 0)
    output_error_ = errno != 0 ? errno : EIO;
}

void StdConsole::Write(std::string_view text) {
  Put(text, TextEncoding::kProgram);
}

void StdConsole::WriteFileText(std::string_view text, TextEncoding encoding) {
  Put(text, encoding);
}

void StdConsole::Flush() {
  if (std::fflush(stdout) != 0 && output_error_ == 0)
    output_error_ = errno != 0 ? errno : EIO;
}

std::optional<std::string> StdConsole::ReadLine() {
  Flush();
  if (input_is_console_) return ReadConsoleLine();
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
  Flush();
  if (input_is_console_) {
    ReadConsoleLine();
    return;
  }
  std::getchar();
}

void StdConsole::WriteError(std::string_view line) {
  // Standard output first, so that the line comes after what it explains.
  Flush();
  if (error_is_console_ &&
      WriteToConsole(StandardStream::kError, std::string(line) + "\n",
                     TextEncoding::kProgram))
    return;
  const std::string bytes = BytesForFile(line, TextEncoding::kProgram);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

int StdConsole::FinishOutput() {
  Flush();
  return output_error_ == EPIPE ? 0 : output_error_;
}

}  // namespace platform
