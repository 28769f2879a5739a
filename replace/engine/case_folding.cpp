#include "replace/engine/case_folding.h"

#include <algorithm>
#include <vector>

namespace textswap {

bool FoldsAlone(char32_t folded) {
  // Every code point that another one folds to, found once from the table.
  static const std::vector<char32_t> targets = [] {
    std::vector<char32_t> found;
    for (std::size_t block = 0; block < kFoldBlockCount; ++block) {
      if (kFoldBlockOf[block] == 0) continue;
      for (char32_t c = static_cast<char32_t>(block << 7);
           c < static_cast<char32_t>((block + 1) << 7); ++c)
        if (SimpleFold(c) != c) found.push_back(SimpleFold(c));
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
  }();
  return !std::binary_search(targets.begin(), targets.end(), folded);
}

}  // namespace textswap
