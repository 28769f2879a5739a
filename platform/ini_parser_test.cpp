/*
 * Checks the parser's rules by building IniData from literal text and comparing what Find returns.
 * One table covers trimming, quotes, duplicates and skipped lines; separate tests cover the length
 * limit and keys outside a section.
 */
#include "platform/ini_parser.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// One text holds all the cases, so their order matters: "dup" must follow "Dup", and "[options]"
// must come after "[OPTIONS]" for Late to be dropped as part of a repeated section.
TEST(IniData, ValueRules) {
  static const char kText[] =
      "[OPTIONS]\r\n"
      "Case=1\r\n"
      "  Padded  =   two words   \r\n"
      "Quoted=\"  a \"\n"
      "Single='b '\n"
      "Inner=\"\"x\"\"\n"
      "Mixed=\"abc'\n"
      "Middle=a\"b\"c\n"
      "Empty=\n"
      "Blanks=   \n"
      "Tabs=\tv\t\n"
      "Dup=first\n"
      "dup=second\n"
      ";Comment=1\n"
      "NoEquals\n"
      "Nul=ab\0cd\n"
      "[options]\n"
      "Late=1\n"
      "[REPLACE]\n"
      "In1=x\n"
      "LastLine=no line end";
  // The explicit length keeps the text after the NUL in the "Nul" line, where a plain C string
  // would end; the minus one drops the literal's own terminator.
  const IniData ini(std::string_view(kText, sizeof(kText) - 1));
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"OPTIONS", "Case", "1"},
      {"options", "CASE", "1"},
      {"OPTIONS", "Padded", "two words"},
      {"OPTIONS", "Quoted", "  a "},
      {"OPTIONS", "Single", "b "},
      {"OPTIONS", "Inner", "\"x\""},
      {"OPTIONS", "Mixed", "\"abc'"},
      {"OPTIONS", "Middle", "a\"b\"c"},
      {"OPTIONS", "Empty", ""},
      {"OPTIONS", "Blanks", ""},
      {"OPTIONS", "Tabs", "v"},
      {"OPTIONS", "Dup", "first"},
      {"OPTIONS", "Comment", std::nullopt},
      {"OPTIONS", ";Comment", std::nullopt},
      {"OPTIONS", "NoEquals", std::nullopt},
      {"OPTIONS", "Nul", "ab"},
      {"OPTIONS", "Late", std::nullopt},
      {"OPTIONS", "Missing", std::nullopt},
      {"MISSING", "Case", std::nullopt},
      {"REPLACE", "In1", "x"},
      {"REPLACE", "LastLine", "no line end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini.Find(c.section, c.key), c.value);
  }
}

// The quoted value is 3002 bytes with its quotes. They are removed before the cut, so 2047 v's
// remain; cutting first would leave the opening quote in the result.
TEST(IniData, LongValueIsCut) {
  const std::string long_value(3000, 'v');
  const IniData ini("[S]\nK=" + long_value + "\nQ=\"" + long_value + "\"\n");
  EXPECT_EQ(ini.Find("S", "K"), long_value.substr(0, kProfileValueMax));
  EXPECT_EQ(ini.Find("S", "Q"), long_value.substr(0, kProfileValueMax));
}

// An empty section name must not reach such keys either.
TEST(IniData, KeysBeforeAnySectionAreIgnored) {
  const IniData ini("K=1\n[S]\n");
  EXPECT_EQ(ini.Find("", "K"), std::nullopt);
  EXPECT_EQ(ini.Find("S", "K"), std::nullopt);
}

}  // namespace
}  // namespace platform
