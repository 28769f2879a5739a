/*
 * Tests simple case folding, the mapping of folded positions back to the original text, the
 * finding of character boundaries in malformed UTF-8, and replacement by characters. The
 * replacement cases go through one helper, which runs ReplaceInLine under UTF-8 rules and compares
 * text and count with a separate model given the same input. The table of cases then compares the
 * same outcome with a written expectation, so an error shared by engine and model still shows.
 */
#include "replace/engine/character_replace.h"

#include <gtest/gtest.h>

#include "replace/engine/case_folding.h"
#include "test_support/ascii_upper.h"
#include "test_support/engine_model.h"
#include "test_support/replace_outcome.h"

namespace textswap {
namespace {

TEST(SimpleFold, FoldsEveryScriptByTheTableAlone) {
  struct Case {
    const char* name;
    char32_t from, to;
  };
  // Besides real folds, the table holds code points that must come back unchanged. SimpleFold
  // returns a code point as it is once its block number reaches kFoldBlockCount; U+10FFFF, in
  // block 0x21FF, tries the far end of that range.
  const Case cases[] = {
      {"ASCII", U'Q', U'q'},
      {"ASCII lower", U'q', U'q'},
      {"Latin-1", U'Ä', U'ä'},
      {"Latin Extended", U'Ł', U'ł'},
      {"Greek", U'Σ', U'σ'},
      {"Greek final sigma", U'ς', U'σ'},
      {"Cyrillic", U'Я', U'я'},
      {"Armenian", U'Ա', U'ա'},
      {"Cherokee folds to upper", U'ꭰ', U'Ꭰ'},
      {"Kelvin sign, three bytes to one", U'\u212A', U'k'},
      {"long s, two bytes to one", U'ſ', U's'},
      {"two bytes to three", U'Ⱥ', U'ⱥ'},
      {"capital sharp s, status S", U'ẞ', U'ß'},
      {"sharp s has no simple folding", U'ß', U'ß'},
      {"dotted I folds only by a Turkic rule", U'İ', U'İ'},
      {"Deseret, beyond the BMP", U'𐐀', U'𐐨'},
      {"Adlam, the last block", U'𞤀', U'𞤢'},
      {"no letter", U'€', U'€'},
      {"last code point", U'\U0010FFFF', U'\U0010FFFF'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared as integers, so that a failure prints the code points as numbers.
    EXPECT_EQ(static_cast<std::uint32_t>(SimpleFold(c.from)),
              static_cast<std::uint32_t>(c.to));
  }
}

TEST(FoldedText, PositionsMapBackAcrossFoldsOfAnotherLength) {
  // K sign (3 bytes -> 1), Ⱥ (2 -> 3), ſ (2 -> 1), then an opaque byte.
  const std::string text =
      "a\u212Ab\u023Ac\u017Fd\xFF"
      "E";
  FoldedText folded;
  folded.Fold(text);
  // The literal is split after \xFF because a hex escape takes in every hex digit that follows,
  // and e is one.
  EXPECT_EQ(folded.Text(),
            "akb\u2C65csd\xFF"
            "e");
  const std::string_view probe = folded.Text();
  // Each pair is a position in the folded text and the one it came from. The Kelvin sign loses two
  // bytes, so 2 maps to 4; Ⱥ gains one, so 6 maps to 7; the long s loses one, so 8 maps to 10.
  // Positions 4 and 5 are left out because they lie inside the three bytes of ⱥ.
  const std::size_t starts[][2] = {{0, 0}, {1, 1},  {2, 4},  {3, 5},  {6, 7},
                                   {7, 8}, {8, 10}, {9, 11}, {10, 12}};
  for (const auto& s : starts) {
    SCOPED_TRACE(s[0]);
    EXPECT_EQ(folded.Original(s[0]), s[1]);
  }
  EXPECT_EQ(probe.size(), 11u);
}

TEST(StartsCharacter, OpaqueBytesAreCharactersOfTheirOwn) {
  const std::string text =
      "\xC3\xA9\xA9\xE2\x84"
      "k\xED\xA0\x80";
  // C3 A9 is é, so only index 1 lies inside a character. The second A9 has no lead byte, E2 84 is
  // cut short by k, and ED A0 80 would encode a surrogate, so each of those bytes stands alone.
  const bool starts[] = {true, false, true, true, true, true, true, true, true};
  for (std::size_t i = 0; i < text.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(StartsCharacter(text, i), starts[i]);
  }
  EXPECT_TRUE(DecodeBefore(text, 2).code == U'é');
  // The stray A9 must not be joined to the é before it.
  EXPECT_TRUE(DecodeBefore(text, 3).opaque);
  EXPECT_TRUE(DecodeAt(text, 6).opaque) << "a surrogate is no character";
}

using Outcome = test_support::ReplaceOutcome;

// The line through ReplaceInLine with the rules of UTF-8 text, checked
// against the model as well.
Outcome ReplaceUtf8(std::string_view line, std::string_view search,
                    std::string_view replacement, bool ignore_case,
                    bool words_only, std::string_view dividers) {
  // A double-byte code page's lead bytes, which UTF-8 text ignores.
  common::LeadBytes lead{};
  // These ranges cover bytes that UTF-8 text uses too. あ is E3 81 82, so reading "あa" by lead
  // bytes would pair E3 with 81 and 82 with the a, and the a would never be found.
  for (int b = 0x81; b <= 0xFC; ++b) lead[b] = b < 0xA0 || b >= 0xE0;
  const CaseMap case_map(test_support::AsciiUpper, lead);
  MatchRules rules;
  rules.ignore_case = ignore_case;
  rules.words_only = words_only;
  rules.UseLeadBytes(lead);
  // Space, LF and CR are added to the dividers of every case, since the cases separate words by
  // spaces without listing them. The model below must get the same string, or the two would
  // disagree on whole words.
  rules.UseUtf8(std::string(dividers) + " \n\r");
  EngineScratch scratch;
  std::string out = "kept:";
  const std::int64_t count =
      ReplaceInLine(line, search, replacement, rules, case_map, scratch, out);
  EXPECT_EQ(out.substr(0, 5), "kept:") << "appends, never clears";

  const test_support::EngineModel model(ignore_case, words_only,
                                        std::string(dividers) + " \n\r",
                                        test_support::EngineModel::Utf8{});
  std::int64_t model_count = 0;
  std::string model_out;
  model.ReplaceInLine(line, search, replacement, model_count, model_out);
  // Cutting off the five bytes of "kept:" leaves the new line alone, which is what the model and
  // the expected outcomes hold.
  EXPECT_EQ(out.substr(5), model_out) << "the model differs";
  EXPECT_EQ(count, model_count);
  return {out.substr(5), count};
}

TEST(ReplaceCharacters, Cases) {
  struct Case {
    const char* name;
    const char* line;
    // Passed on as written, in upper, lower or mixed case, so with case ignored the folding has to
    // happen behind ReplaceInLine.
    const char* search;
    const char* replacement;
    bool ignore_case;
    bool words_only;
    // Dividers are whole characters, not bytes: © is C2 A9 and é is C3 A9, so with © as the
    // divider the shared A9 must not make é one.
    const char* dividers;
    Outcome expected;
  };
  const char* const kDefault = ",./\\?{}[]()%-=+*#@!|`\"';:<>";
  // For STRAßE the run that CharacterPattern searches by bytes is only "tra", because s and ß have
  // other cases of different bytes; the characters around it are compared afterwards, so ſtraẞe
  // matches and STRASSE does not. Occurrences never overlap: aa in AAAAA is taken at 0 and 2,
  // which leaves one A and gives bbA, and in éaéaéa the second éaé starts inside the first, so the
  // count is 1.
  const Case cases[] = {
      {"Latin",
       "CAFÉ café Café",
       "café",
       "tea",
       true,
       false,
       kDefault,
       {"tea tea tea", 3}},
      {"Latin, search upper-cased",
       "Ärger und ärger",
       "ÄRGER",
       "Zorn",
       true,
       false,
       kDefault,
       {"Zorn und Zorn", 2}},
      {"case kept",
       "CAFÉ café",
       "café",
       "tea",
       false,
       false,
       kDefault,
       {"CAFÉ tea", 1}},
      {"Greek, final sigma",
       "ΟΔΥΣΣΕΥΣ οδυσσευς",
       "οδυσσευς",
       "X",
       true,
       false,
       kDefault,
       {"X X", 2}},
      {"Cyrillic",
       "Москва МОСКВА москва",
       "москва",
       "Moscow",
       true,
       true,
       kDefault,
       {"Moscow Moscow Moscow", 3}},
      {"Cyrillic whose cases differ in the lead byte",
       "ПРАГА Прага прага",
       "прага",
       "Praha",
       true,
       false,
       kDefault,
       {"Praha Praha Praha", 3}},
      {"Latin whose cases differ in the last bit",
       "ĀBOLS ābols",
       "āBOLS",
       "x",
       true,
       false,
       kDefault,
       {"x x", 2}},
      {"Kelvin sign in the text: its own bytes replaced",
       "5 \u212A, 6 k",
       "K",
       "kelvin",
       true,
       true,
       kDefault,
       {"5 kelvin, 6 kelvin", 2}},
      {"Kelvin sign in the search",
       "KB kb \u212Ab",
       "\u212AB",
       "x",
       true,
       false,
       kDefault,
       {"x x x", 3}},
      {"after a shorter fold the rest keeps its bytes",
       "\u212A\u212A\u212Ax \u017Fa SA",
       "xSa",
       "-",
       true,
       false,
       kDefault,
       {"\u212A\u212A\u212Ax \u017Fa SA", 0}},
      {"long s",
       "Straße \u017Ftraße STRASSE",
       "strasse",
       "road",
       true,
       false,
       kDefault,
       {"Straße \u017Ftraße road", 1}},
      {"sharp s stays sharp s",
       "Straße STRASSE",
       "straße",
       "road",
       true,
       false,
       kDefault,
       {"road STRASSE", 1}},
      {"dotted capital I finds only itself",
       "İstanbul istanbul",
       "İSTANBUL",
       "x",
       true,
       false,
       kDefault,
       {"x istanbul", 1}},
      {"a letter is no divider",
       "éfoo foo fooé",
       "foo",
       "bar",
       true,
       true,
       kDefault,
       {"éfoo bar fooé", 1}},
      {"non-ASCII letters of a divider's bytes are none",
       "éfoo ©foo",
       "foo",
       "bar",
       false,
       true,
       "©",
       {"éfoo ©bar", 1}},
      {"non-ASCII dividers",
       "«foo» —foo— xfoo",
       "FOO",
       "bar",
       true,
       true,
       "«»—",
       {"«bar» —bar— xfoo", 2}},
      {"CJK next to a word",
       "日本foo foo",
       "foo",
       "bar",
       false,
       true,
       kDefault,
       {"日本foo bar", 1}},
      {"no lead bytes of the code page",
       "あa あb",
       "a",
       "X",
       false,
       false,
       kDefault,
       {"あX あb", 1}},
      {"an opaque byte matches only itself",
       "é\xA9",
       "\xA9",
       "#",
       false,
       false,
       kDefault,
       {"é#", 1}},
      {"an opaque lead byte is no start of a character",
       "a\xC3\xA9 a\xC3",
       "a\xC3",
       "#",
       true,
       false,
       kDefault,
       {"a\xC3\xA9 #", 1}},
      {"an opaque byte is no divider",
       "\xA9"
       "foo",
       "foo",
       "bar",
       false,
       true,
       "\xA9",
       {"\xA9"
        "foo",
        0}},
      {"an unpaired surrogate survives",
       "\xED\xA0\x80"
       "Foo\xED\xB0\x80",
       "foo",
       "bar",
       true,
       false,
       kDefault,
       {"\xED\xA0\x80"
        "bar\xED\xB0\x80",
        1}},
      {"capital sharp s and long s around the run",
       "\u017Ftra\u1E9Ee STRASSE",
       "STRAßE",
       "road",
       true,
       false,
       kDefault,
       {"road STRASSE", 1}},
      {"candidates overlap",
       "AAAAA aaa",
       "aa",
       "b",
       true,
       false,
       kDefault,
       {"bbA ba", 3}},
      {"a run's candidate inside the last occurrence",
       "éaéaéa",
       "ÉAÉ",
       "x",
       true,
       false,
       kDefault,
       {"xaéa", 1}},
      {"a rejected candidate lets one start a character later",
       "aé aéaé",
       "AÉAÉ",
       "x",
       true,
       true,
       kDefault,
       {"aé x", 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Also runs the model comparison inside the helper, so a failure under one case name may come
    // from either check.
    EXPECT_EQ(ReplaceUtf8(c.line, c.search, c.replacement, c.ignore_case,
                          c.words_only, c.dividers),
              c.expected);
  }
}

}  // namespace
}  // namespace textswap
