#include "replace/engine/rewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "test_support/ascii_upper.h"
#include "test_support/engine_model.h"

namespace textswap {
namespace {

void NoUpper(char*, std::size_t) {}

TEST(RewriteText, Utf8LineEndFromAReplacementIsFoundByALaterPair) {
  ReplaceTable table;
  table.Rules.ignore_case = true;
  table.Rules.UseUtf8(" \n\r");
  table.SearchList = {"Café", "\nB"};
  table.ReplaceList = {"a\nb", "X"};
  const CaseMap case_map(NoUpper, {});
  std::int64_t changes = 0;
  EXPECT_EQ(RewriteText("CAFÉ\ncafé\n", table, case_map, changes),
            "aX\r\naX\r\n");
  EXPECT_EQ(changes, 4);
}

TEST(RewriteText, PairsApplyInTableOrderToWhatTheLastLeft) {
  ReplaceTable table;
  table.SearchList = {"a", "b", "cc"};
  table.ReplaceList = {"b", "c", "d"};
  const CaseMap case_map(NoUpper, {});
  std::int64_t changes = 0;
  // a->b, then every b (old and new) ->c, then cc->d.
  EXPECT_EQ(RewriteText("ab\nxa\n", table, case_map, changes), "d\r\nxc\r\n");
  EXPECT_EQ(changes, 2 + 3 + 1);
}

TEST(RewriteText, LineEmptiedByTheTableStays) {
  ReplaceTable table;
  table.SearchList = {"gone"};
  table.ReplaceList = {""};
  const CaseMap case_map(NoUpper, {});
  std::int64_t changes = 0;
  EXPECT_EQ(RewriteText("gone\nkeep\n", table, case_map, changes),
            "\r\nkeep\r\n");
  EXPECT_EQ(changes, 1);
}

// `content` cut as a reader hands it on: pieces of about `chunk_size`,
// never between the CR and the LF of a CR LF, and with `whole_lines`
// each but the last ending with a line end.
std::vector<std::string_view> CutIntoChunks(std::string_view content,
                                            size_t chunk_size,
                                            bool whole_lines) {
  std::vector<std::string_view> chunks;
  size_t begin = 0;
  while (begin < content.size()) {
    size_t end = std::min(content.size(), begin + chunk_size);
    if (whole_lines && end < content.size()) {
      const size_t last = content.find_last_of("\r\n", end - 1);
      if (last != std::string_view::npos && last >= begin) {
        end = last + 1;
      } else {
        const size_t next = content.find_first_of("\r\n", end);
        end = next == std::string_view::npos ? content.size() : next + 1;
      }
    }
    if (end < content.size() && content[end - 1] == '\r' &&
        content[end] == '\n') {
      ++end;
    }
    chunks.push_back(content.substr(begin, end - begin));
    begin = end;
  }
  return chunks;
}

// The whole text at once, handed on in small pieces, and added in chunks
// of any size: each gives `expected`.
void ExpectEveryWayGives(const std::string& content, const ReplaceTable& table,
                         const CaseMap& case_map, const std::string& expected,
                         std::int64_t expected_changes, bool small_chunks,
                         std::mt19937& random) {
  std::int64_t changes = 0;
  const std::string got = RewriteText(content, table, case_map, changes);
  EXPECT_TRUE(got == expected);  // too long to print
  EXPECT_EQ(changes, expected_changes);

  // Handed on in small pieces, the same bytes arrive.
  std::string pieced;
  bool empty_piece = false;
  changes = 0;
  EXPECT_TRUE(RewriteText(
      content, table, case_map, changes,
      [&](std::string_view piece) {
        empty_piece |= piece.empty();
        pieced.append(piece);
        return true;
      },
      1 + random() % 5000));
  EXPECT_TRUE(pieced == expected);
  EXPECT_FALSE(empty_piece);
  EXPECT_EQ(changes, expected_changes);

  // Added in chunks of any size, the same again: by blocks the chunks are
  // cut anywhere, and occurrences span them.
  std::string streamed;
  changes = 0;
  TextRewriter rewriter(
      table, case_map, changes,
      [&](std::string_view piece) {
        streamed.append(piece);
        return true;
      },
      content.size(), 1 + random() % 5000);
  const size_t chunk_size =
      small_chunks ? 1 + random() % 16 : 1 + random() % 2000;
  for (const std::string_view chunk :
       CutIntoChunks(content, chunk_size, rewriter.WholeLines())) {
    EXPECT_TRUE(rewriter.Add(chunk));
  }
  EXPECT_TRUE(rewriter.Finish());
  EXPECT_TRUE(streamed == expected);
  EXPECT_EQ(changes, expected_changes);
}

// Whole blocks of lines go through the table at once; this checks them
// against the lines one at a time, across block boundaries and line ends
// of every kind.
TEST(RewriteText, AgreesWithTheLiteralStepsLineByLine) {
  std::mt19937 random(7);
  const CaseMap case_map(test_support::AsciiUpper, {});
  const std::string alphabet = "aAbB ,x";
  const std::vector<std::string> ends = {"\r\n", "\n", "\r", "\r\r\n", "\n\r"};
  for (int round = 0; round < 60; ++round) {
    ReplaceTable table;
    table.Rules.ignore_case = random() % 2;
    table.Rules.words_only = random() % 2;
    const std::string dividers = std::string(kBuiltInDividers) + " \n\r";
    table.Rules.divider = MakeDividerSet(dividers, {});
    // A lead byte the texts never hold sends the rewrite line by line.
    common::LeadBytes lead{};
    lead[0x81] = random() % 2;
    table.Rules.UseLeadBytes(lead);
    const int pairs = random() % 4;
    for (int j = 0; j < pairs; ++j) {
      std::string search(1 + random() % 3, ' ');
      for (char& c : search) c = alphabet[random() % alphabet.size()];
      if (table.Rules.ignore_case) search = case_map.Upper(search);
      std::string replacement(random() % 4, ' ');
      for (char& c : replacement) c = alphabet[random() % alphabet.size()];
      table.SearchList.push_back(search);
      table.ReplaceList.push_back(replacement);
    }
    // Mostly small files; some cross several blocks.
    const size_t size = round % 10 == 0 ? 700000 : random() % 300;
    const bool crlf_only = random() % 2;
    std::string content;
    while (content.size() < size) {
      std::string line(random() % 40, ' ');
      for (char& c : line) c = alphabet[random() % alphabet.size()];
      content += line;
      content += crlf_only ? ends[0] : ends[random() % ends.size()];
    }
    if (random() % 2) content += "a";

    std::int64_t expected_changes = 0;
    const test_support::EngineModel model(table.Rules.ignore_case,
                                          table.Rules.words_only, dividers,
                                          lead, test_support::AsciiUpper);
    const std::string expected = *model.RewriteText(
        content, table.SearchList, table.ReplaceList, expected_changes);
    SCOPED_TRACE(round);
    ExpectEveryWayGives(content, table, case_map, expected, expected_changes,
                        round % 2, random);
  }
}

TEST(RewriteText, Utf8AgreesWithTheCharacterByCharacterSteps) {
  std::mt19937 random(11);
  const CaseMap case_map(test_support::AsciiUpper, {});
  // Letters whose folds are longer, shorter or as long, a divider beyond
  // ASCII, opaque bytes, the pieces of a character and a line end.
  const std::vector<std::string> alphabet = {
      "a", "A", "k", "K", "\u212A", "s", "\u017F", "é", "É", "\u023A", "\u2C65",
      " ", ",", "«", "\xC3", "\xA9", "\xED\xA0\x80", "σ", "Σ", "ς",
      // cases whose lead bytes differ, or their last bytes by 0x01
      "р", "Р", "ā", "Ā",
      // in a search string or a replacement, a line end inside a line
      "\n"};
  const auto word = [&](size_t max_letters) {
    std::string text;
    for (size_t n = random() % (max_letters + 1); n > 0; --n)
      text += alphabet[random() % alphabet.size()];
    return text;
  };
  const std::vector<std::string> ends = {"\r\n", "\n", "\r"};
  for (int round = 0; round < 80; ++round) {
    ReplaceTable table;
    table.Rules.ignore_case = random() % 4 != 0;
    table.Rules.words_only = random() % 2;
    // Where line ends are no dividers, lines go through the pairs alone.
    const std::string dividers =
        std::string(random() % 2 ? "," : ",«") + (random() % 3 ? " \n\r" : " ");
    table.Rules.UseUtf8(dividers);
    for (int j = random() % 4; j > 0; --j) {
      std::string search = word(3);
      if (search.empty()) search = "a";
      table.SearchList.push_back(search);
      table.ReplaceList.push_back(word(3));
    }
    const size_t size = round % 10 == 0 ? 100000 : random() % 300;
    std::string content;
    while (content.size() < size)
      content += word(20) + ends[random() % ends.size()];
    if (random() % 2) content += "K";

    std::int64_t expected_changes = 0;
    const test_support::EngineModel model(table.Rules.ignore_case,
                                          table.Rules.words_only, dividers,
                                          test_support::EngineModel::Utf8{});
    const std::string expected = *model.RewriteText(
        content, table.SearchList, table.ReplaceList, expected_changes);
    SCOPED_TRACE(round);
    ExpectEveryWayGives(content, table, case_map, expected, expected_changes,
                        round % 2, random);
  }
}

// A large file's output is never held whole, neither for short lines,
// whose output outgrows the input, nor for one long line: it arrives in
// pieces of about the piece size.
TEST(RewriteText, LargeOutputArrivesInBoundedPieces) {
  const CaseMap case_map(NoUpper, {});
  std::string short_lines, long_line;
  while (short_lines.size() < (size_t{4} << 20)) short_lines += "cat\n";
  while (long_line.size() < (size_t{4} << 20)) long_line += "cat";
  long_line += "\r\n";
  ReplaceTable ansi;
  ansi.Rules.divider = MakeDividerSet(kBuiltInDividers, {});
  ansi.SearchList = {"cat"};
  ansi.ReplaceList = {"tiger"};
  // UTF-8 text with case ignored, searched by characters.
  ReplaceTable utf8 = ansi;
  utf8.Rules.ignore_case = true;
  utf8.Rules.UseUtf8(kBuiltInDividers);
  utf8.SearchList = {"CAT"};
  const struct {
    const char* name;
    const std::string& content;
    size_t output_size;
  } cases[] = {
      {"short lines", short_lines, short_lines.size() / 4 * 7},
      {"one long line", long_line, (long_line.size() - 2) / 3 * 5 + 2},
  };
  for (const auto& c : cases)
    for (const ReplaceTable* table : {&ansi, &utf8}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(table == &ansi ? "ANSI" : "UTF-8");
      // Chunks may end anywhere: a long line is never read whole.
      EXPECT_FALSE(TakesWholeLines(*table, case_map));
      size_t pieces = 0, largest = 0, total = 0;
      std::int64_t changes = 0;
      EXPECT_TRUE(RewriteText(c.content, *table, case_map, changes,
                              [&](std::string_view piece) {
                                ++pieces;
                                largest = std::max(largest, piece.size());
                                total += piece.size();
                                return true;
                              }));
      EXPECT_EQ(total, c.output_size);
      EXPECT_GT(pieces, 20u);
      EXPECT_LE(largest, kOutputPieceSize + (size_t{64} << 10));
    }
}

// A sink that refuses (a full disk) stops the rewrite at once, by blocks
// and line by line (a double-byte code page) alike.
TEST(RewriteText, RefusedPieceStopsTheRewrite) {
  common::LeadBytes lead{};
  lead[0x81] = true;
  const CaseMap single_byte(NoUpper, {});
  const CaseMap double_byte(NoUpper, lead);
  std::string content;
  for (int i = 0; i < 1000; ++i) content += "cat sat on the mat\n";
  ReplaceTable table;
  table.Rules.ignore_case = false;
  table.Rules.divider = MakeDividerSet(kBuiltInDividers, {});
  table.SearchList = {"cat"};
  table.ReplaceList = {"dog"};
  const common::LeadBytes no_lead{};
  for (const CaseMap* case_map : {&single_byte, &double_byte}) {
    table.Rules.UseLeadBytes(case_map == &double_byte ? lead : no_lead);
    int pieces = 0;
    std::int64_t changes = 0;
    EXPECT_FALSE(RewriteText(
        content, table, *case_map, changes,
        [&](std::string_view) { return ++pieces < 2; }, 100));
    EXPECT_EQ(pieces, 2);
  }
}

TEST(RewriteText, UnspellableReplacementStopsTheRewriteOnlyOnceUsed) {
  common::LeadBytes lead{};
  lead[0x81] = true;
  const CaseMap single_byte(NoUpper, {});
  const CaseMap double_byte(NoUpper, lead);
  const common::LeadBytes no_lead{};
  ReplaceTable table;
  table.SearchList = {"q", "cat", "dog"};
  table.ReplaceList = {"b", "", "x"};
  table.UnspellableList = {{1, 7}};
  for (const CaseMap* case_map : {&single_byte, &double_byte}) {
    SCOPED_TRACE(case_map == &double_byte ? "line by line" : "by blocks");
    table.Rules.UseLeadBytes(case_map == &double_byte ? lead : no_lead);
    for (const char* text : {"q dog\n", "q dog\nthe cat\n"}) {
      const bool used = std::string_view(text).find("cat") != std::string::npos;
      std::int64_t changes = 0;
      std::string out;
      TextRewriter rewriter(
          table, *case_map, changes,
          [&out](std::string_view piece) {
            out.append(piece);
            return true;
          },
          0);
      EXPECT_EQ(rewriter.Add(text) && rewriter.Finish(), !used);
      EXPECT_EQ(rewriter.UnspellableKey(),
                used ? std::optional<std::uint32_t>(7) : std::nullopt);
      if (!used) {
        EXPECT_EQ(out, "b x\r\n");
      }
    }
  }
}

// A table whose every pair doubles the text: each pass hands on what it
// makes in bounded pieces, so the rewrite holds little of it at any time.
// What it holds is what came in and what the replacements added, less
// what it handed on.
TEST(RewriteText, TableThatMultipliesTheTextHoldsLittleOfIt) {
  const CaseMap case_map(NoUpper, {});
  std::string content;
  while (content.size() < 4096) content += "abcdefg ";
  ReplaceTable table;
  table.Rules.divider = MakeDividerSet(kBuiltInDividers, {});
  std::string search = "abcdefg ";
  for (int j = 0; j < 16; ++j) {
    table.SearchList.push_back(search);
    table.ReplaceList.push_back(search + search);
  }
  const std::int64_t added_per_change = 8;
  const std::int64_t kWords = std::int64_t{4096} << 16;  // bytes before CR LF
  std::int64_t changes = 0, handed = 0, most_held = 0;
  size_t largest = 0;
  bool same_words = true;
  EXPECT_TRUE(RewriteText(
      content, table, case_map, changes, [&](std::string_view piece) {
        const std::int64_t held = static_cast<std::int64_t>(content.size()) +
                                  changes * added_per_change - handed;
        most_held = std::max(most_held, held);
        largest = std::max(largest, piece.size());
        // The word over and over, then CR LF.
        for (size_t i = 0; i < piece.size(); ++i) {
          const std::int64_t at = handed + static_cast<std::int64_t>(i);
          same_words &=
              piece[i] == (at < kWords ? search[at % 8] : "\r\n"[at - kWords]);
        }
        handed += static_cast<std::int64_t>(piece.size());
        return true;
      }));
  EXPECT_TRUE(same_words);
  // 4 KB -> 256 MiB, the last line without a line end given CR LF.
  EXPECT_EQ(handed, kWords + 2);
  EXPECT_EQ(changes, std::int64_t{512} * ((std::int64_t{1} << 16) - 1));
  EXPECT_LE(largest, kOutputPieceSize + (size_t{64} << 10));
  EXPECT_LT(most_held, std::int64_t{4} << 20);
}

// However many pairs the table has, a block that goes through them all
// costs no stack per pass.
TEST(RewriteText, LongTableOverMoreThanABlock) {
  const CaseMap case_map(NoUpper, {});
  ReplaceTable table;
  table.Rules.divider = MakeDividerSet(kBuiltInDividers, {});
  for (int n = 1; n <= 100000; ++n) {
    table.SearchList.push_back("w" + std::to_string(n) + "x");
    table.ReplaceList.push_back("R" + std::to_string(n));
  }
  std::string content, expected;
  while (content.size() < 20000) {
    content += "w1x w77777x w100000x w100001x\r\n";
    expected += "R1 R77777 R100000 w100001x\r\n";
  }
  std::int64_t changes = 0;
  EXPECT_TRUE(RewriteText(content, table, case_map, changes) == expected);
  EXPECT_EQ(changes, static_cast<std::int64_t>(expected.size() / 28 * 3));
}

}  // namespace
}  // namespace textswap
