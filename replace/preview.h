// What a dry run (-n) shows of a file in place of writing it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "replace/run_state.h"

namespace textswap {

// Reads `path` through as the rewrite would, showing nothing: whether it
// can be taken as text. False with `error` when it cannot.
bool ReadsAsText(const std::string& path, Context& context,
                 platform::Error& error);

// Writes to the console the changes that the table would make to
// `source_path`, as a unified diff labelled with the two paths (nothing
// when no line would change; line ends are not compared, see
// unified_diff.h), reading it a chunk at a time. Adds the replacements
// to `changes`, as many as a real run would make. False with `error` when
// the file cannot be read as text; what was shown before stays.
// Reads SearchList, ReplaceList, Rules, DiffColour. Throws std::bad_alloc.
bool ShowChanges(const std::string& source_path,
                 const std::string& output_path, const RunState& state,
                 Context& context, std::int64_t& changes,
                 platform::Error& error);

}  // namespace textswap
