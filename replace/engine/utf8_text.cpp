#include "replace/engine/utf8_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/unicode_text.h"
#include "replace/engine/case_folding.h"

namespace textswap {
namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// How many bytes a well-formed sequence led by `lead` has, and the range
// its second byte must lie in; 0 where `lead` leads none.
struct LeadRule {
  std::size_t size;
  unsigned char second_low, second_high;
};

LeadRule RuleOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// The size of the well-formed sequence at `at` with `available` bytes
// there, or 0.
std::size_t SequenceSize(const unsigned char* at, std::size_t available) {
  const LeadRule rule = RuleOf(at[0]);
  if (rule.size == 0 || rule.size > available) return 0;
  if (at[1] < rule.second_low || at[1] > rule.second_high) return 0;
  for (std::size_t i = 2; i < rule.size; ++i)
    if (!IsContinuation(at[i])) return 0;
  return rule.size;
}

char32_t CodeOf(const unsigned char* at, std::size_t size) {
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code = at[0] & kLeadBits[size];
  for (std::size_t i = 1; i < size; ++i) code = (code << 6) | (at[i] & 0x3F);
  return code;
}

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// ASCII upper-case letters of a word of eight bytes below 0x80 made lower
// case, all eight at once. A byte from 0x80 on spoils only the bytes after
// it (the carries run towards them).
std::uint64_t LowerAscii(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  const std::uint64_t from_a = word + kOnes * (0x80 - 'A');
  const std::uint64_t past_z = word + kOnes * (0x80 - 'Z' - 1);
  return word | ((from_a & ~past_z & (kOnes * 0x80)) >> 2);
}

}  // namespace

Utf8Char DecodeAt(std::string_view text, std::size_t pos) {
  const unsigned char* at = Bytes(text) + pos;
  if (at[0] < 0x80) return {at[0], 1, false};
  const std::size_t size = SequenceSize(at, text.size() - pos);
  if (size == 0) return {at[0], 1, true};
  return {CodeOf(at, size), size, false};
}

Utf8Char DecodeBefore(std::string_view text, std::size_t pos) {
  const unsigned char* bytes = Bytes(text);
  const unsigned char last = bytes[pos - 1];
  if (last < 0x80) return {last, 1, false};
  // A well-formed sequence is led by the first byte before `pos` that is
  // no continuation byte, at most three back; `pos` starts a character,
  // so no sequence runs on past it.
  for (std::size_t back = 1; back <= 4 && back <= pos; ++back) {
    const unsigned char b = bytes[pos - back];
    if (IsContinuation(b)) continue;
    if (SequenceSize(bytes + pos - back, back) == back)
      return {CodeOf(bytes + pos - back, back), back, false};
    break;
  }
  return {last, 1, true};
}

bool StartsCharacter(std::string_view text, std::size_t pos) {
  if (pos == 0 || pos >= text.size()) return true;
  const unsigned char* bytes = Bytes(text);
  if (!IsContinuation(bytes[pos])) return true;
  for (std::size_t back = 1; back <= 3 && back <= pos; ++back) {
    const unsigned char b = bytes[pos - back];
    if (IsContinuation(b)) continue;
    return SequenceSize(bytes + pos - back, text.size() - pos + back) <= back;
  }
  return true;
}

void FoldedText::Fold(std::string_view text) {
  shifts_.clear();
  // A fold grows a character by half at most (two bytes to three), and
  // the word loop writes up to eight bytes ahead.
  const std::size_t room = text.size() + text.size() / 2 + 8;
  if (buffer_.size() < room) buffer_.resize(room);
  const unsigned char* in = Bytes(text);
  char* out = buffer_.data();
  const std::size_t n = text.size();
  std::size_t i = 0, o = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, in + i, sizeof word);
      const std::uint64_t high = word & 0x8080808080808080ULL;
      word = LowerAscii(word);
      std::memcpy(out + o, &word, sizeof word);
      const std::size_t ascii =
          high == 0 ? 8 : static_cast<std::size_t>(__builtin_ctzll(high) >> 3);
      i += ascii;
      o += ascii;
      if (ascii == 8) continue;
    } else if (in[i] < 0x80) {
      const unsigned char b = in[i++];
      out[o++] = static_cast<char>(b >= 'A' && b <= 'Z' ? b | 0x20 : b);
      continue;
    }
    const std::size_t size = SequenceSize(in + i, n - i);
    if (size == 0) {
      out[o++] = static_cast<char>(in[i++]);
      continue;
    }
    char* const to = out + o;
    const std::size_t folded_size = static_cast<std::size_t>(
        common::PutUtf8(SimpleFold(CodeOf(in + i, size)), to) - to);
    i += size;
    o += folded_size;
    if (folded_size != size) shifts_.push_back({o, i});
  }
  size_ = o;
}

std::size_t FoldedText::Original(std::size_t pos) const {
  if (shifts_.empty()) return pos;
  const auto after = std::upper_bound(
      shifts_.begin(), shifts_.end(), pos,
      [](std::size_t p, const Shift& shift) { return p < shift.folded; });
  if (after == shifts_.begin()) return pos;
  const Shift& shift = *(after - 1);
  return shift.original + (pos - shift.folded);
}

std::string FoldCase(std::string_view text) {
  FoldedText folded;
  folded.Fold(text);
  return std::string(folded.Text());
}

}  // namespace textswap
