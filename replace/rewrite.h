// The replacement table applied to a whole file's content.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

// Rewrites one text that arrives in runs of whole lines: every line with
// every pair of the table applied in order, each followed by CR LF, handed
// to `sink` in pieces of about `piece_size` bytes (a long line's output
// comes in pieces too). Adds the replacements to `changes`.
class TextRewriter {
 public:
  // `size_hint`: about how large the text is.
  TextRewriter(const RunState& state, const CaseMap& case_map,
               std::int64_t& changes, const OutputSink& sink,
               std::size_t size_hint,
               std::size_t piece_size = kOutputPieceSize);
  ~TextRewriter();
  TextRewriter(const TextRewriter&) = delete;
  TextRewriter& operator=(const TextRewriter&) = delete;

  // Whether every run added must be of whole lines: every run but the
  // last must end with a line end then. Otherwise a run may end anywhere
  // but between the CR and the LF of a CR LF.
  bool WholeLines() const;
  // The next run of the text. False when the sink refused a piece;
  // nothing more may be added then.
  bool Add(std::string_view lines);
  // The text is complete: hands on the rest. False when the sink refused
  // a piece.
  bool Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Every line of `content` with every pair of the table applied in order,
// each followed by CR LF, handed to `sink` in pieces of about
// `piece_size` bytes (a long line's output comes in pieces too). Adds the
// replacements to `changes`. False when the sink refused a piece.
bool RewriteText(std::string_view content, const RunState& state,
                 const CaseMap& case_map, std::int64_t& changes,
                 const OutputSink& sink,
                 std::size_t piece_size = kOutputPieceSize);

// The whole output text, as one string.
std::string RewriteText(std::string_view content, const RunState& state,
                        const CaseMap& case_map, std::int64_t& changes);

}  // namespace textswap
