// The console question of textswapc, and its reasons on standard error.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"
#include "replace/engine/case_map.h"

namespace textswap {

// Writes `text` verbatim, reads one line and returns its first byte
// upper-cased ("" for an empty line). At end of input the answer is "C",
// which cancels the overwrite question and ends the run at a failure
// question.
std::string AskUser(common::Console& console, const CaseMap& case_map,
                    std::string_view text);

// One line on standard error: "textswapc: <what>: <why>".
void Complain(common::Console& console, std::string_view what,
              std::string_view why);

}  // namespace textswap
