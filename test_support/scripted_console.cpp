/*
 * Stands in for a terminal in tests: answers are popped from a queue, while both kinds of output
 * gather in one transcript and error lines in another.
 */
#include "test_support/scripted_console.h"

namespace test_support {

ScriptedConsole::ScriptedConsole(std::vector<std::string> answers)
    : answers_(answers.begin(), answers.end()) {}

void ScriptedConsole::Write(std::string_view text) {
  output_.append(text);
  ++writes_;
  if (on_write_) on_write_(writes_);
}

// Joins the same transcript as Write, but neither counts as a write nor runs the write hook.
void ScriptedConsole::WriteFileText(std::string_view text,
                                    common::TextEncoding encoding) {
  output_.append(text);
  file_text_.append(text);
  file_encoding_ = encoding;
}

std::optional<std::string> ScriptedConsole::ReadLine() {
  ++reads_;
  if (on_read_) on_read_(reads_);
  if (answers_.empty()) return std::nullopt;
  std::string answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

void ScriptedConsole::WaitForEnter() { ++waits_; }

void ScriptedConsole::WriteError(std::string_view line) {
  errors_.append(line).append("\n");
}

}  // namespace test_support
