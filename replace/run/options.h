// Reading the options file into the replacement table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "replace/engine/case_map.h"
#include "replace/engine/replace_table.h"

namespace textswap {

// The divider set in force when the options file does not name one.
extern const std::string_view kBuiltInDividers;

// A value read as a number: leading white space, one optional sign, decimal
// digits up to the first non-digit, wrapping in 32 bits; no digits give 0.
std::int32_t ParseNumber(std::string_view text);

// The table of an options file: Case, WordsOnly and Dividers of [OPTIONS]
// read into its Rules (the divider set: the Dividers value followed by
// " \n\r"; the lead bytes, which must outlive the table, `lead_bytes`) and
// the In<n>/Out<n> pairs of [REPLACE] into SearchList and ReplaceList. The
// pair scan stops at the 100th key number whose In value is empty or blank.
// `warnings`, where given, takes what in the file is most likely a mistake,
// each the reason for one line on standard error, and changes nothing of
// the table: a key of [OPTIONS] or [REPLACE] that is never read (a name the
// program does not know, an In<n> past the end of the scan), and an In<n>
// whose matches are deleted because neither Out<n> nor Out is given.
ReplaceTable LoadOptions(platform::Profile& profile, const CaseMap& case_map,
                         const common::LeadBytes& lead_bytes,
                         std::vector<std::string>* warnings = nullptr);

}  // namespace textswap
