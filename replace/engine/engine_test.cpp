/*
 * Checks the replacement engine at two levels: whole lines through ReplaceInLine, and single
 * pieces of a longer text through ReplaceInPiece. The line tests go through Replace, which builds
 * a case map, rules and scratch for each call and hands back the new text with the count. The
 * piece tests call the engine directly, because they also check where it stopped. In both, `out`
 * starts with "kept:", so appending can be told from overwriting. The last tests cover the tables
 * beneath: divider sets and upper-casing.
 */
#include "replace/engine/engine.h"

#include <gtest/gtest.h>

#include "test_support/ascii_upper.h"
#include "test_support/replace_outcome.h"

namespace textswap {
namespace {

using test_support::AsciiUpper;

using Outcome = test_support::ReplaceOutcome;

// With `ignore_case` the caller passes `search` upper-cased already, as ReplaceInLine expects. The
// default `lead` has no lead bytes set, which selects the single-byte path.
Outcome Replace(std::string_view line, std::string_view search,
                std::string_view replacement, bool ignore_case, bool words_only,
                std::string_view dividers = kBuiltInDividers,
                const common::LeadBytes& lead = {}) {
  const CaseMap case_map(AsciiUpper, lead);
  MatchRules rules;
  rules.ignore_case = ignore_case;
  rules.words_only = words_only;
  // The rules keep a pointer to a double-byte `lead`, not a copy. That holds here because the
  // argument outlives this call.
  rules.UseLeadBytes(lead);
  // Blank, CR and LF are added to whatever the test passes, but tab is not, which is why
  // "cat\tcat" stays unreplaced with whole words only.
  rules.divider = MakeDividerSet(std::string(dividers) + " \n\r", lead);
  EngineScratch scratch;
  std::string out = "kept:";
  const std::int64_t count =
      ReplaceInLine(line, search, replacement, rules, case_map, scratch, out);
  EXPECT_EQ(out.substr(0, 5), "kept:") << "appends, never clears";
  return {out.substr(5), count};
}

TEST(ReplaceInLine, Cases) {
  struct Case {
    const char* line;
    const char* search;
    const char* replacement;
    bool ignore_case;
    bool words_only;
    Outcome expected;
  };
  // Matches are taken leftmost and never overlap: in "aaa" the needle "aa" matches at 0, the
  // search resumes at 2, and one byte is too short, giving "ba". The count is of replacements
  // made, not of changes seen, so "cat" replaced by "cat" still counts.
  const Case cases[] = {
      {"Cat catalog cat.", "CAT", "dog", true, true, {"dog catalog dog.", 2}},
      {"Cat catalog cat.", "CAT", "dog", true, false, {"dog dogalog dog.", 3}},
      {"Cat catalog cat.", "cat", "dog", false, true, {"Cat catalog dog.", 1}},
      {"Cat catalog cat.", "CAT", "dog", false, true, {"Cat catalog cat.", 0}},
      {"cAt", "CAT", "dog", true, false, {"dog", 1}},
      {"one cat, two cats", "CAT", "dog", true, true, {"one dog, two cats", 1}},
      {"the cat", "cat", "dog", false, true, {"the dog", 1}},
      {"(cat)", "cat", "dog", false, true, {"(dog)", 1}},
      {"cat\tcat", "cat", "dog", false, true, {"cat\tcat", 0}},
      {"cat_cat", "cat", "dog", false, true, {"cat_cat", 0}},
      {"catcat", "cat", "dog", false, false, {"dogdog", 2}},
      {"catcat", "cat", "dog", false, true, {"catcat", 0}},
      {"cat,cat", "cat", "dog", false, true, {"dog,dog", 2}},
      {"aaa", "aa", "b", false, false, {"ba", 1}},
      {"cat cat", "cat", "cats", false, false, {"cats cats", 2}},
      {"cat cat", "cat", "cat", false, false, {"cat cat", 2}},
      {"a cat.", "cat", "", false, true, {"a .", 1}},
      {"ca", "cat", "dog", false, false, {"ca", 0}},
      {"", "cat", "dog", false, true, {"", 0}},
      {"cat", "", "dog", false, false, {"cat", 0}},
      // The neighbours of a candidate are those in the whole line, also
      // right after an accepted or rejected one.
      {"xx = x", "x", "y", false, true, {"xx = y", 1}},
      {"aaa", "aa", "b", false, true, {"aaa", 0}},
      {"baa", "a", "X", false, true, {"baa", 0}},
      {"a,aa", "a", "X", false, true, {"X,aa", 1}},
      {"a a", "a", "a", false, true, {"a a", 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " / " + c.search);
    EXPECT_EQ(
        Replace(c.line, c.search, c.replacement, c.ignore_case, c.words_only),
        c.expected);
  }
}

// Case is ignored for the needle but not for its neighbours. The search sees "XCATX" for both
// lines, yet the divider "x" is looked up in the original line, so only the lower-case neighbours
// let the candidate through.
TEST(ReplaceInLine, NeighboursKeepTheirCaseInTheLine) {
  EXPECT_EQ(Replace("XcatX", "CAT", "dog", true, true, "x"),
            (Outcome{"XcatX", 0}));
  EXPECT_EQ(Replace("xcatx", "CAT", "dog", true, true, "x"),
            (Outcome{"xdogx", 1}));
}

// The comma is no divider here, so the first "cat" is rejected; the second has a blank on its left
// and the line's end on its right.
TEST(ReplaceInLine, EmptyDividersStillSplitAtBlanks) {
  EXPECT_EQ(Replace("a,cat cat", "cat", "dog", false, true, ""),
            (Outcome{"a,cat dog", 1}));
}

// The 300,000-byte line yields 200,000 bytes, so the output has to grow while replacements are
// being appended.
TEST(ReplaceInLine, LongLineWithManyCandidates) {
  std::string line, expected;
  for (int i = 0; i < 100000; ++i) {
    line += "ab ";
    expected += "X ";
  }
  EXPECT_EQ(Replace(line, "ab", "X", false, true), (Outcome{expected, 100000}));
}

// Any byte following one of these leads counts as its second byte, whatever its value, unless the
// lead ends the text.
common::LeadBytes Lead82() {
  common::LeadBytes lead{};
  lead[0x82] = true;
  lead[0x83] = true;
  return lead;
}

// In the third check characters start at bytes 0, 2 and 3. The 0x82 at 0 and at 3 is therefore
// replaced, while the one at 1 is a second byte and is passed over.
TEST(ReplaceInLine, DoubleByteSecondBytesNeverStartAnOccurrence) {
  // 0x82 0x61 is one character whose second byte is 'a'.
  EXPECT_EQ(Replace("\x82"
                    "a",
                    "a", "X", false, false, kBuiltInDividers, Lead82()),
            (Outcome{"\x82"
                     "a",
                     0}));
  EXPECT_EQ(Replace("\x82"
                    "a",
                    "a", "X", false, false),
            (Outcome{"\x82X", 1}));
  // Judged from the start of the line: after the rejected candidate at the
  // lead byte the rest would begin on the second byte.
  EXPECT_EQ(Replace("\x82\x82"
                    "a\x82"
                    "a",
                    "\x82", "L", false, false, kBuiltInDividers, Lead82()),
            (Outcome{"L\x82"
                     "aL"
                     "a",
                     2}));
  // Two lead bytes make one character, so the 'a' after them is free.
  EXPECT_EQ(Replace("\x82\x82"
                    "a",
                    "a", "X", false, false, kBuiltInDividers, Lead82()),
            (Outcome{"\x82\x82X", 1}));
}

// Neighbours are judged by byte, not by character: the byte before "cat" is 0x5C, and the divider
// set holds it because "\" also stands there as a character of its own.
TEST(ReplaceInLine, DoubleByteBackslashBeforeCandidateIsADivider) {
  // 0x83 0x5C ends in the byte of "\", a default divider.
  EXPECT_EQ(Replace("\x83\\cat", "cat", "dog", false, true, kBuiltInDividers,
                    Lead82()),
            (Outcome{"\x83\\dog", 1}));
}

// ReplaceInPiece's contract: where it stops, what it writes and what it
// leaves for the caller to pass again.
TEST(ReplaceInPiece, Contract) {
  struct Case {
    const char* name;
    const char* text;
    size_t begin;
    bool final;
    bool words_only;
    // Compared with the whole size of `out`, the five bytes of "kept:" included, and only after a
    // replacement. A limit of 8 is thus reached by the first "dog", and a limit of 5 still lets
    // one replacement happen.
    size_t limit;
    // Expected: count, decided, full, and `out` after "kept:".
    std::int64_t count;
    // An index into the whole `text`, not counted from `begin`.
    size_t decided;
    bool full;
    const char* made;
  };
  const size_t kNone = std::string::npos;
  // For a piece that is not final, a candidate needs a byte after it. In "cat cat" the second one
  // ends at 7, the size, so it waits: `decided` is 7 - 3 = 4 and the blank before it is written.
  // In "cat cat," it ends before the comma and is replaced; the comma itself stays undecided.
  const Case cases[] = {
      {"final: judged to the end", "a cat, a cat", 0, true, false, kNone, 2, 12,
       false, "a dog, a dog"},
      {"nothing replaced leaves out as it was", "a cow", 0, true, false, kNone,
       0, 5, false, ""},
      {"not final: no candidate, the needle's length waits", "abcdef", 0, false,
       false, kNone, 0, 3, false, ""},
      {"not final: a candidate at the end waits", "a cat", 0, false, false,
       kNone, 0, 2, false, ""},
      {"not final: its right neighbour is needed even when it is the end",
       "cat cat", 0, false, true, kNone, 1, 4, false, "dog "},
      {"not final: one byte more and it is judged", "cat cat,", 0, false, true,
       kNone, 2, 7, false, "dog dog"},
      {"text before begin is only a left neighbour", "xcat cat", 1, true, true,
       kNone, 1, 8, false, "cat dog"},
      {"...and is never replaced", "catcat", 3, true, false, kNone, 1, 6, false,
       "dog"},
      {"limit: returns after the replacement that reaches it", "cat cat cat", 0,
       true, false, 8, 1, 3, true, "dog"},
      {"limit: goes on from decided", "cat cat cat", 3, true, false, 8, 1, 7,
       true, " dog"},
      {"limit: out's own bytes count", "cat cat", 0, true, false, 5, 1, 3, true,
       "dog"},
      {"limit not reached: the rest is written", "cat cat cat", 0, true, false,
       100, 3, 11, false, "dog dog dog"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchRules rules;
    rules.words_only = c.words_only;
    rules.divider = MakeDividerSet(std::string(kBuiltInDividers) + " \n\r", {});
    const Pattern search("cat");
    std::string out = "kept:";
    const PieceProgress got = ReplaceInPiece(c.text, c.begin, c.final, search,
                                             "dog", rules, c.limit, out);
    EXPECT_EQ(got.count, c.count);
    EXPECT_EQ(got.decided, c.decided);
    EXPECT_EQ(got.full, c.full);
    EXPECT_EQ(out, std::string("kept:") + c.made);
  }
}

// A double-byte divider is entered by its first byte alone, so 0x83 is set and its second byte is
// not. Without lead bytes the same backslash is a character of its own.
TEST(MakeDividerSet, SecondBytesOfDividersDoNotCount) {
  const auto set = MakeDividerSet("\x83\\,", Lead82());
  EXPECT_FALSE(set['\\']);
  EXPECT_TRUE(set[','] && set[0x83]);
  EXPECT_TRUE(MakeDividerSet("\x83\\,", {})['\\']);
  // The explicit length carries the NUL into the view. The set is cut there, so neither the NUL
  // nor the "b" after it becomes a divider.
  EXPECT_FALSE(MakeDividerSet(std::string_view("a\0b", 3), {})['b']);
  EXPECT_FALSE(MakeDividerSet(std::string_view("a\0b", 3), {})[0]);
}

// A stand-in for code page 1252's upper-casing of 0xE0-0xFE.
void Latin1Upper(char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and never fall in the upper
    // range.
    const unsigned char b = static_cast<unsigned char>(data[i]);
    // 0xF7 is the division sign, which has no upper case; subtracting 32 would turn it into the
    // multiplication sign.
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
      data[i] = static_cast<char>(b - 32);
  }
}

// 0xE9 becomes 0xC9 and 0xF7 stays, so bytes beyond ASCII must follow the function given to the
// map.
TEST(CaseMap, TableFollowsThePlatformInSingleByteCodePages) {
  const CaseMap case_map(Latin1Upper, {});
  EXPECT_EQ(case_map.Upper("caf\xe9 \xf7"), "CAF\xc9 \xf7");
}

}  // namespace
}  // namespace textswap
