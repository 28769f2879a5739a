// Splitting a raw command line into arguments, the same in both programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/characters.h"

namespace common {

// Splits what follows the program word of `raw`. The program word is
// skipped up to its closing quote when it begins with one, else up to the
// first blank or tab. The rest splits at runs of blanks and tabs; a double
// quote opens a section in which blanks and tabs are ordinary, the quotes
// are dropped, and quoted and unquoted pieces join into one argument ("" is
// an empty argument). A backslash right before a quote gives a literal
// quote; every other backslash is literal. A byte of `lead_bytes` is taken
// together with the byte after it. Throws std::bad_alloc.
std::vector<std::string> SplitCommandLine(std::string_view raw,
                                          const LeadBytes& lead_bytes);

}  // namespace common
