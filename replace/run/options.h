// Reading the options file into the replacement table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "replace/engine/case_map.h"
#include "replace/engine/replace_table.h"
#include "replace/run/text_tables.h"

namespace textswap {

// A value read as a number: leading white space, one optional sign, decimal
// digits up to the first non-digit, wrapping in 32 bits; no digits give 0.
std::int32_t ParseNumber(std::string_view text);

// The tables of an options file: Case, WordsOnly and Dividers of [OPTIONS]
// read into each table's Rules (the divider set: the Dividers value
// followed by " \n\r"; the ANSI table's lead bytes, which must outlive the
// tables, `lead_bytes`), Encoding into Choice, and the In<n>/Out<n> pairs
// of [REPLACE] into each SearchList and ReplaceList, in the table's kind of
// text. The pair scan stops at the 100th key number whose In value is
// empty or blank. `warnings`, where given, takes what in the file is most
// likely a mistake, each the reason for one line on standard error, and
// changes nothing of the tables: an Encoding value that is none of auto,
// ansi and utf-8 (in any case; also utf8), which leaves the choice auto; a
// key of [OPTIONS] or [REPLACE] that is never read (a name the program does
// not know, an In<n> past the end of the scan); and an In<n> whose matches
// are deleted because neither Out<n> nor Out is given.
TextTables LoadOptions(platform::Profile& profile, const CaseMap& case_map,
                       const common::LeadBytes& lead_bytes,
                       std::vector<std::string>* warnings = nullptr);

}  // namespace textswap
