// A console for tests: answers come from a list, output is collected.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "common/console.h"

namespace test_support {

class ScriptedConsole : public common::Console {
 public:
  explicit ScriptedConsole(std::vector<std::string> answers = {});

  void Write(std::string_view text) override;
  // The next scripted answer; nothing once they are used up.
  std::optional<std::string> ReadLine() override;
  void WaitForEnter() override;

  const std::string& output() const { return output_; }
  int reads() const { return reads_; }
  int waits() const { return waits_; }

 private:
  std::deque<std::string> answers_;
  std::string output_;
  int reads_ = 0;
  int waits_ = 0;
};

}  // namespace test_support
