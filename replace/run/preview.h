// What a dry run (-n) shows of a file in place of writing it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "replace/engine/replace_table.h"
#include "replace/run/run_state.h"

namespace textswap {

// A line longer than the diff holds: where it starts in the file, its
// length without the line end, and the line end's.
struct LongLine {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint64_t end = 0;
};

// Reads `path` through as the rewrite would, showing nothing: whether it
// can be taken as text, and its lines too long to hold, in file order.
// False with `error` when it cannot.
bool ReadsAsText(const std::string& path, Context& context,
                 std::vector<LongLine>& long_lines, platform::Error& error);

// Writes to the console the changes that the table would make to
// `source_path`, as a unified diff labelled with the two paths (nothing
// when no line would change; line ends are not compared, see
// unified_diff.h), reading it a chunk at a time. Adds the replacements
// to `changes`, as many as a real run would make. The lines of
// `long_lines` are never held: each is read again, as often as it takes
// to judge and show it. False with `error` when
// the file cannot be read as text; what was shown before stays.
// Reads DiffColour of `state`. Throws std::bad_alloc.
bool ShowChanges(const std::string& source_path, const std::string& output_path,
                 const std::vector<LongLine>& long_lines,
                 const ReplaceTable& table, const RunState& state,
                 Context& context, std::int64_t& changes,
                 platform::Error& error);

}  // namespace textswap
