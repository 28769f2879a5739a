// The console question of textswapc.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"
#include "replace/case_map.h"

namespace textswap {

// Writes `text` verbatim, reads one line and returns its first byte
// upper-cased ("" for an empty line). At end of input the answer is "C",
// which cancels the overwrite question and ends the run at a failure
// question.
std::string AskUser(common::Console& console, const CaseMap& case_map,
                    std::string_view text);

}  // namespace textswap
