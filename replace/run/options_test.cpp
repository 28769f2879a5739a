/*
 * Checks what LoadOptions makes of small options texts written inline, and how ParseNumber reads a
 * single value. TextProfile serves such a text from memory and notes the last key asked for, which
 * tells a test where the scan of In keys stopped; Load shortens this to the ANSI table where
 * nothing else matters. The tests that compare the ANSI and the UTF-8 table use
 * platform::IniProfile instead, since they must say which encoding the file is in. Those expect
 * the bytes of code page 1252 and skip themselves under another one.
 */
#include "replace/run/options.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ini_parser.h"
#include "test_support/ascii_upper.h"

namespace textswap {
namespace {

using test_support::AsciiUpper;

// Stands in for an options file. Utf8() is not overridden, so the base class decides it; the texts
// given to this class here are plain ASCII.
class TextProfile : public platform::Profile {
 public:
  explicit TextProfile(std::string_view text) : data_(text) {}
  std::optional<std::string> Read(const std::string& section,
                                  const std::string& key) override {
    ++reads;
    last_key = key;
    return data_.Find(section, key);
  }
  std::vector<std::string> Keys(const std::string& section) override {
    return data_.Keys(section);
  }
  int reads = 0;
  // After a load without warnings this is the In key that used up the miss budget, because a blank
  // In value reads no Out key. With warnings asked for, ReportUnread may read further keys
  // afterwards.
  std::string last_key;

 private:
  platform::IniData data_;
};

// Only the ANSI table is returned, so with case ignored its search strings come back upper-cased
// by AsciiUpper; cases that want them as written set Case=1.
ReplaceTable Load(std::string_view ini) {
  TextProfile profile(ini);
  const CaseMap case_map(AsciiUpper, {});
  return LoadOptions(profile, case_map, {}).Ansi;
}

TEST(ParseNumber, Cases) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // One sign at most is taken, and digits must follow it at once, so "+-1" and "- 1" give 0.
  // Larger values wrap modulo 2^32: 4294967297 is 2^32 + 1 and gives 1, while 2147483648 becomes
  // the lowest int32, written as a difference because its positive form does not fit an int.
  const Case cases[] = {
      {"1", 1},
      {"+1", 1},
      {"  1", 1},
      {"1abc", 1},
      {"-1", -1},
      {"", 0},
      {"yes", 0},
      {"x1", 0},
      {"0x1", 0},
      {"\t\n\v\f\r 7", 7},
      {"+-1", 0},
      {"- 1", 0},
      {"2147483647", 2147483647},
      {"2147483648", -2147483647 - 1},
      {"4294967297", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseNumber(c.text), c.value);
  }
}

TEST(LoadOptions, CaseValues) {
  struct Case {
    const char* ini;
    int ignore_case;
  };
  // The sense is inverted: Case=1 means that case matters, so ignore_case is 0. Text without
  // leading digits counts as 0 and therefore ignores case, as a missing key does. In the last case
  // the quotes must be gone before ParseNumber skips the blank and finds 2.
  const Case cases[] = {
      {"", 1},
      {"[OPTIONS]\nCase=0\n", 1},
      {"[OPTIONS]\nCase=yes\n", 1},
      {"[OPTIONS]\nCase=0x1\n", 1},
      {"[OPTIONS]\nCase=\n", 1},
      {"[OPTIONS]\nCase=1\n", 0},
      {"[OPTIONS]\nCase=-1\n", 0},
      {"[OPTIONS]\nCase=\" 2\"\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    const ReplaceTable table = Load(c.ini);
    EXPECT_EQ(table.Rules.ignore_case, c.ignore_case != 0);
  }
}

// The divider bytes of `rules`, in byte order.
std::string DividerBytes(const MatchRules& rules) {
  std::string bytes;
  // The counter is an int because an unsigned char could never reach 256 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b)
    if (rules.divider[b]) bytes.push_back(static_cast<char>(b));
  return bytes;
}

std::string Sorted(std::string s) {
  // Compared as unsigned to match the order of DividerBytes: where char is signed, a byte such as
  // 0xB9 would otherwise sort before the ASCII ones.
  std::sort(s.begin(), s.end(), [](char a, char b) {
    return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
  });
  return s;
}

TEST(LoadOptions, WordsOnlyAndDividers) {
  // Any non-zero number turns WordsOnly on, not just 1. A Dividers value replaces the built-in set
  // instead of adding to it, so the comma no longer divides.
  ReplaceTable table = Load("[OPTIONS]\nWordsOnly=3\nDividers=x\n");
  EXPECT_TRUE(table.Rules.words_only);
  EXPECT_EQ(DividerBytes(table.Rules), Sorted("x \n\r"));
  EXPECT_TRUE(table.Rules.divider['x'] && table.Rules.divider[' ']);
  EXPECT_FALSE(table.Rules.divider[',']);

  // A key that is present but empty still counts as given: the built-in set stays out and only the
  // three characters that LoadOptions appends remain.
  table = Load("[OPTIONS]\nDividers=\n");
  EXPECT_EQ(DividerBytes(table.Rules), Sorted(" \n\r"));

  // Without the key the built-in set applies: 28 bytes, plus blank, LF and CR, make 31.
  table = Load("");
  EXPECT_FALSE(table.Rules.words_only);
  EXPECT_EQ(DividerBytes(table.Rules).size(), 31u);
  EXPECT_EQ(DividerBytes(table.Rules),
            Sorted(std::string(",./\\?{}[]()%-=+*#@!|\xB9`\"';:<>") + " \n\r"));
}

TEST(LoadOptions, Table) {
  struct Case {
    const char* name;
    std::string ini;
    std::vector<std::string> search, replace;
  };
  // With one exception the cases set Case=1 so that the search strings compare as written. A
  // missing, empty or blank In drops its number from both lists, so an Out of that number is never
  // used and the lists stay parallel. A pair without its own Out takes the value of Out, or an
  // empty string if there is none.
  const Case cases[] = {
      {"gap",
       "[OPTIONS]\nCase=1\n[REPLACE]\nIn1=a\nOut1=A\nIn3=c\nOut3=C\n",
       {"a", "c"},
       {"A", "C"}},
      {"empty In2 skips Out2",
       "[OPTIONS]\nCase=1\n[REPLACE]\nIn2=\nOut2=x\nIn3=c\n",
       {"c"},
       {""}},
      {"no Out at all", "[OPTIONS]\nCase=1\n[REPLACE]\nIn1=a\n", {"a"}, {""}},
      {"default Out keeps its final blank",
       "[OPTIONS]\nCase=1\n[REPLACE]\nOut=\"d \"\nIn1=a\nIn2=b\nOut2=B\n",
       {"a", "b"},
       {"d ", "B"}},
      {"ignore case upper-cases search only",
       "[REPLACE]\nIn1=abc\nOut1=abc\n",
       {"ABC"},
       {"abc"}},
      {"blank-only In is a miss",
       "[OPTIONS]\nCase=1\n[REPLACE]\nIn1=\"  \"\nIn2=b\n",
       {"b"},
       {""}},
      {"quoted blanks kept in search",
       "[OPTIONS]\nCase=1\n[REPLACE]\nIn1=\" a \"\nOut1=' b '\n",
       {" a "},
       {" b "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReplaceTable table = Load(c.ini);
    EXPECT_EQ(table.SearchList, c.search);
    EXPECT_EQ(table.ReplaceList, c.replace);
  }
}

TEST(LoadOptions, MissBudgetCountsEveryMissOfTheScan) {
  std::string ini = "[OPTIONS]\nCase=1\n[REPLACE]\n";
  // Only even numbers exist, so each odd one is a miss. A hit does not refill the budget: the
  // 100th miss is In199, by which time In2 to In198 have given 99 pairs.
  for (int n = 2; n <= 300; n += 2)
    ini += "In" + std::to_string(n) + "=s" + std::to_string(n) + "\n";
  TextProfile profile(ini);
  const CaseMap case_map(AsciiUpper, {});
  const ReplaceTable table = LoadOptions(profile, case_map, {}).Ansi;
  ASSERT_EQ(table.SearchList.size(), 99u);
  EXPECT_EQ(table.SearchList.front(), "s2");
  EXPECT_EQ(table.SearchList.back(), "s198");
  EXPECT_EQ(profile.last_key, "In199");
}

TEST(LoadOptions, EmptyTableAfterHundredMisses) {
  // In1 to In100 are all missing and spend the whole budget, so the scan ends one number short of
  // the only key there is.
  TextProfile profile("[REPLACE]\nIn101=late\n");
  const CaseMap case_map(AsciiUpper, {});
  const ReplaceTable table = LoadOptions(profile, case_map, {}).Ansi;
  EXPECT_TRUE(table.SearchList.empty());
  EXPECT_EQ(profile.last_key, "In100");
}

TEST(LoadOptions, WarnsOfKeysNeverReadAndOfMatchesDeleted) {
  struct Case {
    const char* name;
    std::string ini;
    std::vector<std::string> warnings;
  };
  // The order of the expected lines matters: unknown or unread keys come first, those of [OPTIONS]
  // before those of [REPLACE], and the pairs that delete their matches follow. In the case past
  // the end, In1 is a hit and In2 to In101 are the 100 misses, hence In101 in the text. The
  // eleven-digit number checks that KeyNumber still ranks a value beyond 32 bits as past the end
  // rather than wrapping it.
  const Case cases[] = {
      {"a blank in an Out key",
       "[REPLACE]\nIn1=colour\nOut 1=color\n",
       {"unknown key Out 1 in [REPLACE]",
        "In1 has no Out1 and there is no Out: its matches are deleted"}},
      {"a blank in an In key",
       "[REPLACE]\nIn 1=a\nOut1=b\n",
       {"unknown key In 1 in [REPLACE]"}},
      {"mistyped options, known ones in any case",
       "[OPTIONS]\nCases=1\nWords=1\ncase=1\nwordsONLY=0\nDIVIDERS=,\n"
       "[REPLACE]\nIn1=a\nOut1=b\n",
       {"unknown key Cases in [OPTIONS]", "unknown key Words in [OPTIONS]"}},
      {"names the scan never spells",
       "[REPLACE]\nIn01=a\nIn0=b\nOut1x=c\nIn=d\nIn1=e\nOut1=f\n",
       {"unknown key In01 in [REPLACE]", "unknown key In0 in [REPLACE]",
        "unknown key Out1x in [REPLACE]", "unknown key In in [REPLACE]"}},
      {"each pair without an Out",
       "[REPLACE]\nIn1=a\nIn3=c\nOut3=C\nIn4=d\n",
       {"In1 has no Out1 and there is no Out: its matches are deleted",
        "In4 has no Out4 and there is no Out: its matches are deleted"}},
      {"Out given for all", "[REPLACE]\nOut=x\nIn1=a\nIn2=b\n", {}},
      {"an empty Out deletes on purpose", "[REPLACE]\nIn1=a\nOut1=\n", {}},
      {"gaps are read", "[REPLACE]\nIn1=a\nOut1=b\nIn50=c\nOut50=d\n", {}},
      {"past the end of the scan",
       "[REPLACE]\nIn1=a\nOut1=b\nIn102=c\nOut102=d\nIn99999999999=e\n",
       {"In102 is not read: the scan of In keys ends at In101, after 100 "
        "numbers without one",
        "In99999999999 is not read: the scan of In keys ends at In101, after "
        "100 numbers without one"}},
      {"a blank In past the end is nothing lost",
       "[REPLACE]\nIn1=a\nOut1=b\nIn500=\n",
       {}},
  };
  const CaseMap case_map(AsciiUpper, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextProfile profile(c.ini);
    std::vector<std::string> warnings;
    const ReplaceTable table =
        LoadOptions(profile, case_map, {}, &warnings).Ansi;
    EXPECT_EQ(warnings, c.warnings);
    // The table is the one a load without the check makes.
    TextProfile again(c.ini);
    const ReplaceTable unchecked = LoadOptions(again, case_map, {}).Ansi;
    EXPECT_EQ(table.SearchList, unchecked.SearchList);
    EXPECT_EQ(table.ReplaceList, unchecked.ReplaceList);
  }
}

TEST(LoadOptions, EachKindOfTextHasTheTableSpelledInIt) {
  if (platform::AnsiCharsetName() != "code page 1252")
    GTEST_SKIP() << "the ANSI code page is " << platform::AnsiCharsetName();
  const CaseMap case_map(AsciiUpper, {});
  // In2 has a search string that 1252 lacks, In3 such a replacement, and In4 takes its replacement
  // from Out, which is U+212A, the Kelvin sign. Looking like a K does not make that one spellable.
  platform::IniProfile utf8(
      "[OPTIONS]\nCase=1\n[REPLACE]\nIn1=caf\xC3\xA9\nOut1=tea\n"
      "In2=\xE6\x97\xA5\nOut2=x\nIn3=cafe\nOut3=\xE6\x97\xA5\nIn4=a\n"
      "Out=\xE2\x84\xAA\n",
      true);
  TextTables tables = LoadOptions(utf8, case_map, {});
  // What 1252 cannot spell: a search never matches, a replacement fails.
  EXPECT_EQ(tables.Ansi.SearchList,
            (std::vector<std::string>{"caf\xE9", "cafe", "a"}));
  // An unspellable replacement leaves an empty string in its place, which keeps the two lists the
  // same length; UnspellableList is what tells it from a replacement that is meant to be empty.
  EXPECT_EQ(tables.Ansi.ReplaceList, (std::vector<std::string>{"tea", "", ""}));
  ASSERT_EQ(tables.Ansi.UnspellableList.size(), 2u);
  // `pair` is an index into SearchList, not a key number: In2 was dropped from this table, so In3
  // stands at index 1, while `key` still names Out3.
  EXPECT_EQ(tables.Ansi.UnspellableList[0].pair, 1u);
  EXPECT_EQ(tables.Ansi.UnspellableList[0].key, 3u);
  EXPECT_EQ(tables.Ansi.UnspellableList[1].pair, 2u);
  EXPECT_EQ(tables.Ansi.UnspellableList[1].key, 0u);  // the key Out
  EXPECT_EQ(
      tables.Utf8.SearchList,
      (std::vector<std::string>{"caf\xC3\xA9", "\xE6\x97\xA5", "cafe", "a"}));
  EXPECT_EQ(
      tables.Utf8.ReplaceList,
      (std::vector<std::string>{"tea", "x", "\xE6\x97\xA5", "\xE2\x84\xAA"}));
  EXPECT_TRUE(tables.Utf8.UnspellableList.empty());

  // The text is ANSI this time and Case is absent, so case is ignored. AsciiUpper leaves the byte
  // 0xE9 alone, which gives "CAF\xE9"; the replacement is never folded.
  platform::IniProfile ansi("[REPLACE]\nIn1=caf\xE9\nOut1=\xE9\n", false);
  tables = LoadOptions(ansi, case_map, {});
  EXPECT_EQ(tables.Ansi.SearchList, (std::vector<std::string>{"CAF\xE9"}));
  EXPECT_EQ(tables.Ansi.ReplaceList, (std::vector<std::string>{"\xE9"}));
  // UTF-8 text folds case itself.
  EXPECT_EQ(tables.Utf8.SearchList, (std::vector<std::string>{"caf\xC3\xA9"}));
  EXPECT_EQ(tables.Utf8.ReplaceList, (std::vector<std::string>{"\xC3\xA9"}));
}

TEST(LoadOptions, DividersOfEachKindOfText) {
  if (platform::AnsiCharsetName() != "code page 1252")
    GTEST_SKIP() << "the ANSI code page is " << platform::AnsiCharsetName();
  const CaseMap case_map(AsciiUpper, {});
  // Guillemets, e acute, a comma and a Japanese character.
  platform::IniProfile utf8(
      "[OPTIONS]\nDividers=\xC2\xAB\xC3\xA9,\xE6\x97\xA5\xC2\xBB\n", true);
  TextTables tables = LoadOptions(utf8, case_map, {});
  // 1252 has the guillemets and the e acute as single bytes, but not the Japanese character, which
  // is left out without spoiling the others.
  EXPECT_EQ(DividerBytes(tables.Ansi.Rules), Sorted("\xAB\xE9,\xBB \n\r"));
  // No byte of a longer sequence: it would end words inside letters.
  EXPECT_EQ(DividerBytes(tables.Utf8.Rules), Sorted(", \n\r"));
  // Expected in ascending order of code point, not in the order of the file, where 0xBB comes
  // last.
  EXPECT_EQ(tables.Utf8.Rules.wide_dividers,
            (std::vector<char32_t>{0xAB, 0xBB, 0xE9, 0x65E5}));

  // The file is UTF-8 but gives no Dividers, so the built-in set must still be converted from the
  // ANSI code page; taken as UTF-8, its byte 0xB9 would be invalid.
  platform::IniProfile none("[OPTIONS]\nCase=1\n", true);
  tables = LoadOptions(none, case_map, {});
  EXPECT_EQ(DividerBytes(tables.Ansi.Rules),
            Sorted(std::string(kBuiltInDividers) + " \n\r"));
  EXPECT_EQ(DividerBytes(tables.Utf8.Rules),
            Sorted(",./\\?{}[]()%-=+*#@!|`\"';:<> \n\r"));
  // The built-in byte 0xB9 is the character 1252 gives it.
  EXPECT_EQ(tables.Utf8.Rules.wide_dividers, std::vector<char32_t>{0xB9});
}

TEST(LoadOptions, EncodingChoice) {
  // A null `warning` means that the load must report nothing at all. An unknown name leaves the
  // choice at auto, just as a missing key does, but is reported.
  const struct {
    const char* ini;
    EncodingChoice choice;
    const char* warning;
  } cases[] = {
      {"", EncodingChoice::kAuto, nullptr},
      {"[OPTIONS]\nEncoding=auto\n", EncodingChoice::kAuto, nullptr},
      {"[OPTIONS]\nEncoding=ANSI\n", EncodingChoice::kAnsi, nullptr},
      {"[OPTIONS]\nEncoding=utf-8\n", EncodingChoice::kUtf8, nullptr},
      {"[OPTIONS]\nEncoding=UTF8\n", EncodingChoice::kUtf8, nullptr},
      {"[OPTIONS]\nEncoding=latin1\n", EncodingChoice::kAuto,
       "Encoding=latin1 is none of auto, ansi and utf-8; auto is used"},
  };
  const CaseMap case_map(AsciiUpper, {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    TextProfile profile(c.ini);
    std::vector<std::string> warnings;
    EXPECT_EQ(LoadOptions(profile, case_map, {}, &warnings).Choice, c.choice);
    EXPECT_EQ(warnings, c.warning ? std::vector<std::string>{c.warning}
                                  : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace textswap
