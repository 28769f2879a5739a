#include "replace/rewrite.h"

#include "replace/engine.h"
#include "replace/line_model.h"

namespace textswap {

std::string RewriteText(std::string_view content, const RunState& state,
                        const CaseMap& case_map, std::int64_t& changes) {
  std::string out;
  out.reserve(content.size() + content.size() / 16 + 2);
  EngineScratch scratch;
  std::string current, next;
  const size_t pairs = state.SearchList.size();
  size_t pos = 0;
  std::string_view line;
  while (NextLine(content, pos, line)) {
    // Each pair works on what the previous one left; the last one writes
    // straight into the output.
    std::string_view text = line;
    for (size_t j = 0; j + 1 < pairs; ++j) {
      next.clear();
      changes += ReplaceInLine(text, state.SearchList[j], state.ReplaceList[j],
                               state.Rules, case_map, scratch, next);
      current.swap(next);
      text = current;
    }
    if (pairs == 0) {
      out.append(text);
    } else {
      changes += ReplaceInLine(text, state.SearchList[pairs - 1],
                               state.ReplaceList[pairs - 1], state.Rules,
                               case_map, scratch, out);
    }
    out.append(kLineEnd);
  }
  return out;
}

}  // namespace textswap
