// The user's console, behind an interface so tests can script the answers.
// Write, WriteError and ReadLine carry the program's own text,
// WriteFileText a file's (common/text_encoding.h has the rule).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/text_encoding.h"

namespace common {

class Console {
 public:
  virtual ~Console() = default;
  // Writes the program's text `text` verbatim; it is never used as a
  // format.
  virtual void Write(std::string_view text) = 0;
  // Writes a file's text, in `encoding`, verbatim, in order with Write.
  virtual void WriteFileText(std::string_view text, TextEncoding encoding) = 0;
  // One line of input without its line end and carriage returns; nothing
  // at end of input when no byte was read. Output is flushed first.
  virtual std::optional<std::string> ReadLine() = 0;
  // Reads one character (on a console: waits for Enter). Returns at once at
  // end of input. Output is flushed first.
  virtual void WaitForEnter() = 0;
  // One line of the program's text for standard error (the line end is
  // added), after what was written before it.
  virtual void WriteError(std::string_view line) = 0;
};

// The reason a tool gives on standard error: "<tool>: <what>: <why>".
void WriteReason(Console& console, std::string_view tool, std::string_view what,
                 std::string_view why);

}  // namespace common
