// The replacement table of a run: what every reader of a text needs to
// rewrite it. It is made once, from the options file, before any file is
// read, and handed on as `const ReplaceTable&` only: nothing changes it
// after, so the worker threads read it without a lock. What does change
// during a run (counts, answers) is the driver's, in RunState.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "replace/engine/engine.h"

namespace textswap {

struct ReplaceTable {
  // Pair i is (SearchList[i], ReplaceList[i]), applied in that order.
  // Search strings are never empty and, when case is ignored, upper-cased.
  std::vector<std::string> SearchList;
  std::vector<std::string> ReplaceList;
  // The options Case, WordsOnly and Dividers as the engine takes them
  // (ignore_case, words_only, divider), and the code page's lead bytes.
  MatchRules Rules;
  // The pairs whose replacement the table's kind of text cannot spell
  // (ReplaceList holds an empty string in its place), each with the
  // number of the Out key it came from (0: the key Out). A rewrite in
  // which one of them replaces something must not be written.
  struct Unspellable {
    std::size_t pair;
    std::uint32_t key;
  };
  std::vector<Unspellable> UnspellableList;
};

}  // namespace textswap
