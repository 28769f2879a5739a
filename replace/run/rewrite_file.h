// One input file's text rewritten into a sink or a save: the part of a
// file's course that the one-file route, the work ahead and the comparison
// with an existing output share.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "replace/engine/case_map.h"
#include "replace/engine/rewrite.h"
#include "replace/run/text_tables.h"

namespace textswap {

// How the course of a file ended, and why it failed.
struct Ending {
  enum Kind {
    kWritten,    // saved (a dry run: shown)
    kLeftAlone,  // answered n, or -s with an existing output
    kCancelled,  // answered c
    kNotLoaded,
    kNotSaved,
  } kind;
  platform::Error error{};
  // kNotSaved: the output is a file this run wrote from this input, which
  // no later input overwrites (`error` then says nothing).
  std::string written_from{};
};

// Rewrites `input` into `sink` as it is read, through `input_buffer`: the
// file's encoding is settled first and picks the table, and the output is
// in that encoding. kWritten once all of it went to the sink; kNotLoaded
// where the input cannot be taken as text; kNotSaved where the sink
// refused a piece (no reason is known here) or a replacement that the
// encoding cannot spell would be written (kUnspellable). With
// `read_to_end` the input is still read to its end after that, as a load
// failure further on comes first; a null `sink` only reads it through.
// Throws std::bad_alloc.
Ending RewriteInto(platform::InputFile& input, const OutputSink* sink,
                   bool read_to_end, const TextTables& tables,
                   const CaseMap& case_map, std::string& input_buffer,
                   std::int64_t& changes);

// RewriteInto `save`, read to its end, leaving the save uncommitted; with
// no save (it could not begin) the input is only read through. The reason
// of a refused piece is the save's.
Ending RewriteIntoSave(platform::InputFile& input, platform::AtomicSave* save,
                       const TextTables& tables, const CaseMap& case_map,
                       std::string& input_buffer, std::int64_t& changes);

// The buffer of a long line is not kept for the files after it.
void TrimInputBuffer(std::string& buffer);

}  // namespace textswap
