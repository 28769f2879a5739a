// The Console of a real run: standard output, standard error and standard
// input, through the platform's console calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/console.h"

namespace platform {

// Standard output, standard error and standard input. Each that is a
// console window gets characters and is read as characters (Windows:
// ReadConsoleW, so an answer typed in any script or console code page
// arrives); the others take and give bytes. Which is which is asked once,
// when the console is made.
class StdConsole : public common::Console {
 public:
  StdConsole();
  void Write(std::string_view text) override;
  void WriteFileText(std::string_view text,
                     common::TextEncoding encoding) override;
  std::optional<std::string> ReadLine() override;
  void WaitForEnter() override;
  void WriteError(std::string_view line) override;
  // Flushes standard output; the errno of the first write to it that
  // failed, 0 when every one went out. A closed pipe counts as none: the
  // reader wanted no more.
  int FinishOutput();

 private:
  void Put(std::string_view text, common::TextEncoding encoding);
  void Flush();
  int output_error_ = 0;
  bool output_is_console_;
  bool error_is_console_;
  bool input_is_console_;
};

}  // namespace platform
