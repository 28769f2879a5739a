// The replacement table applied to a whole file's content.
//
// The parts of a text have one name each, here and in the engine:
//   chunk  what is read from the file at a time and added to the rewriter
//          (LineChunks, TextRewriter::Add);
//   block  up to kBlockSize bytes of a chunk, which go through every pass
//          before the next block does, while they are in the cache;
//   pass   one pair of the table applied to the whole text as it comes;
//   piece  output handed on: by a pass to the next one, and by the last
//          to the sink (the save);
//   carry  the end of what a pass was given that it cannot judge until
//          more follows: a candidate whose right neighbour is still to come.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "replace/engine/case_map.h"
#include "replace/engine/replace_table.h"

namespace textswap {

// Takes the output in pieces, in order; false stops the rewrite.
using OutputSink = std::function<bool(std::string_view)>;

// How much output is gathered before it goes to the sink: a large file's
// output is never held whole, and the buffer stays small enough for the
// Windows heap to keep it from file to file (larger allocations go back
// to the system, and come back as fresh pages to be faulted in).
constexpr std::size_t kOutputPieceSize = std::size_t{256} << 10;

// Rewrites one text that arrives in chunks: every line with
// every pair of the table applied in order, each followed by CR LF, handed
// to `sink` in pieces of about `piece_size` bytes (a long line's output
// comes in pieces too). Adds the replacements to `changes`.
class TextRewriter {
 public:
  // `size_hint`: about how large the text is.
  TextRewriter(const ReplaceTable& table, const CaseMap& case_map,
               std::int64_t& changes, const OutputSink& sink,
               std::size_t size_hint,
               std::size_t piece_size = kOutputPieceSize);
  ~TextRewriter();
  TextRewriter(const TextRewriter&) = delete;
  TextRewriter& operator=(const TextRewriter&) = delete;

  // Whether every chunk added must be of whole lines: every chunk but the
  // last must end with a line end then. Otherwise a chunk may end anywhere
  // but between the CR and the LF of a CR LF.
  bool WholeLines() const;
  // The next chunk of the text. False when the sink refused a piece, or
  // when a pair of the table's UnspellableList replaced something
  // (UnspellableKey() then tells its key); nothing more may be added then.
  bool Add(std::string_view chunk);
  // The text is complete: hands on the rest. False as Add is.
  bool Finish();
  // The key of the UnspellableList entry that stopped the rewrite.
  std::optional<std::uint32_t> UnspellableKey() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// TextRewriter(table, case_map, ...).WholeLines(), without one.
bool TakesWholeLines(const ReplaceTable& table, const CaseMap& case_map);

// Every line of `content` with every pair of the table applied in order,
// each followed by CR LF, handed to `sink` in pieces of about
// `piece_size` bytes (a long line's output comes in pieces too). Adds the
// replacements to `changes`. False when the sink refused a piece.
bool RewriteText(std::string_view content, const ReplaceTable& table,
                 const CaseMap& case_map, std::int64_t& changes,
                 const OutputSink& sink,
                 std::size_t piece_size = kOutputPieceSize);

// The whole output text, as one string.
std::string RewriteText(std::string_view content, const ReplaceTable& table,
                        const CaseMap& case_map, std::int64_t& changes);

}  // namespace textswap
