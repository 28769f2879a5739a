/*
 * Converts whole strings between UTF-16 and WTF-8, and measures how much of a UTF-8 text fits in a
 * number of UTF-16 units.
 */
#include "common/utf16.h"

#include "common/unicode_text.h"

namespace common {

std::string Utf8FromUtf16(std::u16string_view text) {
  // Three bytes a unit at most: a pair's four bytes stand for two units.
  std::string out(3 * text.size(), '\0');
  UnitDecoder units;
  char* o = out.data();
  for (const char16_t unit : text) o = units.Take(unit, o);
  o = units.Finish(o);
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

std::optional<std::u16string> Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  bool after_high = false;  // the last unit was a lone high surrogate
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = SequenceLength(text, i);
    if (length == 0) return std::nullopt;
    const char32_t c = CodePointOf(text.substr(i, length));
    // ED A0 80 ED B0 80 would become a proper pair in UTF-16 and come back as one four-byte
    // character, so it is refused.
    if (after_high && IsLowSurrogate(c)) return std::nullopt;
    after_high = IsHighSurrogate(c);
    char16_t units[2];
    out.append(units, UnitsOf(c, units));
    i += length;
  }
  return out;
}

std::size_t BytesOfUtf16Units(std::string_view text, std::size_t units) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Leads from 0xF0 up stand for code points past U+FFFF, which take two units; with one unit
    // left, such a character is left out whole.
    const std::size_t cost = lead >= 0xF0 ? 2 : 1;
    if (cost > units) break;
    units -= cost;
    ++i;
    while (i < text.size() &&
           (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80 && lead >= 0xC0)
      ++i;
    end = i;
  }
  return end;
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace common
