/*
 * Splits text at CR, LF and CR LF, and copies text with each of those ends made CR LF. NextLine
 * walks by a position the caller keeps; LineEnds keeps its own cursors, and AppendWithCrLf
 * alternates Find and Skip to copy the bytes between ends in one go. The rewriter's AddBlocks asks
 * OnlyCrLf first and makes that copy only when it says no.
 */
#include "replace/engine/line_model.h"

#include <cstring>

#include "replace/engine/cpu_wide.h"

namespace textswap {

bool NextLine(std::string_view content, size_t& pos, std::string_view& line) {
  const size_t n = content.size();
  if (pos >= n) return false;
  size_t end = pos;
  while (end < n && content[end] != '\r' && content[end] != '\n') ++end;
  line = content.substr(pos, end - pos);
  pos = end;
  // Testing CR before LF makes CR LF one end but LF CR two: a, LF, CR, b yields a, an empty line
  // and b.
  if (pos < n && content[pos] == '\r') ++pos;
  if (pos < n && content[pos] == '\n') ++pos;
  return true;
}

size_t LineEnds::Find(size_t pos) {
  const size_t n = text_.size();
  const auto advance = [&](size_t& next, char byte) {
    // A cursor at n stays there, since the rest lacks that byte, and one at or past pos is still
    // the nearest. Without started_, the initial zeros would pass for hits at offset 0.
    if (started_ && (next == n || next >= pos)) return;
    const void* hit = std::memchr(text_.data() + pos, byte, n - pos);
    next = hit ? static_cast<const char*>(hit) - text_.data() : n;
  };
  if (pos >= n) return n;
  advance(next_cr_, '\r');
  advance(next_lf_, '\n');
  started_ = true;
  return next_cr_ < next_lf_ ? next_cr_ : next_lf_;
}

size_t LineEnds::Skip(size_t end) const {
  if (end < text_.size() && text_[end] == '\r') ++end;
  if (end < text_.size() && text_[end] == '\n') ++end;
  return end;
}

namespace {

// No early exit, so that the compiler can vectorise the loop; a byte-wide
// accumulator keeps it from widening every lane to 32 bits.
__attribute__((always_inline)) inline bool EveryCrBeforeLf(
    const unsigned char* p, size_t n) {
  unsigned char bad = 0;
  // The exclusive or marks a CR with no LF after it, or an LF with no CR before it.
  for (size_t i = 0; i + 1 < n; ++i)
    bad |= static_cast<unsigned char>((p[i] == '\r') ^ (p[i + 1] == '\n'));
  return bad == 0;
}

#if defined(TEXTSWAP_WIDE_DISPATCH)
TEXTSWAP_WIDE_TARGET bool EveryCrBeforeLfWide(const unsigned char* p,
                                              size_t n) {
  return EveryCrBeforeLf(p, n);
}
#endif

#if defined(TEXTSWAP_AVX2)
TEXTSWAP_AVX2_TARGET bool EveryCrBeforeLfAvx2(const unsigned char* p,
                                              size_t n) {
  return EveryCrBeforeLf(p, n);
}
#endif

}  // namespace

bool OnlyCrLf(std::string_view text) {
  const size_t n = text.size();
  if (n == 0) return true;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  // The pair loop cannot see what precedes the first byte or follows the last, so both are judged
  // here.
  if (p[0] == '\n' || p[n - 1] == '\r') return false;
#if defined(TEXTSWAP_AVX2)
  if (CpuHasAvx2()) return EveryCrBeforeLfAvx2(p, n);
#endif
#if defined(TEXTSWAP_WIDE_DISPATCH)
  if (CpuHasSse2()) return EveryCrBeforeLfWide(p, n);
#endif
  return EveryCrBeforeLf(p, n);
}

void AppendWithCrLf(std::string_view text, std::string& out) {
  LineEnds ends(text);
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = ends.Find(pos);
    out.append(text.data() + pos, end - pos);
    if (end == text.size()) break;
    out.append(kLineEnd);
    pos = ends.Skip(end);
  }
}

bool IsText(std::string_view content) {
  return std::memchr(content.data(), '\0', content.size()) == nullptr;
}

}  // namespace textswap
