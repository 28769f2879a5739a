// Reading the options file into the run state.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "replace/engine/case_map.h"
#include "replace/run/run_state.h"

namespace textswap {

// The divider set in force when the options file does not name one.
extern const std::string_view kBuiltInDividers;

// A value read as a number: leading white space, one optional sign, decimal
// digits up to the first non-digit, wrapping in 32 bits; no digits give 0.
std::int32_t ParseNumber(std::string_view text);

// Reads Case, WordsOnly and Dividers of [OPTIONS] into `state.Rules` (the
// divider set: the Dividers value followed by " \n\r") and the In<n>/Out<n>
// table of [REPLACE] into SearchList and ReplaceList. The table scan stops
// at the 100th key number whose In value is empty or blank.
void LoadOptions(platform::Profile& profile, const CaseMap& case_map,
                 const platform::LeadByteSet& lead_bytes, RunState& state);

}  // namespace textswap
