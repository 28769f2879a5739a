/*
 * Checks SplitCommandLine on a table of raw lines with no lead bytes set, then on a double-byte
 * character whose second byte is a backslash. Each raw line begins with a program word, which must
 * not show up in the expected arguments.
 */
#include "common/command_line.h"

#include <gtest/gtest.h>

namespace common {
namespace {

using Args = std::vector<std::string>;

// Value-initialised, so every entry is false and each byte stands alone.
std::array<bool, 256> NoLeadBytes() { return {}; }

TEST(SplitCommandLine, Cases) {
  struct Case {
    const char* name;
    std::string raw;
    Args expected;
  };
  // In the row that runs on, the first of the two backslashes is literal and the second makes the
  // quote literal, so the section stays open and takes in " next".
  const Case cases[] = {
      {"program only", "prog.exe", {}},
      {"quoted program with blank", "\"C:\\My Tools\\t.exe\" a", {"a"}},
      {"unclosed program quote", "\"C:\\x a b", {}},
      {"runs of blanks and tabs", "p  a \t b\t", {"a", "b"}},
      {"quoted section keeps blanks", "p \"a b\"  c", {"a b", "c"}},
      {"pair of quotes is empty argument", "p \"\" x", {"", "x"}},
      {"pieces join", "p ab\"c d\"e", {"abc de"}},
      {"unclosed quote runs to end", "p \"a b", {"a b"}},
      {"backslash quote is literal quote", "p a\\\"b", {"a\"b"}},
      {"escaped quote does not open", "p \\\"a b", {"\"a", "b"}},
      {"two backslashes stay two", "p a\\\\b", {"a\\\\b"}},
      {"backslash before backslash quote", "p a\\\\\"b c\"", {"a\\\"b", "c"}},
      {"trailing backslash", "p C:\\Tmp\\", {"C:\\Tmp\\"}},
      {"quoted path ending in two backslashes runs on",
       "p \"C:\\Program Files\\\\\" next",
       {"C:\\Program Files\\\" next"}},
      {"backslash after the closing quote ends a path",
       "p \"C:\\Program Files\"\\ next",
       {"C:\\Program Files\\", "next"}},
      {"doubled quote inside quotes closes and reopens",
       "p \"a\"\"b\"",
       {"ab"}},
      {"wildcards as typed", "p \"*.htm;*.js\" out", {"*.htm;*.js", "out"}},
      {"blanks only", "p   \t ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitCommandLine(c.raw, NoLeadBytes()), c.expected);
  }
}

TEST(SplitCommandLine, LeadByteTakesTheNextByte) {
  std::array<bool, 256> lead{};
  lead[0x83] = true;
  // 0x83 0x5C is one character whose second byte is a backslash; it does
  // not escape the quote after it, which therefore opens a section.
  EXPECT_EQ(SplitCommandLine("p \x83\\\"a b\"", lead), Args{"\x83\\a b"});
  // Without lead bytes the backslash does escape the quote, so no section is open at the blank and
  // it splits. The parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(SplitCommandLine("p \x83\\\"a b\"", NoLeadBytes()),
            (Args{"\x83\"a", "b"}));
  // A lead byte followed by a blank keeps the blank.
  EXPECT_EQ(SplitCommandLine("p \x83 x", lead), Args{"\x83 x"});
}

}  // namespace
}  // namespace common
