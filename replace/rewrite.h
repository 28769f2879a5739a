// The replacement table applied to a whole file's content.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "replace/case_map.h"
#include "replace/run_state.h"

namespace textswap {

// Takes the output in pieces, in order; false stops the rewrite.
using OutputSink = std::function<bool(std::string_view)>;

// How much output is gathered before it goes to the sink: a large file's
// output is never held whole, and the buffer stays small enough for the
// Windows heap to keep it from file to file (larger blocks go back to the
// system, and come back as fresh pages to be faulted in).
constexpr std::size_t kOutputPieceSize = std::size_t{256} << 10;

// Every line of `content` with every pair of the table applied in order,
// each followed by CR LF, handed to `sink` in pieces of about
// `piece_size` bytes (a long line's output comes as one piece). Adds the
// replacements to `changes`. False when the sink refused a piece.
bool RewriteText(std::string_view content, const RunState& state,
                 const CaseMap& case_map, std::int64_t& changes,
                 const OutputSink& sink,
                 std::size_t piece_size = kOutputPieceSize);

// The whole output text, as one string.
std::string RewriteText(std::string_view content, const RunState& state,
                        const CaseMap& case_map, std::int64_t& changes);

}  // namespace textswap
