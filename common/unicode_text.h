// UTF-8 and UTF-16 as text files hold them: byte order marks, whether
// bytes are UTF-8, and UTF-16 taken to and from the UTF-8 form that keeps
// unpaired surrogates (WTF-8: a lone surrogate as its three-byte form).
// Also the steps between code points, UTF-8 sequences and UTF-16 units
// that the whole-string conversions of names (utf16.h) are made of.
// Pure: no file, no code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

enum class Mark : unsigned char { kNone, kUtf8, kUtf16Le, kUtf16Be };

// The byte order mark that `head` (a file's first bytes) begins with.
Mark MarkOf(std::string_view head);
// How many bytes the mark takes.
std::size_t MarkSize(Mark mark);
// The mark's bytes.
std::string_view MarkBytes(Mark mark);

// Judges bytes fed in pieces, cut anywhere: whether all of them together
// are UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF) and
// hold at least one byte over 0x7F.
class Utf8Judge {
 public:
  void Feed(std::string_view bytes);
  // Settled on "no": a byte that is no UTF-8 was seen.
  bool Invalid() const { return invalid_; }
  // With every byte fed: UTF-8 with a byte over 0x7F, no sequence cut off
  // at the end.
  bool IsUtf8() const { return Valid() && non_ascii_; }
  // With every byte fed: UTF-8 or ASCII, no sequence cut off at the end.
  bool Valid() const { return !invalid_ && pending_size_ == 0; }

 private:
  bool invalid_ = false;
  bool non_ascii_ = false;
  unsigned char pending_[4] = {};
  std::size_t pending_size_ = 0;
};

// Whether all of `bytes` is UTF-8 with a byte over 0x7F.
bool IsUtf8Text(std::string_view bytes);
// Whether all of `bytes` is UTF-8 (ASCII too).
bool IsValidUtf8(std::string_view bytes);

// The longest start of UTF-8 (or WTF-8) `text` of at most `limit` bytes
// that cuts no character in two.
std::string_view Utf8Prefix(std::string_view text, std::size_t limit);

inline bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Writes `c` as UTF-8 (a surrogate in its three-byte form) at `o`, which
// has room for four bytes; returns past it.
inline char* PutUtf8(char32_t c, char* o) {
  if (c < 0x80) {
    *o++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *o++ = static_cast<char>(0xC0 | (c >> 6));
    *o++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *o++ = static_cast<char>(0xE0 | (c >> 12));
    *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *o++ = static_cast<char>(0xF0 | (c >> 18));
    *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return o;
}

// Appends `c` as UTF-8 (a surrogate in its three-byte form).
void AppendUtf8(char32_t c, std::string& out);

// The UTF-16 units of code point `c` (a surrogate stays one unit) into
// `units`; returns how many, one or two.
inline std::size_t UnitsOf(char32_t c, char16_t units[2]) {
  if (c < 0x10000) {
    units[0] = static_cast<char16_t>(c);
    return 1;
  }
  units[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
  units[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  return 2;
}

// UTF-16 units one by one to WTF-8: a pair of surrogates becomes its
// character; a surrogate without its other half is kept as itself.
class UnitDecoder {
 public:
  // Writes what `unit` completes at `o`, which has room for four bytes;
  // returns past it. A high surrogate waits for the next unit.
  char* Take(char16_t unit, char* o) {
    if (high_ != 0) {
      const char32_t high = high_;
      high_ = 0;
      if (IsLowSurrogate(unit))
        return PutUtf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), o);
      o = PutUtf8(high, o);
    }
    if (IsHighSurrogate(unit)) {
      high_ = unit;
      return o;
    }
    return PutUtf8(unit, o);
  }
  // Writes a waiting high surrogate at `o` (room for three bytes); returns
  // past it.
  char* Finish(char* o) {
    if (high_ != 0) o = PutUtf8(high_, o);
    high_ = 0;
    return o;
  }
  // Whether a high surrogate waits.
  bool Waiting() const { return high_ != 0; }

 private:
  char16_t high_ = 0;
};

// UTF-16 bytes in pieces to WTF-8. A pair of surrogates becomes its
// character; a surrogate without its other half is kept as itself.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}
  // Appends what `bytes` completes to `out`; an odd byte or a high
  // surrogate at the end waits for the next piece.
  void Feed(std::string_view bytes, std::string& out);
  // Feed into `out`, which has room for MostFed(bytes.size()) bytes;
  // returns how many it wrote.
  std::size_t Feed(std::string_view bytes, char* out);
  // The most that Feed writes for `size` bytes: three a unit, and a
  // waiting surrogate's three.
  static constexpr std::size_t MostFed(std::size_t size) {
    return (size / 2 + 2) * 3;
  }
  // The end: a waiting high surrogate is appended. False when an odd
  // byte is left: the bytes were no whole number of units.
  bool Finish(std::string& out);

 private:
  bool big_endian_;
  unsigned char odd_ = 0;
  bool has_odd_ = false;
  UnitDecoder units_;
};

// WTF-8 in pieces to UTF-16 bytes: every character and every lone
// surrogate back to its units, so that a decoded text comes back unit for
// unit.
class Utf16Encoder {
 public:
  explicit Utf16Encoder(bool big_endian) : big_endian_(big_endian) {}
  // Appends the units of `text` to `out`; a sequence cut off at the end
  // waits for the next piece. False at a byte that begins no sequence.
  bool Feed(std::string_view text, std::string& out);
  // False when a sequence was left cut off.
  bool Finish() const { return pending_size_ == 0; }

 private:
  bool big_endian_;
  unsigned char pending_[4] = {};
  std::size_t pending_size_ = 0;
};

// The whole of a UTF-16 text as WTF-8; false for an odd number of bytes.
bool Utf16ToUtf8(std::string_view bytes, bool big_endian, std::string& out);

// The length of the UTF-8 sequence (or WTF-8 lone surrogate) at
// text[pos], or 0 where none begins or it is cut off.
std::size_t SequenceLength(std::string_view text, std::size_t pos);

// The code point of the sequence `text` (as SequenceLength measured it).
char32_t CodePointOf(std::string_view sequence);

}  // namespace common
