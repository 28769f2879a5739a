// The replacement table applied to a whole file's content.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "replace/case_map.h"
#include "replace/run_state.h"

namespace textswap {

// The whole output text for `content`: every line with every pair of the
// table applied in order, each followed by CR LF. Adds the replacements to
// `changes`.
std::string RewriteText(std::string_view content, const RunState& state,
                        const CaseMap& case_map, std::int64_t& changes);

}  // namespace textswap
