/*
 * Runs WildcardMatch over a table of patterns and names, tracing each pair so that a failure names
 * it.
 */
#include "platform/wildcard.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(WildcardMatch, Cases) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // In the last pair \xe9 and \xc9 are the two cases of one Latin-1 letter; only ASCII letters are
  // folded, so they differ.
  const Case cases[] = {
      {"*.txt", "a.txt", true},     {"*.txt", "A.TXT", true},
      {"*.TXT", "a.txt", true},     {"*.txt", "a.txtx", false},
      {"a?c", "abc", true},         {"a?c", "ac", false},
      {"*", "anything", true},      {"*", "", true},
      {"a*b*c", "aXbYbZc", true},   {"a*b*c", "aXbYbZ", false},
      {"exact", "exact", true},     {"exact", "exac", false},
      {"**x", "x", true},           {"*a", "bab", false},
      {"\xe9*", "\xe9t\xe9", true}, {"\xe9*", "\xc9t\xe9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match);
  }
}

}  // namespace
}  // namespace platform
