/*
 * Checks Scan against a plain byte-by-byte search. Naive and Scanned list the hits for the same
 * haystack, needle and fold table, and the tests compare these lists with each other or with
 * positions written out. Overlapping hits count in both lists. The table is applied to haystack
 * bytes alone, so a needle has to come in already folded to be found.
 */
#include "replace/engine/searcher.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace textswap {
namespace {

// Every occurrence at or after each start, found the slow way.
std::vector<size_t> Naive(std::string_view hay, std::string_view needle,
                          const FoldTable* fold) {
  std::vector<size_t> found;
  if (needle.empty()) return found;
  // The sum is compared because hay.size() - needle.size() would wrap round for a needle longer
  // than the haystack; "abc" in "ab" tests 3 <= 2 and ends at once.
  for (size_t p = 0; p + needle.size() <= hay.size(); ++p) {
    bool match = true;
    for (size_t i = 0; i < needle.size() && match; ++i) {
      // Without the cast a byte such as 0xE9 could be a negative char and index outside the table.
      unsigned char b = static_cast<unsigned char>(hay[p + i]);
      if (fold) b = (*fold)[b];
      match = b == static_cast<unsigned char>(needle[i]);
    }
    if (match) found.push_back(p);
  }
  return found;
}

// Goes on one byte after each hit, so that it finds every occurrence.
std::vector<size_t> Scanned(std::string_view hay, std::string_view needle,
                            const FoldTable* fold) {
  const Pattern pattern(needle, fold);
  Scan scan(pattern, hay);
  std::vector<size_t> found;
  size_t from = 0;
  for (;;) {
    const size_t p = scan.Next(from);
    if (p == Scan::npos) break;
    found.push_back(p);
    // Stepping by one, not by the needle's size, finds "aa" in "aaaaa" at 0, 1, 2 and 3. It can
    // also bring `from` to hay.size(): the last '.' of "a.b.c." is at 5, so Next(6) has to give
    // npos.
    from = p + 1;
  }
  return found;
}

FoldTable AsciiFold() {
  FoldTable fold;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b)
    fold[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 32 : b);
  return fold;
}

TEST(Scan, FindsEveryOccurrenceInOrder) {
  struct Case {
    const char* name;
    std::string hay;
    std::string needle;
  };
  const Case cases[] = {
      {"at the very end", "xxxxabc", "abc"},
      {"at the very start", "abcxxxx", "abc"},
      {"whole haystack", "abc", "abc"},
      {"longer than the haystack", "ab", "abc"},
      {"empty haystack", "", "a"},
      {"empty needle", "abc", ""},
      {"repeated prefix", "aaaaaaab aaab", "aaab"},
      {"overlapping", "aaaaa", "aa"},
      {"period two", "abababab", "abab"},
      {"one byte", "a.b.c.", "."},
      {"rare byte misses", "qqqqzqqqq", "qz q"},
      {"high bytes", "\xff\xfe\xff\xfe\xff", "\xfe\xff"},
      {"absent", "the quick brown fox", "cat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Scanned(c.hay, c.needle, nullptr),
              Naive(c.hay, c.needle, nullptr));
  }
}

TEST(Scan, EveryByteValueAsNeedleAndHaystack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Doubling the text puts byte 255 next to byte 0, so the last needle, FF 00, has one hit, at
  // 255; without a table the others have two, 256 apart.
  const std::string hay = all + all;
  const FoldTable fold = AsciiFold();
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string needle = {static_cast<char>(b),
                                static_cast<char>((b + 1) % 256)};
    EXPECT_EQ(Scanned(hay, needle, nullptr), Naive(hay, needle, nullptr));
    EXPECT_EQ(Scanned(hay, needle, &fold), Naive(hay, needle, &fold));
  }
}

TEST(Scan, FoldedSearchMatchesEveryCase) {
  const FoldTable fold = AsciiFold();
  EXPECT_EQ(Scanned("Cat cAT caT", "CAT", &fold),
            (std::vector<size_t>{0, 4, 8}));
  // No haystack byte folds to a lower-case needle byte.
  EXPECT_TRUE(Scanned("cat", "cat", &fold).empty());
}

TEST(Scan, TableThatFoldsManyBytesTogether) {
  // Every letter folds to 'L': more bytes than cursors are kept for.
  FoldTable fold;
  for (int b = 0; b < 256; ++b)
    fold[b] = static_cast<unsigned char>(
        (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ? 'L' : b);
  EXPECT_EQ(Scanned("ab cd, e", "LL", &fold), Naive("ab cd, e", "LL", &fold));
  // The text folds to "LL LL, L": pairs at 0 and 3, while the lone last letter gives none. Written
  // out, the positions do not depend on Naive being right.
  EXPECT_EQ(Scanned("ab cd, e", "LL", &fold), (std::vector<size_t>{0, 3}));
}

TEST(Scan, AgreesWithTheSlowWayOnRandomText) {
  // The fixed seed gives the same texts on every run, so a failing round can be repeated.
  std::mt19937 random(5);
  // A code page 1252 style table: 0xE9 folds to 0xC9, as 'a' to 'A'.
  FoldTable fold = AsciiFold();
  fold[0xE9] = 0xC9;
  const std::string alphabet = "aAbB \r\n\xe9\xc9";
  for (int round = 0; round < 4000; ++round) {
    // Long enough for the wide filters, short enough for their tails.
    std::string hay(random() % 200, ' ');
    for (char& c : hay) c = alphabet[random() % alphabet.size()];
    std::string needle(1 + random() % 4, ' ');
    // Odd rounds draw the needle from "aAbB" alone, which makes hits more frequent; even rounds
    // draw from all nine bytes, line ends and high bytes included.
    const size_t needle_bytes = round % 2 ? 4 : alphabet.size();
    for (char& c : needle) c = alphabet[random() % needle_bytes];
    SCOPED_TRACE(hay + " / " + needle);
    EXPECT_EQ(Scanned(hay, needle, nullptr), Naive(hay, needle, nullptr));
    EXPECT_EQ(Scanned(hay, needle, &fold), Naive(hay, needle, &fold));
  }
}

}  // namespace
}  // namespace textswap
