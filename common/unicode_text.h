// UTF-8 and UTF-16 as text files hold them: byte order marks, whether
// bytes are UTF-8, and UTF-16 taken to and from the UTF-8 form that keeps
// unpaired surrogates (WTF-8: a lone surrogate as its three-byte form).
// Pure: no file, no code page.
#pragma once

#include <cstddef>
#include <cstdint>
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
  std::uint16_t high_ = 0;  // a high surrogate waiting for its low half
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

// Appends `c` as UTF-8 (a surrogate in its three-byte form).
void AppendUtf8(char32_t c, std::string& out);

}  // namespace common
