#include "common/characters.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "test_support/lead_bytes.h"

namespace common {
namespace {

// A fake double-byte code page: 0x81 and 0x83 lead, so "\x83\\" is one
// character whose second byte is a backslash (as in code page 932).
LeadBytes FakeLeadBytes() { return test_support::LeadBytesOf({0x81, 0x83}); }

TEST(Characters, FindLastCharacterOfPassesOverSecondBytes) {
  const struct {
    const char* text;
    std::size_t expected;
  } cases[] = {
      {"", std::string_view::npos},
      {"a\\b", 1},
      {"a\\b/c", 3},
      {"\x83\\", std::string_view::npos},
      {"\x83\\\\", 2},
      {"d\\\x83\\x", 1},
      {"\x81\x81\\", 2},
      {"\x81\x81\x81\\", std::string_view::npos},
      {"a\\\x83", 1},  // a lead byte at the end stands alone
      {"\x83/", std::string_view::npos},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FindLastCharacterOf(c.text, "\\/", FakeLeadBytes()), c.expected);
  }
  EXPECT_EQ(FindLastCharacterOf("\x83\\", "\\", LeadBytes{}), 1u);
}

TEST(Characters, EndsWithCharacterLooksAtTheLastWholeCharacter) {
  const LeadBytes lead = FakeLeadBytes();
  EXPECT_FALSE(EndsWithCharacter("", '\\', lead));
  EXPECT_TRUE(EndsWithCharacter("out\\", '\\', lead));
  EXPECT_FALSE(EndsWithCharacter("\x83\\", '\\', lead));
  EXPECT_TRUE(EndsWithCharacter("\x83\\\\", '\\', lead));
  EXPECT_TRUE(EndsWithCharacter("\x83\\", '\\', LeadBytes{}));
}

TEST(Characters, EndsInLoneLeadByteOnlyWhenTheLastLeadHasNoPartner) {
  const struct {
    const char* text;
    bool expected;
  } cases[] = {
      {"", false},
      {"out", false},
      {"out\x83", true},
      {"\x83", true},
      {"\x83\\", false},       // a whole character ending in a backslash
      {"\x81\x81", false},     // one character of two lead bytes
      {"\x81\x81\x81", true},  // that character, then a lone one
      {"a\x83\\\x83", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EndsInLoneLeadByte(c.text, FakeLeadBytes()), c.expected);
  }
  EXPECT_FALSE(EndsInLoneLeadByte("out\x83", LeadBytes{}));
}

TEST(Characters, CharacterPrefixKeepsEachPairWhole) {
  // text, its start of at most 4 bytes
  const std::pair<const char*, const char*> cases[] = {
      {"abcd", "abcd"},
      {"abcde", "abcd"},
      {"abc\x83\\", "abc"},  // the limit falls inside the pair
      {"ab\x83\\z", "ab\x83\\"},
      {"\x81\x81\x81\x81\x81", "\x81\x81\x81\x81"},  // leads as second bytes
      {"a\x81\x81\x81\x81", "a\x81\x81"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(CharacterPrefix(text, 4, FakeLeadBytes()), expected);
  }
  EXPECT_EQ(CharacterPrefix("abc\x83\\", 4, LeadBytes{}), "abc\x83");
}

}  // namespace
}  // namespace common
