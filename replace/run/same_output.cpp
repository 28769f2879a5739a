/*
 * Checks whether a rewrite would reproduce an existing file, without holding the rewritten text.
 * CompareRewrite uses SameBytes as the sink of RewriteInto: each piece is matched against the next
 * bytes of the file, and a mismatch refuses the piece and so stops the rewrite. The other two
 * functions feed it from memory, one with a file set against itself.
 */
#include "replace/run/same_output.h"

#include <algorithm>
#include <cstring>

#include "replace/engine/rewrite.h"
#include "replace/run/rewrite_file.h"
#include "replace/run/text_input.h"

namespace textswap {
namespace {

// Read at a time from the existing file: small, as most files compared
// are small, and kept only while one is compared.
constexpr std::size_t kReadSize = std::size_t{64} << 10;

// The largest file compared with itself from memory: most text files, and
// little held on each worker.
constexpr std::size_t kMostComparedWhole = std::size_t{256} << 10;

}  // namespace

// The buffer is cut to what was read, so at_ == buffer_.size() means used up. At the end it is
// emptied with at_ at 0, which keeps that true.
bool SameBytes::Fill() {
  if (buffer_.size() < kReadSize) buffer_.resize(kReadSize);
  const std::int64_t got = existing_.Read(buffer_.data(), buffer_.size());
  if (got <= 0) {
    buffer_.clear();
    at_ = 0;
    return false;
  }
  buffer_.resize(static_cast<std::size_t>(got));
  at_ = 0;
  return true;
}

// Pieces and reads need not line up: with 4 bytes left in the buffer, a piece of 10 is compared as
// 4, then 6 after a refill.
bool SameBytes::Next(std::string_view piece) {
  while (!piece.empty()) {
    if (at_ == buffer_.size() && !Fill()) return false;
    const std::size_t n = std::min(piece.size(), buffer_.size() - at_);
    if (std::memcmp(piece.data(), buffer_.data() + at_, n) != 0) return false;
    at_ += n;
    piece.remove_prefix(n);
  }
  return true;
}

// Bytes left over, or one more that can be read, mean the file is longer than the rewrite. A
// failed read is negative and also gives false.
bool SameBytes::Whole() {
  if (at_ != buffer_.size()) return false;
  char byte;
  return existing_.Read(&byte, 1) == 0;
}

Comparison CompareRewrite(platform::InputFile& input,
                          platform::InputFile& existing,
                          const TextTables& tables, const CaseMap& case_map,
                          std::string& input_buffer, std::int64_t& changes,
                          platform::Error& error) {
  SameBytes same(existing);
  const OutputSink compare = [&same](std::string_view piece) {
    return same.Next(piece);
  };
  const Ending ending = RewriteInto(input, &compare, false, tables, case_map,
                                    input_buffer, changes);
  if (ending.kind == Ending::kNotLoaded) {
    error = ending.error;
    return Comparison::kNotLoaded;
  }
  // Whole is needed because a rewrite that is only the beginning of the file matches in each
  // piece.
  return ending.kind == Ending::kWritten && same.Whole() ? Comparison::kSame
                                                         : Comparison::kDiffers;
}

std::optional<Comparison> CompareRewriteWithItself(
    platform::InputFile& input, const TextTables& tables,
    const CaseMap& case_map, std::string& input_buffer, std::string& content,
    std::int64_t& changes, platform::Error& error) {
  const std::uint64_t size = input.Size();
  if (size > kMostComparedWhole) return std::nullopt;
  content.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < content.size()) {
    const std::int64_t n =
        input.Read(content.data() + got, content.size() - got);
    if (n < 0) {
      error = input.error();
      return Comparison::kNotLoaded;
    }
    if (n == 0) return Comparison::kDiffers;
    got += static_cast<std::size_t>(n);
  }
  // Two readers over the same bytes, as the rewrite and the comparison advance separately.
  ContentInput rewritten(content);
  ContentInput existing(content);
  return CompareRewrite(rewritten, existing, tables, case_map, input_buffer,
                        changes, error);
}

bool RewritesToTheSame(std::string_view content, platform::InputFile& existing,
                       const TextTables& tables, const CaseMap& case_map,
                       std::string& input_buffer, std::int64_t& changes) {
  ContentInput input(content);
  // Counted apart, so `changes` keeps its value when the answer is false.
  std::int64_t counted = 0;
  platform::Error error;
  if (CompareRewrite(input, existing, tables, case_map, input_buffer, counted,
                     error) != Comparison::kSame)
    return false;
  changes = counted;
  return true;
}

}  // namespace textswap
