/*
 * Judges UTF-8 and carries text between UTF-16 bytes and WTF-8, in pieces that may be cut
 * anywhere. RuleOf and ValidPrefix hold the rules of a well-formed sequence; the judge, the
 * encoder and SequenceLength rest on them, the judge refusing surrogates and the other two
 * allowing them. What a piece leaves unfinished stays in the object as pending bytes, an odd byte
 * or a waiting high surrogate, and the next Feed takes it up first. Pieces must therefore be fed
 * in order, and the closing question asked after the last one.
 */
#include "common/unicode_text.h"

#include <cstdint>
#include <cstring>

namespace common {
namespace {

using Byte = unsigned char;

bool IsContinuation(Byte b) { return (b & 0xC0) == 0x80; }

// The length a sequence beginning with `lead` has, and the range its
// second byte must fall in (overlong forms, surrogates and code points
// past U+10FFFF fall outside). 0 where `lead` begins none.
struct LeadRule {
  std::size_t length;
  Byte low, high;
};

// The order of the tests matters, as each relies on smaller leads being dealt with already. Bytes
// 0x80 to 0xBF are continuations, and 0xC0 and 0xC1 could only begin overlong forms, so they all
// get length 0.
LeadRule RuleOf(Byte lead, bool surrogates_allowed) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead < 0xC2) return {0, 0, 0};
  if (lead < 0xE0) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, Byte(surrogates_allowed ? 0xBF : 0x9F)};
  if (lead < 0xF0) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead < 0xF4) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// How many bytes of `p[0, n)` form a valid beginning of one sequence: the
// whole length when complete, fewer when cut off at n, 0 when invalid.
std::size_t ValidPrefix(const Byte* p, std::size_t n, bool surrogates_allowed) {
  // Needs n to be at least 1, as p[0] is read without a check.
  const LeadRule rule = RuleOf(p[0], surrogates_allowed);
  if (rule.length == 0) return 0;
  std::size_t i = 1;
  for (; i < rule.length && i < n; ++i) {
    const bool ok =
        i == 1 ? p[1] >= rule.low && p[1] <= rule.high : IsContinuation(p[i]);
    if (!ok) return 0;
  }
  // For E3 81 with n = 2 this is 2, less than the rule's length of 3, which tells callers to wait
  // for more.
  return i;
}

// Needs eight readable bytes at p, aligned or not. The mask picks the top bit of each byte, so the
// host's byte order does not matter.
bool AllAscii8(const Byte* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ull) == 0;
}

// Writes `unit` at `o` in the byte order; returns past it.
char* PutUnit(std::uint16_t unit, bool big_endian, char* o) {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  o[0] = big_endian ? high : low;
  o[1] = big_endian ? low : high;
  return o + 2;
}

// Writes the units of one whole sequence at `o`; returns past them.
char* PutSequence(std::string_view sequence, bool big_endian, char* o) {
  char16_t units[2];
  // U+1F600 gives two units, D83D and DE00; a lone surrogate gives one.
  const std::size_t count = UnitsOf(CodePointOf(sequence), units);
  for (std::size_t k = 0; k < count; ++k) o = PutUnit(units[k], big_endian, o);
  return o;
}

}  // namespace

// A head shorter than a mark does not match it, so a two-byte start of the UTF-8 mark gives kNone.
Mark MarkOf(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) return Mark::kUtf8;
  if (head.starts_with("\xFF\xFE")) return Mark::kUtf16Le;
  if (head.starts_with("\xFE\xFF")) return Mark::kUtf16Be;
  return Mark::kNone;
}

std::size_t MarkSize(Mark mark) { return MarkBytes(mark).size(); }

std::string_view MarkBytes(Mark mark) {
  switch (mark) {
    case Mark::kUtf8:
      return "\xEF\xBB\xBF";
    case Mark::kUtf16Le:
      return "\xFF\xFE";
    case Mark::kUtf16Be:
      return "\xFE\xFF";
    case Mark::kNone:
      break;
  }
  return {};
}

void Utf8Judge::Feed(std::string_view bytes) {
  const Byte* p = reinterpret_cast<const Byte*>(bytes.data());
  std::size_t n = bytes.size();
  std::size_t i = 0;
  // A sequence cut off by the piece before is completed first.
  while (pending_size_ != 0 && i < n && !invalid_) {
    pending_[pending_size_++] = p[i++];
    const std::size_t valid = ValidPrefix(pending_, pending_size_, false);
    if (valid == 0) invalid_ = true;
    // The first pending byte was accepted as the lead of a longer sequence, so its length is at
    // least 2 and an invalid result of 0 cannot match. Clearing at full length also keeps pending_
    // within its four bytes.
    if (valid == RuleOf(pending_[0], false).length) pending_size_ = 0;
  }
  while (i < n && !invalid_) {
    // Long runs of ASCII, the common case, 32 bytes at a time.
    while (i + 32 <= n) {
      std::uint64_t words[4];
      std::memcpy(words, p + i, sizeof words);
      if (((words[0] | words[1] | words[2] | words[3]) &
           0x8080808080808080ull) != 0)
        break;
      i += 32;
    }
    if (i + 8 <= n && AllAscii8(p + i)) {
      i += 8;
      continue;
    }
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    // Set even if the sequence turns out cut off, so the loop that completes it in a later piece
    // need not set it.
    non_ascii_ = true;
    // Most letters beyond ASCII take two bytes.
    if (p[i] >= 0xC2 && p[i] <= 0xDF && i + 1 < n && IsContinuation(p[i + 1])) {
      i += 2;
      continue;
    }
    const std::size_t valid = ValidPrefix(p + i, n - i, false);
    if (valid == 0) {
      invalid_ = true;
    } else if (valid < RuleOf(p[i], false).length) {
      std::memcpy(pending_, p + i, valid);
      pending_size_ = valid;
    }
    // After a cut-off sequence this reaches n; after an invalid byte it adds 0 and invalid_ ends
    // the loop.
    i += valid;
  }
}

bool IsUtf8Text(std::string_view bytes) {
  Utf8Judge judge;
  judge.Feed(bytes);
  return judge.IsUtf8();
}

bool IsValidUtf8(std::string_view bytes) {
  Utf8Judge judge;
  judge.Feed(bytes);
  return judge.Valid();
}

std::string_view Utf8Prefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // A character is at most 4 bytes: at most 3 continuations to step back.
  std::size_t end = limit;
  while (end > 0 && limit - end < 3 && IsContinuation(Byte(text[end]))) --end;
  // Here text[end] is the first byte left out. With two three-byte characters and a limit of 5,
  // end steps back from 5 to 3, the start of the second. If it still rests on a continuation, the
  // bytes are no UTF-8 and the cut is made at the limit.
  return text.substr(0, IsContinuation(Byte(text[end])) ? limit : end);
}

void Utf16Decoder::Feed(std::string_view bytes, std::string& out) {
  const std::size_t old = out.size();
  // Grown to the worst case so that the other Feed can write in place, then trimmed to what it
  // wrote.
  out.resize(old + MostFed(bytes.size()));
  out.resize(old + Feed(bytes, out.data() + old));
}

std::size_t Utf16Decoder::Feed(std::string_view bytes, char* out) {
  const Byte* p = reinterpret_cast<const Byte*>(bytes.data());
  const std::size_t n = bytes.size();
  char* o = out;
  std::size_t i = 0;
  if (has_odd_ && n > 0) {
    has_odd_ = false;
    const char16_t unit =
        big_endian_ ? char16_t(odd_ << 8 | p[0]) : char16_t(p[0] << 8 | odd_);
    o = units_.Take(unit, o);
    i = 1;
  }
  // Runs of ASCII, four units at a time.
  const std::uint64_t not_ascii =
      big_endian_ ? 0x80FF80FF80FF80FFull : 0xFF80FF80FF80FF80ull;
  // On a little-endian host the first input byte is the lowest of the word, so a big-endian unit
  // has its high byte in bits 0 to 7 and its low byte in bits 8 to 15.
  const int low = big_endian_ ? 8 : 0;  // where each unit's low byte sits
  for (; i + 2 <= n; i += 2) {
    // Not entered while a high surrogate waits, as Take must settle that one before any later
    // character is written.
    while (!units_.Waiting() && i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, sizeof word);
      if ((word & not_ascii) != 0) break;
      for (int k = 0; k < 4; ++k)
        *o++ = static_cast<char>(word >> (16 * k + low));
      i += 8;
    }
    // The run above may have used up the last whole unit, so the bound is checked again before two
    // bytes are read.
    if (i + 2 > n) break;
    const char16_t unit = big_endian_ ? char16_t(p[i] << 8 | p[i + 1])
                                      : char16_t(p[i + 1] << 8 | p[i]);
    if (unit < 0x80 && !units_.Waiting())
      *o++ = static_cast<char>(unit);
    else
      o = units_.Take(unit, o);
  }
  if (i < n) {
    odd_ = p[i];
    has_odd_ = true;
  }
  return static_cast<std::size_t>(o - out);
}

bool Utf16Decoder::Finish(std::string& out) {
  const std::size_t old = out.size();
  // Room for the three bytes of a lone high surrogate, trimmed away again when none waits.
  out.resize(old + 3);
  out.resize(
      static_cast<std::size_t>(units_.Finish(out.data() + old) - out.data()));
  return !has_odd_;
}

bool Utf16Encoder::Feed(std::string_view text, std::string& out) {
  const Byte* p = reinterpret_cast<const Byte*>(text.data());
  const std::size_t n = text.size();
  // At most two bytes a byte of text, and the waiting sequence's four.
  const std::size_t old = out.size();
  out.resize(old + 2 * n + 4);
  char* o = out.data() + old;
  bool ok = true;
  std::size_t i = 0;
  while (pending_size_ != 0 && i < n) {
    pending_[pending_size_++] = p[i++];
    const std::size_t valid = ValidPrefix(pending_, pending_size_, true);
    if (valid == 0) {
      ok = false;
      break;
    }
    if (valid == RuleOf(pending_[0], true).length) {
      o = PutSequence({reinterpret_cast<const char*>(pending_), valid},
                      big_endian_, o);
      pending_size_ = 0;
    }
  }
  while (ok && i < n) {
    if (i + 8 <= n && AllAscii8(p + i)) {
      for (int k = 0; k < 8; ++k) o = PutUnit(p[i + k], big_endian_, o);
      i += 8;
      continue;
    }
    if (p[i] < 0x80) {
      o = PutUnit(p[i++], big_endian_, o);
      continue;
    }
    const std::size_t valid = ValidPrefix(p + i, n - i, true);
    if (valid == 0) {
      ok = false;
    } else if (valid < RuleOf(p[i], true).length) {
      std::memcpy(pending_, p + i, valid);
      pending_size_ = valid;
    } else {
      o = PutSequence(text.substr(i, valid), big_endian_, o);
    }
    i += valid;
  }
  // Done on failure too, so out keeps the units before the bad byte: "a\xE9z" leaves those of "a".
  out.resize(static_cast<std::size_t>(o - out.data()));
  return ok;
}

bool Utf16ToUtf8(std::string_view bytes, bool big_endian, std::string& out) {
  Utf16Decoder decoder(big_endian);
  // Appends to out without clearing it, and what was decoded stays there even when the result is
  // false.
  decoder.Feed(bytes, out);
  return decoder.Finish(out);
}

std::size_t SequenceLength(std::string_view text, std::size_t pos) {
  const Byte* p = reinterpret_cast<const Byte*>(text.data()) + pos;
  // Needs pos to be below text.size(), since the lead byte is read at once.
  const std::size_t valid = ValidPrefix(p, text.size() - pos, true);
  return valid == RuleOf(p[0], true).length ? valid : 0;
}

// Does no checking, so the sequence must be whole and one to four bytes long. E3 81 82 gives
// 0x3000 | 0x40 | 0x02, which is U+3042.
char32_t CodePointOf(std::string_view sequence) {
  const Byte* p = reinterpret_cast<const Byte*>(sequence.data());
  switch (sequence.size()) {
    case 1:
      return p[0];
    case 2:
      return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    case 3:
      return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 |
             (p[2] & 0x3F);
    default:
      return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
             char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
  }
}

void AppendUtf8(char32_t c, std::string& out) {
  char bytes[4];
  out.append(bytes, static_cast<std::size_t>(PutUtf8(c, bytes) - bytes));
}

}  // namespace common
