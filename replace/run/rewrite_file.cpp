/*
 * Passes a file chunk by chunk through TextChunks, TextRewriter and TextOutput to a sink, and
 * turns the way that stopped into an Ending. The first chunk is fetched before the rewriter and
 * output are built, since both need the encoding. RewriteIntoSave runs the same course into an
 * atomic save and leaves the commit to its caller.
 */
#include "replace/run/rewrite_file.h"

#include <optional>
#include <string_view>

#include "replace/run/line_chunks.h"
#include "replace/run/text_input.h"
#include "replace/run/text_output.h"

namespace textswap {

Ending RewriteInto(platform::InputFile& input, const OutputSink* sink,
                   bool read_to_end, const TextTables& tables,
                   const CaseMap& case_map, std::string& input_buffer,
                   std::int64_t& changes) {
  TextChunks chunks(input, tables.Choice, input_buffer, kChunkSize,
                    [&tables, &case_map](Encoding encoding) {
                      return TakesWholeLines(tables.For(encoding), case_map);
                    });
  std::string_view lines;
  bool more = chunks.Next(lines);
  const Encoding encoding = chunks.encoding();
  const OutputSink none;
  TextOutput output(encoding, chunks.mark(), sink ? *sink : none);
  TextRewriter rewriter(tables.For(encoding), case_map, changes, output.Sink(),
                        static_cast<std::size_t>(input.Size()));
  bool written = sink != nullptr;
  while (written && more) {
    written = rewriter.Add(lines);
    more = chunks.Next(lines);
  }
  while (more && read_to_end) more = chunks.Next(lines);
  // Tested before the sink's result, so a load failure outranks a refused piece.
  if (chunks.Failed()) return {Ending::kNotLoaded, chunks.error()};
  if (!sink) return {Ending::kNotSaved};
  // The rewriter finishes first, as it may still hand text to the output.
  if (written && rewriter.Finish() && output.Finish())
    return {Ending::kWritten};
  if (const std::optional<std::uint32_t> key = rewriter.UnspellableKey())
    return {Ending::kNotSaved, {platform::Error::kUnspellable, *key}};
  return {Ending::kNotSaved};
}

Ending RewriteIntoSave(platform::InputFile& input, platform::AtomicSave* save,
                       const TextTables& tables, const CaseMap& case_map,
                       std::string& input_buffer, std::int64_t& changes) {
  const OutputSink to_save = [save](std::string_view piece) {
    return save->Write(piece);
  };
  // A load failure further on comes first, as if the file had been
  // loaded before it was written.
  Ending ending = RewriteInto(input, save ? &to_save : nullptr, true, tables,
                              case_map, input_buffer, changes);
  // Only an empty reason is filled in from the save; kUnspellable, set by RewriteInto, must stay.
  if (ending.kind == Ending::kNotSaved && save &&
      ending.error.kind == platform::Error::kNone)
    ending.error = save->error();
  return ending;
}

void TrimInputBuffer(std::string& buffer) {
  // The swap gives the memory back, where clear() would usually keep the capacity.
  if (buffer.size() > kChunkSize) std::string().swap(buffer);
}

}  // namespace textswap
