// The engine's benchmark work, shared by engine_bench (Google Benchmark)
// and engine_timing (plain clock, built for Windows too).
#pragma once

#include <string>

#include "replace/engine/engine.h"
#include "replace/engine/replace_table.h"
#include "replace/run/options.h"

namespace textswap::engine_work {

inline ReplaceTable MakeTable(bool ignore_case, bool words_only, int pairs) {
  ReplaceTable table;
  table.Rules.ignore_case = ignore_case;
  table.Rules.words_only = words_only;
  table.Rules.divider =
      MakeDividerSet(std::string(kBuiltInDividers) + " \n\r", {});
  static const char* const kWords[] = {"needle", "ipsum",  "dolor", "amet",
                                       "elit",   "tempor", "magna", "aliqua",
                                       "veniam", "nostrud"};
  for (int i = 0; i < pairs; ++i) {
    table.SearchList.push_back(ignore_case ? "NEEDLE" : kWords[i]);
    table.ReplaceList.push_back("pin");
  }
  return table;
}

// One line of `megabytes` MB with an occurrence every 10 bytes.
inline std::string LongLine(size_t megabytes) {
  std::string line;
  while (line.size() < (megabytes << 20)) line += "a needle, ";
  return line + "\r\n";
}

// Short CR LF lines where every byte pair is a near miss: many candidates,
// few occurrences.
inline std::string ManyCandidates() {
  std::string text;
  while (text.size() < (size_t{8} << 20))
    text += "nee need needl eedle needlx needle, ne n\r\n";
  return text;
}

// Text without a single candidate: the cost of the pass itself.
inline std::string NoOccurrence() {
  std::string text;
  while (text.size() < (size_t{8} << 20))
    text += "the quick brown fox jumps over the lazy dog again and again\r\n";
  return text;
}

}  // namespace textswap::engine_work
