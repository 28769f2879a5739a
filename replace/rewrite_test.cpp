#include "replace/rewrite.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "replace/options.h"

namespace textswap {
namespace {

void NoUpper(char*, std::size_t) {}

// A table whose every pair doubles the text: each pass hands on what it
// makes in bounded pieces, so the rewrite holds little of it at any time.
// What it holds is what came in and what the replacements added, less
// what it handed on.
TEST(RewriteText, TableThatMultipliesTheTextHoldsLittleOfIt) {
  const CaseMap case_map(NoUpper, {});
  std::string content;
  while (content.size() < 4096) content += "abcdefg ";
  RunState state;
  state.Rules.divider = MakeDividerSet(kBuiltInDividers, {});
  std::string search = "abcdefg ";
  for (int j = 0; j < 16; ++j) {
    state.SearchList.push_back(search);
    state.ReplaceList.push_back(search + search);
  }
  const std::int64_t added_per_change = 8;
  std::int64_t changes = 0, handed = 0, most_held = 0;
  size_t largest = 0;
  EXPECT_TRUE(RewriteText(content, state, case_map, changes,
                          [&](std::string_view piece) {
                            const std::int64_t held =
                                static_cast<std::int64_t>(content.size()) +
                                changes * added_per_change - handed;
                            most_held = std::max(most_held, held);
                            largest = std::max(largest, piece.size());
                            handed += static_cast<std::int64_t>(piece.size());
                            return true;
                          }));
  // 4 KB -> 256 MiB, the last line without a line end given CR LF.
  EXPECT_EQ(handed, (std::int64_t{4096} << 16) + 2);
  EXPECT_EQ(changes, std::int64_t{512} * ((std::int64_t{1} << 16) - 1));
  EXPECT_LE(largest, kOutputPieceSize + (size_t{64} << 10));
  EXPECT_LT(most_held, std::int64_t{4} << 20);
}

// However many pairs the table has, a block that goes through them all
// costs no stack per pass.
TEST(RewriteText, LongTableOverMoreThanABlock) {
  const CaseMap case_map(NoUpper, {});
  RunState state;
  state.Rules.divider = MakeDividerSet(kBuiltInDividers, {});
  for (int n = 1; n <= 100000; ++n) {
    state.SearchList.push_back("w" + std::to_string(n) + "x");
    state.ReplaceList.push_back("R" + std::to_string(n));
  }
  std::string content, expected;
  while (content.size() < 20000) {
    content += "w1x w77777x w100000x w100001x\r\n";
    expected += "R1 R77777 R100000 w100001x\r\n";
  }
  std::int64_t changes = 0;
  EXPECT_TRUE(RewriteText(content, state, case_map, changes) == expected);
  EXPECT_EQ(changes, static_cast<std::int64_t>(expected.size() / 28 * 3));
}

}  // namespace
}  // namespace textswap
