// The user's console, behind an interface so tests can script the answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace common {

class Console {
 public:
  virtual ~Console() = default;
  // Writes `text` verbatim; it is never used as a format.
  virtual void Write(std::string_view text) = 0;
  // One line of input without its line end and carriage returns; nothing
  // at end of input when no byte was read. Output is flushed first.
  virtual std::optional<std::string> ReadLine() = 0;
  // Reads one character (on a console: waits for Enter). Returns at once at
  // end of input. Output is flushed first.
  virtual void WaitForEnter() = 0;
  // One line for standard error (the line end is added), after what was
  // written before it.
  virtual void WriteError(std::string_view line) = 0;
};

// The reason a tool gives on standard error: "<tool>: <what>: <why>".
void WriteReason(Console& console, std::string_view tool, std::string_view what,
                 std::string_view why);

// Standard output and standard input.
class StdConsole : public Console {
 public:
  void Write(std::string_view text) override;
  std::optional<std::string> ReadLine() override;
  void WaitForEnter() override;
  void WriteError(std::string_view line) override;
  // Flushes standard output; the errno of the first write to it that
  // failed, 0 when every one went out. A closed pipe counts as none: the
  // reader wanted no more.
  int FinishOutput();

 private:
  void Flush();
  int output_error_ = 0;
};

}  // namespace common
