/*
 * Checks line splitting, the NUL test and the CR LF conversion on short texts with known answers,
 * and compares AppendWithCrLf with a result built from NextLine. The first test also runs its
 * inputs through RewriteText, so the rewriter and NextLine must agree on where lines end.
 */
#include "replace/engine/line_model.h"

#include <gtest/gtest.h>

#include <vector>

#include "replace/engine/rewrite.h"

namespace textswap {
namespace {

std::vector<std::string> Lines(std::string_view content) {
  std::vector<std::string> lines;
  size_t pos = 0;
  std::string_view line;
  while (NextLine(content, pos, line)) lines.emplace_back(line);
  return lines;
}

void NoUpper(char*, std::size_t) {}

TEST(LineModel, LinesAndOutputText) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
    std::string output;
  };
  const Case cases[] = {
      {"empty", "", {}, ""},
      {"no line end", "a", {"a"}, "a\r\n"},
      {"LF", "a\nb\n", {"a", "b"}, "a\r\nb\r\n"},
      {"lone CR", "a\rb", {"a", "b"}, "a\r\nb\r\n"},
      {"LF CR", "a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
      {"CR LF kept", "a\r\n\r\n", {"a", ""}, "a\r\n\r\n"},
      {"one empty line", "\r\n", {""}, "\r\n"},
      {"LF LF", "\n\n", {"", ""}, "\r\n\r\n"},
      {"high bytes", "\xe9\xff\x81\n", {"\xe9\xff\x81"}, "\xe9\xff\x81\r\n"},
  };
  const CaseMap case_map(NoUpper, {});
  // With no pairs, RewriteText can alter nothing but line ends, so the output shows those alone
  // and changes must stay 0.
  const ReplaceTable empty_table;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lines(c.input), c.lines);
    std::int64_t changes = 0;
    EXPECT_EQ(RewriteText(c.input, empty_table, case_map, changes), c.output);
    EXPECT_EQ(changes, 0);
  }
}

TEST(LineModel, NulMakesItNoText) {
  EXPECT_TRUE(IsText("abc\r\n"));
  // The length is given because a view made from the literal alone would stop before the NUL.
  EXPECT_FALSE(IsText(std::string_view("ab\0c", 4)));
  EXPECT_FALSE(IsText(std::string_view("\0", 1)));
}

TEST(OnlyCrLf, LoneEndsOfEveryKind) {
  EXPECT_TRUE(OnlyCrLf(""));
  EXPECT_TRUE(OnlyCrLf("ab"));
  EXPECT_TRUE(OnlyCrLf("a\r\nb\r\n"));
  EXPECT_FALSE(OnlyCrLf("a\nb"));
  // No pair of neighbouring bytes gives this LF away; only the check of the first byte does.
  EXPECT_FALSE(OnlyCrLf("\nb"));
  EXPECT_FALSE(OnlyCrLf("a\rb"));
  EXPECT_FALSE(OnlyCrLf("a\r"));
  EXPECT_FALSE(OnlyCrLf("a\r\r\n"));
  EXPECT_FALSE(OnlyCrLf("a\n\r\n"));
}

TEST(LineEnds, CrOnlyAndLfOnlyTextsSplitLikeNextLine) {
  // The 1000 letters and a CR hold no LF, so that cursor rests at the text's size from the first
  // Find on. In the last text both cursors move, and its CR CR LF yields an empty line.
  for (const std::string& text :
       {std::string(1000, 'a') + "\r", std::string("a\rb\rc"),
        std::string("a\nb\n"), std::string("a\n\rb\r\r\nc")}) {
    std::string out;
    AppendWithCrLf(text, out);
    std::string expected;
    size_t pos = 0;
    std::string_view line;
    while (NextLine(text, pos, line)) expected += std::string(line) + "\r\n";
    // AppendWithCrLf gives a last line without a line end none.
    if (text.back() != '\r' && text.back() != '\n')
      expected.resize(expected.size() - 2);
    EXPECT_EQ(out, expected);
  }
}

}  // namespace
}  // namespace textswap
