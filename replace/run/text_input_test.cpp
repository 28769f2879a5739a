/*
 * Tests that a file's text, encoding and mark come out the same however its bytes are split.
 * TakeText runs TextChunks over a file in memory that delivers a limited number of bytes a read,
 * and gathers all it hands out into a Taken. The later tests expect UTF-16 that is damaged,
 * unmarked or of the wrong size to end in an error.
 */
#include "replace/run/text_input.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support/string_input.h"

namespace textswap {
namespace {

using common::Mark;
using platform::Error;

// UTF-16 bytes of `units`, little- or big-endian.
std::string Utf16(std::u16string_view units, bool big_endian = false) {
  std::string bytes;
  for (const char16_t u : units) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

struct Taken {
  Encoding encoding = Encoding::kAnsi;
  Mark mark = Mark::kNone;
  std::string text;
  Error::Kind error = Error::kNone;
};

// The whole text of `bytes` as chunks of `chunk_size` give it, the file
// delivering at most `piece` bytes a read; in whole lines where the
// encoding is UTF-8 or UTF-16 and `utf8_lines`.
Taken TakeText(const std::string& bytes, EncodingChoice choice,
               std::size_t chunk_size, std::size_t piece,
               bool utf8_lines = false) {
  test_support::StringInput file(bytes, [piece](std::size_t) { return piece; });
  std::string buffer;
  TextChunks chunks(file, choice, buffer, chunk_size,
                    [utf8_lines](Encoding encoding) {
                      return utf8_lines && KindOf(encoding) == TextKind::kUtf8;
                    });
  Taken taken;
  std::string_view chunk;
  std::string last;  // a copy: the next chunk reuses the buffer
  while (chunks.Next(chunk)) {
    // Only the last chunk may end inside a line.
    if (utf8_lines && !last.empty() &&
        KindOf(chunks.encoding()) == TextKind::kUtf8) {
      // `last` was followed by another chunk, so it must stop at a line end; a lone CR counts as
      // one.
      EXPECT_TRUE(last.back() == '\n' || last.back() == '\r') << last;
    }
    last.assign(chunk);
    taken.text.append(chunk);
    taken.encoding = chunks.encoding();
    taken.mark = chunks.mark();
  }
  // An empty text never enters the loop, yet its encoding and mark are known once Next has been
  // called.
  if (taken.text.empty()) {
    taken.encoding = chunks.encoding();
    taken.mark = chunks.mark();
  }
  if (chunks.Failed()) taken.error = chunks.error().kind;
  return taken;
}

TEST(TextInput, EncodingIsJudgedByEveryByteHoweverTheFileIsRead) {
  // Longer than the 8-byte chunk, so a first chunk of that size cannot show what follows, and the
  // file has to be read through before its encoding is told.
  const std::string long_ascii(100, 'a');
  std::string lines;
  // The first line takes 9 bytes, one more than the small chunk size, and CR LF, a lone CR and a
  // lone LF all occur. The text stops without a line end, so its last chunk may end inside a line.
  for (int i = 0; i < 10; ++i) lines += "line \xC3\xA9\r\nx\ry\n";
  lines += "last";
  // `text` leaves the mark out. A mark outranks the choice, as in the rows that pass kAnsi and
  // expect kUtf8 or kUtf16Le. The D800 closing the last row has no partner to wait for and must
  // still come out, as ED A0 80.
  const struct {
    const char* name;
    std::string bytes;
    EncodingChoice choice;
    Encoding encoding;
    Mark mark;
    std::string text;
  } cases[] = {
      {"ascii is ansi", "plain\r\n", EncodingChoice::kAuto, Encoding::kAnsi,
       Mark::kNone, "plain\r\n"},
      {"empty", "", EncodingChoice::kAuto, Encoding::kAnsi, Mark::kNone, ""},
      {"1252 is no utf-8", "caf\xE9\n", EncodingChoice::kAuto, Encoding::kAnsi,
       Mark::kNone, "caf\xE9\n"},
      {"utf-8", "caf\xC3\xA9\n", EncodingChoice::kAuto, Encoding::kUtf8,
       Mark::kNone, "caf\xC3\xA9\n"},
      {"utf-8 far after ascii", long_ascii + "\xC3\xA9", EncodingChoice::kAuto,
       Encoding::kUtf8, Mark::kNone, long_ascii + "\xC3\xA9"},
      {"lines of utf-8", lines, EncodingChoice::kAuto, Encoding::kUtf8,
       Mark::kNone, lines},
      {"1252 far after utf-8", "\xC3\xA9" + long_ascii + "\xE9",
       EncodingChoice::kAuto, Encoding::kAnsi, Mark::kNone,
       "\xC3\xA9" + long_ascii + "\xE9"},
      {"a 1252 file that reads as utf-8, by Encoding=ansi", "\xC3\xA9",
       EncodingChoice::kAnsi, Encoding::kAnsi, Mark::kNone, "\xC3\xA9"},
      {"Encoding=utf-8", "caf\xE9", EncodingChoice::kUtf8, Encoding::kUtf8,
       Mark::kNone, "caf\xE9"},
      {"utf-8 mark",
       "\xEF\xBB\xBF"
       "caf\xE9",
       EncodingChoice::kAnsi, Encoding::kUtf8, Mark::kUtf8, "caf\xE9"},
      {"only a mark", "\xEF\xBB\xBF", EncodingChoice::kAuto, Encoding::kUtf8,
       Mark::kUtf8, ""},
      {"utf-16 le", "\xFF\xFE" + Utf16(u"a\u00e9\r\n\U0001F600"),
       EncodingChoice::kAnsi, Encoding::kUtf16Le, Mark::kUtf16Le,
       "a\xC3\xA9\r\n\xF0\x9F\x98\x80"},
      {"utf-16 be", "\xFE\xFF" + Utf16(u"\u3042b", true), EncodingChoice::kAuto,
       Encoding::kUtf16Be, Mark::kUtf16Be,
       "\xE3\x81\x82"
       "b"},
      {"unpaired surrogates kept",
       "\xFF\xFE" + Utf16(std::u16string{0xDC00, u'x', 0xD800}),
       EncodingChoice::kAuto, Encoding::kUtf16Le, Mark::kUtf16Le,
       "\xED\xB0\x80x\xED\xA0\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t chunk_size : {std::size_t{8}, kChunkSize}) {
      // Single bytes split marks, UTF-8 sequences and UTF-16 units between reads, 5 ends a read
      // inside a unit, and 1 << 30 is more than any of these files holds.
      for (const std::size_t piece :
           {std::size_t{1}, std::size_t{5}, std::size_t{1} << 30}) {
        SCOPED_TRACE(testing::Message() << chunk_size << " " << piece);
        for (const bool utf8_lines : {false, true}) {
          const Taken taken =
              TakeText(c.bytes, c.choice, chunk_size, piece, utf8_lines);
          EXPECT_EQ(taken.error, Error::kNone);
          EXPECT_EQ(taken.encoding, c.encoding);
          EXPECT_EQ(taken.mark, c.mark);
          EXPECT_EQ(taken.text, c.text);
        }
      }
    }
  }
}

TEST(TextInput, Utf16ThatIsNoWholeTextIsRefused) {
  // The odd file has 2 + 4 + 1 = 7 bytes, which leaves half a unit at the end. UTF-16 without a
  // mark is not guessed at: its zero bytes are refused as kNotText.
  const struct {
    const char* name;
    std::string bytes;
    Error::Kind error;
  } cases[] = {
      {"odd length", "\xFF\xFE" + Utf16(u"ab") + "c", Error::kOddUtf16},
      {"nul character", "\xFF\xFE" + Utf16(std::u16string{u'a', 0, u'b'}),
       Error::kNotText},
      {"no mark: nul bytes", Utf16(u"ab"), Error::kNotText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{1} << 30}) {
      EXPECT_EQ(TakeText(c.bytes, EncodingChoice::kAuto, 8, piece).error,
                c.error);
    }
  }
}

TEST(TextInput, Utf16ThatChangedSizeIsRefused) {
  test_support::StringInput file("\xFF\xFE" + Utf16(u"abcd"));
  // The file holds 2 + 8 = 10 bytes but claims 6, so the count of bytes taken does not match the
  // size that ReadDecoded checks it against.
  file.ClaimSize(6);
  std::string buffer;
  TextChunks chunks(file, EncodingChoice::kAuto, buffer);
  std::string_view chunk;
  // Text may be handed out before the mismatch is noticed, so the chunks are drained first.
  while (chunks.Next(chunk)) {
  }
  ASSERT_TRUE(chunks.Failed());
  EXPECT_EQ(chunks.error().kind, Error::kChangedSize);
}

}  // namespace
}  // namespace textswap
