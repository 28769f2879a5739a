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
};

// Standard output and standard input.
class StdConsole : public Console {
 public:
  void Write(std::string_view text) override;
  std::optional<std::string> ReadLine() override;
  void WaitForEnter() override;
};

}  // namespace common
