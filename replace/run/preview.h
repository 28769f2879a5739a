// What a dry run (-n) shows of a file in place of writing it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "replace/run/run_state.h"
#include "replace/run/text_tables.h"

namespace textswap {

// A line longer than the diff holds: where it starts in the file, its
// length without the line end, and the line end's.
struct LongLine {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint64_t end = 0;
};

// Reads `path` through as the rewrite would, showing nothing: whether it
// can be taken as text, its encoding, and its lines too long to hold (as
// offsets in its text), in file order. False with `error` when it cannot.
bool ReadsAsText(const std::string& path, const TextTables& tables,
                 Context& context, Encoding& encoding,
                 std::vector<LongLine>& long_lines, platform::Error& error);

// The key of the first replacement of `encoding`'s table that its kind of
// text cannot spell and that a rewrite of `path` would write (see
// ReplaceTable::UnspellableList); nothing where none would be (or the file
// cannot be read again: `error` says why).
std::optional<std::uint32_t> UnspellableUsed(const std::string& path,
                                             const TextTables& tables,
                                             Encoding encoding,
                                             Context& context,
                                             platform::Error& error);

// Writes to the console the changes that the table of `encoding` (as
// ReadsAsText found it) would make to the text of `source_path`, as a unified
// diff labelled with the two paths (nothing when no line would change; line
// ends are not compared, see unified_diff.h), reading it a chunk at a time.
// Adds the replacements to `changes`, as many as a real run would make. The
// lines of `long_lines` are never held: each is read again, as often as it
// takes to judge and show it. False with `error` when the file cannot be read
// as text; what was shown before stays. Reads DiffColour of `state`. Throws
// std::bad_alloc.
bool ShowChanges(const std::string& source_path, const std::string& output_path,
                 const std::vector<LongLine>& long_lines,
                 const TextTables& tables, Encoding encoding,
                 const RunState& state, Context& context, std::int64_t& changes,
                 platform::Error& error);

}  // namespace textswap
