// The engine's benchmark work, shared by engine_bench (Google Benchmark)
// and engine_timing (plain clock, built for Windows too).
#pragma once

#include <string>

#include "replace/engine/engine.h"
#include "replace/run/options.h"
#include "replace/run/run_state.h"

namespace textswap::engine_work {

inline RunState MakeState(bool ignore_case, bool words_only, int pairs) {
  RunState state;
  state.Rules.ignore_case = ignore_case;
  state.Rules.words_only = words_only;
  state.Rules.divider =
      MakeDividerSet(std::string(kBuiltInDividers) + " \n\r", {});
  static const char* const kWords[] = {"needle", "ipsum",  "dolor", "amet",
                                       "elit",   "tempor", "magna", "aliqua",
                                       "veniam", "nostrud"};
  for (int i = 0; i < pairs; ++i) {
    state.SearchList.push_back(ignore_case ? "NEEDLE" : kWords[i]);
    state.ReplaceList.push_back("pin");
  }
  return state;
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
