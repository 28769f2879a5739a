/*
 * Checks the UTF-8 judge, the UTF-16 decoder and encoder, the prefix cut and the byte order marks
 * on small tables. The judge and the converters get the same bytes in pieces of several sizes and
 * must give the same result each time, which tests the state they keep between calls. The
 * decoder's output is fed to the encoder, so the round trip must end at the starting bytes.
 */
#include "common/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

TEST(UnicodeText, Utf8JudgeGivesOneAnswerHoweverTheBytesAreCut) {
  // A final 0xE9 is a possible lead of three bytes, so the cp1252 row is refused as cut off at the
  // end, not for an invalid byte.
  const struct {
    const char* name;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"ascii only is no utf-8", "plain text\r\n", false},
      {"empty", "", false},
      {"two-byte letter", "caf\xC3\xA9", true},
      {"three and four bytes", "\xE3\x81\x82 \xF0\x9F\x98\x80", true},
      {"cp1252 e acute", "caf\xE9", false},
      {"cut off at the end", "caf\xC3", false},
      {"overlong slash", "\xC0\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lone continuation", "a\x80", false},
      {"invalid long after valid",
       std::string(40, 'x') + "\xC3\xA9" + std::string(40, 'y') + "\xE9",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsUtf8Text(c.bytes), c.utf8);
    // Pieces of one byte send every longer sequence through the pending bytes; the 32-byte steps
    // are reached only by the whole-string call above.
    for (std::size_t piece = 1; piece <= 3; ++piece) {
      Utf8Judge judge;
      for (std::size_t at = 0; at < c.bytes.size(); at += piece)
        judge.Feed(std::string_view(c.bytes).substr(at, piece));
      EXPECT_EQ(judge.IsUtf8(), c.utf8) << "pieces of " << piece;
    }
  }
}

TEST(UnicodeText, Utf16ComesBackUnitForUnitThroughUtf8) {
  const struct {
    const char* name;
    std::u16string units;
    std::string utf8;
  } cases[] = {
      {"ascii", u"ab\r\n", "ab\r\n"},
      {"bmp", u"\u00e9\u3042", "\xC3\xA9\xE3\x81\x82"},
      {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"lone high", std::u16string{0xD800, u'a'},
       "\xED\xA0\x80"
       "a"},
      {"lone low", std::u16string{u'a', 0xDC00}, "a\xED\xB0\x80"},
      {"low then high", std::u16string{0xDC00, 0xD800},
       "\xED\xB0\x80\xED\xA0\x80"},
      {"high at the end", std::u16string{u'a', 0xDBFF}, "a\xED\xAF\xBF"},
      {"runs of ascii around the others",
       u"abcdefghijklmnop\u00e9qrstuvwxyz0123456789" +
           std::u16string{0xD800} + u"ABCDEFGHIJ\U0001F600KLMNOPQRSTUV\r\n",
       "abcdefghijklmnop\xC3\xA9qrstuvwxyz0123456789\xED\xA0\x80"
       "ABCDEFGHIJ\xF0\x9F\x98\x80KLMNOPQRSTUV\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool big_endian : {false, true}) {
      std::string bytes;
      for (const char16_t u : c.units) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u);
        bytes += big_endian ? std::string{high, low} : std::string{low, high};
      }
      // Cut anywhere, also inside a unit and between the two halves.
      for (const std::size_t piece : {1, 2, 3, 4, 5, 64}) {
        // Pieces of up to five bytes go through the slow paths, as the ASCII shortcuts of both
        // classes need eight bytes at once; pieces of 64 can reach them.
        Utf16Decoder decoder(big_endian);
        std::string text;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
          decoder.Feed(std::string_view(bytes).substr(at, piece), text);
        // Must come before the comparison: a high surrogate at the very end is written only by
        // Finish.
        ASSERT_TRUE(decoder.Finish(text));
        EXPECT_EQ(text, c.utf8);
        Utf16Encoder encoder(big_endian);
        std::string back;
        for (std::size_t at = 0; at < text.size(); at += piece)
          ASSERT_TRUE(
              encoder.Feed(std::string_view(text).substr(at, piece), back));
        EXPECT_TRUE(encoder.Finish());
        EXPECT_EQ(back, bytes);
      }
    }
  }
}

TEST(UnicodeText, OddLengthAndNonSequencesAreRefused) {
  std::string text;
  // The length is given because the zero byte would otherwise end the string. Three bytes are one
  // unit and an odd byte.
  EXPECT_FALSE(Utf16ToUtf8(std::string("a\0b", 3), false, text));
  Utf16Encoder encoder(false);
  std::string out;
  EXPECT_FALSE(encoder.Feed("a\xE9z", out));
  Utf16Encoder cut(false);
  // A cut-off sequence is no error to Feed, as more might follow; only Finish reports it.
  EXPECT_TRUE(cut.Feed("\xE3\x81", out));
  EXPECT_FALSE(cut.Finish());
}

TEST(UnicodeText, Utf8PrefixCutsNoCharacter) {
  // With limit 3 the four-byte character needs all three steps back, from 3 to 0, and leaves
  // nothing.
  const struct {
    const char* text;
    std::size_t limit;
    const char* expected;
  } cases[] = {
      {"abc", 3, "abc"},
      {"abcd", 3, "abc"},
      {"a\xC3\xBC", 2, "a"},
      {"a\xC3\xBC"
       "b",
       3, "a\xC3\xBC"},
      {"\xE6\x97\xA5\xE6\x97\xA5", 5, "\xE6\x97\xA5"},
      {"a\xF0\x9F\x98\x80", 4, "a"},
      {"\xF0\x9F\x98\x80", 3, ""},
      {"\xED\xA0\x80z", 2, ""},  // a lone surrogate is one character too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Utf8Prefix(c.text, c.limit), c.expected);
  }
}

TEST(UnicodeText, MarksAreFoundAtTheStartOnly) {
  EXPECT_EQ(MarkOf("\xEF\xBB\xBFx"), Mark::kUtf8);
  EXPECT_EQ(MarkOf("\xFF\xFEx"), Mark::kUtf16Le);
  EXPECT_EQ(MarkOf("\xFE\xFFx"), Mark::kUtf16Be);
  EXPECT_EQ(MarkOf("\xEF\xBB"), Mark::kNone);
  EXPECT_EQ(MarkOf("x\xFF\xFE"), Mark::kNone);
  EXPECT_EQ(MarkSize(Mark::kUtf8), 3u);
  EXPECT_EQ(MarkSize(Mark::kNone), 0u);
}

}  // namespace
}  // namespace common
