// A console for tests: answers come from a list, output is collected.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/console.h"

namespace test_support {

class ScriptedConsole : public common::Console {
 public:
  explicit ScriptedConsole(std::vector<std::string> answers = {});

  void Write(std::string_view text) override;
  void WriteFileText(std::string_view text,
                     common::TextEncoding encoding) override;
  // The next scripted answer; nothing once they are used up.
  std::optional<std::string> ReadLine() override;
  void WaitForEnter() override;
  void WriteError(std::string_view line) override;

  // Runs before each answer is read, as a user may act while a question
  // waits; it gets the number of the read, from 1.
  void OnRead(std::function<void(int)> hook) { on_read_ = std::move(hook); }
  // Runs after each Write, as another program may act while the run goes
  // on; it gets the number of the write, from 1.
  void OnWrite(std::function<void(int)> hook) { on_write_ = std::move(hook); }

  // Everything written, in order.
  const std::string& output() const { return output_; }
  // What of it came as a file's text, and in which encoding the last did.
  const std::string& file_text() const { return file_text_; }
  common::TextEncoding file_encoding() const { return file_encoding_; }
  // The lines for standard error, each followed by a line feed.
  const std::string& errors() const { return errors_; }
  int reads() const { return reads_; }
  int waits() const { return waits_; }

 private:
  std::deque<std::string> answers_;
  std::string output_;
  std::string file_text_;
  common::TextEncoding file_encoding_ = common::TextEncoding::kProgram;
  std::string errors_;
  std::function<void(int)> on_read_;
  std::function<void(int)> on_write_;
  int writes_ = 0;
  int reads_ = 0;
  int waits_ = 0;
};

}  // namespace test_support
