// A rewrite set against the output it would replace, so that an output
// that would come out byte for byte as it is can be left alone: no save,
// no flush, its modification time and everything else kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "replace/engine/case_map.h"
#include "replace/run/text_tables.h"

namespace textswap {

// The bytes of a file read from its start, compared with what a rewrite
// hands on.
class SameBytes {
 public:
  explicit SameBytes(platform::InputFile& existing) : existing_(existing) {}
  // Whether `piece` is the next bytes of the file; false from the first
  // byte that differs, or a read that fails, on.
  bool Next(std::string_view piece);
  // Whether what was handed on is the whole file.
  bool Whole();

 private:
  // Reads more of the file where all that was read is used up; false at
  // its end or on a failure.
  bool Fill();

  platform::InputFile& existing_;
  std::string buffer_;
  std::size_t at_ = 0;  // in buffer_, of the next byte to compare
};

enum class Comparison { kSame, kDiffers, kNotLoaded };

// Rewrites `input` from its start into a comparison with `existing`, in
// the input's own encoding (see RewriteInto), up to the first byte that
// differs. kSame: the rewrite is the whole of
// `existing`, with `changes` replacements. kNotLoaded: `input` cannot be
// taken as text before a difference was found; `error` says why.
Comparison CompareRewrite(platform::InputFile& input,
                          platform::InputFile& existing,
                          const TextTables& tables, const CaseMap& case_map,
                          std::string& input_buffer, std::int64_t& changes,
                          platform::Error& error);

// CompareRewrite of a file with itself, for an output that is its own
// input: `input` is read whole into `content` (kept from file to file, as
// the input buffer is) and its rewrite compared with those bytes, so that
// the file is opened once. Nothing for a file over 256 KB, which is
// not held whole. A file that ends before its size gives kDiffers; a read
// that fails kNotLoaded.
std::optional<Comparison> CompareRewriteWithItself(
    platform::InputFile& input, const TextTables& tables,
    const CaseMap& case_map, std::string& input_buffer, std::string& content,
    std::int64_t& changes, platform::Error& error);

// Whether the rewrite of `content` is the whole of `existing`; `changes`
// takes its replacements then.
bool RewritesToTheSame(std::string_view content, platform::InputFile& existing,
                       const TextTables& tables, const CaseMap& case_map,
                       std::string& input_buffer, std::int64_t& changes);

}  // namespace textswap
