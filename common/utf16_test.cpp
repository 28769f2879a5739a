/*
 * Checks the conversions between UTF-8 and UTF-16, the cut by unit count and the ASCII test.
 * Tables of hand-written bytes fix the exact encodings and refusals, while loops over units and
 * surrogate pairs check that the two conversions undo each other. Both kinds are needed, since a
 * round trip alone would also pass if the two directions shared one mistake.
 */
#include "common/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

TEST(Utf16, NamesOfEveryScriptGoBothWays) {
  const struct {
    const char* name;
    // A std::string carries its own length, which the case with a NUL inside needs: a plain
    // pointer would end at "a".
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"ASCII", "plain.txt", u"plain.txt"},
      {"accented Latin", "\xC3\x84rger.txt", u"\u00C4rger.txt"},
      {"Greek", "\xCE\x95\xCE\xBB", u"\u0395\u03BB"},
      {"Cyrillic", "\xD0\x92\xD1\x8B", u"\u0412\u044B"},
      {"CJK", "\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
      {"emoji, a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"lone high surrogate", "a\xED\xA0\x80z",
       std::u16string(u"a") + u'\xD800' + u"z"},
      {"lone low surrogate", "\xED\xBF\xBF", std::u16string(1, u'\xDFFF')},
      {"low before high", "\xED\xB0\x80\xED\xA0\x80",
       std::u16string(u"\xDC00\xD800", 2)},
      {"NUL inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8);
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16);
  }
}

TEST(Utf16, EveryUnitAndPairComesBackUnchanged) {
  // The counter is wider than a unit, since a char16_t would wrap from 0xFFFF to 0 and never end
  // the loop.
  for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const std::u16string text(1, static_cast<char16_t>(unit));
    ASSERT_EQ(Utf16FromUtf8(Utf8FromUtf16(text)), text)
        << static_cast<unsigned>(unit);
  }
  // Steps of 0x3F take 17 values from each half, 289 pairs in all.
  for (char16_t high = 0xD800; high <= 0xDBFF; high += 0x3F) {
    for (char16_t low = 0xDC00; low <= 0xDFFF; low += 0x3F) {
      const std::u16string pair = {high, low};
      ASSERT_EQ(Utf8FromUtf16(pair).size(), 4u);
      ASSERT_EQ(Utf16FromUtf8(Utf8FromUtf16(pair)), pair);
    }
  }
}

TEST(Utf16, WhatIsNotUtf8IsRefused) {
  const struct {
    const char* name;
    // The last case spells D83D DE00, which is U+1F600 and is accepted only as F0 9F 98 80.
    std::string bytes;
  } cases[] = {
      {"a byte of an ANSI code page", "\xC4rger"},
      {"a second byte alone", "\x80"},
      {"a cut sequence", "\xE6\x97"},
      {"a cut sequence before ASCII", "\xE6\x97z"},
      {"an overlong slash", "\xC0\xAF"},
      {"an overlong three-byte form", "\xE0\x80\xAF"},
      {"past U+10FFFF", "\xF4\x90\x80\x80"},
      {"a byte no sequence begins with", "\xF8\x88\x80\x80\x80"},
      {"a pair written as two surrogates", "\xED\xA0\xBD\xED\xB8\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf16FromUtf8(c.bytes), std::nullopt);
  }
}

TEST(Utf16, BytesOfUnitsEndOnAWholeCharacter) {
  const struct {
    const char* text;
    // A limit past the end gives the whole length: "abc" with 9 units is 3 bytes.
    std::size_t units;
    std::size_t bytes;
  } cases[] = {
      {"abc", 2, 2},
      {"abc", 9, 3},
      {"\xE6\x97\xA5\xE6\x9C\xAC", 1, 3},
      {"a\xF0\x9F\x98\x80", 2, 1},  // the emoji takes two units
      {"a\xF0\x9F\x98\x80", 3, 5},
      {"\x80\x80", 1, 1},  // a stray second byte is a character alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.units));
    EXPECT_EQ(BytesOfUtf16Units(c.text, c.units), c.bytes);
  }
}

TEST(Utf16, AsciiIsSevenBitBytesAlone) {
  EXPECT_TRUE(IsAscii(""));
  // 0x7F is the last ASCII byte and 0x80 the first beyond it.
  EXPECT_TRUE(IsAscii("a\\b\x7F"));
  EXPECT_FALSE(IsAscii("a\x80"));
  EXPECT_FALSE(IsAscii("\xC3\x84"));
}

}  // namespace
}  // namespace common
