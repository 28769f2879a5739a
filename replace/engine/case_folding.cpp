/*
 * Answers which code points fold to a given one, by inverting the folding table on the first call
 * and searching the sorted result from then on.
 */
#include "replace/engine/case_folding.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace textswap {

std::span<const char32_t> FoldedFrom(char32_t folded) {
  // Every code point that folds to another, by its fold: found once from
  // the table.
  struct Inverse {
    std::vector<char32_t> folds, sources;
  };
  static const Inverse inverse = [] {
    std::vector<std::pair<char32_t, char32_t>> pairs;
    for (std::size_t block = 0; block < kFoldBlockCount; ++block) {
      // Blocks that use row 0 are skipped, which is right only while that row holds nothing but
      // zero deltas.
      if (kFoldBlockOf[block] == 0) continue;
      for (char32_t c = static_cast<char32_t>(block << 7);
           c < static_cast<char32_t>((block + 1) << 7); ++c)
        if (SimpleFold(c) != c) pairs.emplace_back(SimpleFold(c), c);
    }
    // equal_range needs the folds ascending; sorting pairs also puts the sources of one fold in
    // ascending order.
    std::sort(pairs.begin(), pairs.end());
    Inverse made;
    for (const auto& [fold, source] : pairs) {
      made.folds.push_back(fold);
      made.sources.push_back(source);
    }
    return made;
  }();
  const auto [first, last] =
      std::equal_range(inverse.folds.begin(), inverse.folds.end(), folded);
  return {inverse.sources.data() + (first - inverse.folds.begin()),
          static_cast<std::size_t>(last - first)};
}

}  // namespace textswap
