/*
 * Passes questions and failure reasons through the caller's console, keeping no state between
 * calls.
 */
#include "replace/run/ask_user.h"

namespace textswap {

std::string AskUser(common::Console& console, const CaseMap& case_map,
                    std::string_view text) {
  console.Write(text);
  const std::optional<std::string> line = console.ReadLine();
  if (!line) return "C";
  // At position 0 substr cannot throw, even on an empty line; "yes" is cut to "y" before the case
  // map sees it.
  return case_map.Upper(std::string_view(*line).substr(0, 1));
}

void Complain(common::Console& console, std::string_view what,
              std::string_view why) {
  common::WriteReason(console, "textswapc", what, why);
}

}  // namespace textswap
