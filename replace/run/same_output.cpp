#include "replace/run/same_output.h"

#include <algorithm>
#include <cstring>

#include "replace/engine/rewrite.h"
#include "replace/run/line_chunks.h"

namespace textswap {
namespace {

// Read at a time from the existing file: small, as most files compared
// are small, and kept only while one is compared.
constexpr std::size_t kReadSize = std::size_t{64} << 10;

}  // namespace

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

bool SameBytes::Whole() {
  if (at_ != buffer_.size()) return false;
  char byte;
  return existing_.Read(&byte, 1) == 0;
}

Comparison CompareRewrite(platform::InputFile& input,
                          platform::InputFile& existing,
                          const ReplaceTable& table, const CaseMap& case_map,
                          std::string& input_buffer, std::int64_t& changes,
                          platform::Error& error) {
  SameBytes same(existing);
  TextRewriter rewriter(
      table, case_map, changes,
      [&same](std::string_view piece) { return same.Next(piece); },
      static_cast<std::size_t>(input.Size()));
  LineChunks chunks(input, input_buffer, kChunkSize, rewriter.WholeLines());
  std::string_view lines;
  bool same_so_far = true;
  while (same_so_far && chunks.Next(lines)) same_so_far = rewriter.Add(lines);
  if (chunks.Failed()) {
    error = chunks.error();
    return Comparison::kNotLoaded;
  }
  return same_so_far && rewriter.Finish() && same.Whole()
             ? Comparison::kSame
             : Comparison::kDiffers;
}

bool RewritesToTheSame(std::string_view content, platform::InputFile& existing,
                       const ReplaceTable& table, const CaseMap& case_map,
                       std::int64_t& changes) {
  SameBytes same(existing);
  std::int64_t counted = 0;
  if (!RewriteText(
          content, table, case_map, counted,
          [&same](std::string_view piece) { return same.Next(piece); }) ||
      !same.Whole())
    return false;
  changes = counted;
  return true;
}

}  // namespace textswap
