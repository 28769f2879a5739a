/*
 * Checks the text UnifiedDiff produces, mostly by comparing whole diffs for small inputs. Pairs of
 * plain lines go through UnifiedDiffOfLines; cases that need AddUnheld, AddStreamed or an unended
 * last line are written as steps that DiffBy runs on one diff and then finishes. A seeded random
 * test covers combinations of context and hunk limit instead, by applying each diff to the old
 * lines with Apply and expecting the new lines back.
 */
#include "replace/run/unified_diff.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

namespace textswap {
namespace {

// "|" ends a line rather than parting two, so "" gives no lines, "|" gives one empty line and
// "a|b|" gives two. Text after the last "|" would still count as a line.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '|') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// old_text and new_text should hold equally many lines, as UnifiedDiffOfLines drops what lies past
// the shorter one.
struct Case {
  const char* name;
  const char* old_text;  // lines ended by "|"
  const char* new_text;
  const char* diff;
  std::size_t context = 3;
};

TEST(UnifiedDiff, Cases) {
  const Case cases[] = {
      {"no lines", "", "", ""},
      {"nothing changed", "a|b|", "a|b|", ""},
      {"one line", "Mr|", "Mr.|", "--- in\n+++ out\n@@ -1 +1 @@\n-Mr\n+Mr.\n"},
      {"an empty line becomes one with text", "|", "x|",
       "--- in\n+++ out\n@@ -1 +1 @@\n-\n+x\n"},
      {"context on both sides, cut at three", "1|2|3|4|x|5|6|7|8|",
       "1|2|3|4|y|5|6|7|8|",
       "--- in\n+++ out\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-x\n+y\n 5\n 6\n 7\n"},
      {"a run shows its old lines, then its new", "a|b|c|", "A|B|c|",
       "--- in\n+++ out\n@@ -1,3 +1,3 @@\n-a\n-b\n+A\n+B\n c\n"},
      {"lines that happen to be equal stay paired", "a|aa|", "aa|aaaa|",
       "--- in\n+++ out\n@@ -1,2 +1,2 @@\n-a\n-aa\n+aa\n+aaaa\n"},
      {"a gap of six lines joins two changes", "x|1|2|3|4|5|6|x|",
       "y|1|2|3|4|5|6|y|",
       "--- in\n+++ out\n@@ -1,8 +1,8 @@\n-x\n+y\n 1\n 2\n 3\n 4\n 5\n 6\n"
       "-x\n+y\n"},
      {"a gap of seven lines parts them", "x|1|2|3|4|5|6|7|x|",
       "y|1|2|3|4|5|6|7|y|",
       "--- in\n+++ out\n@@ -1,4 +1,4 @@\n-x\n+y\n 1\n 2\n 3\n"
       "@@ -6,4 +6,4 @@\n 5\n 6\n 7\n-x\n+y\n"},
      {"no context", "a|b|c|", "a|B|c|",
       "--- in\n+++ out\n@@ -2 +2 @@\n-b\n+B\n", 0},
      {"no context, neighbours share no hunk", "a|b|", "A|B|",
       "--- in\n+++ out\n@@ -1,2 +1,2 @@\n-a\n-b\n+A\n+B\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiffStyle style;
    style.context = c.context;
    EXPECT_EQ(UnifiedDiffOfLines("in", "out", Lines(c.old_text),
                                 Lines(c.new_text), style),
              c.diff);
  }
}

// The context line " a" is expected without escape sequences, as Mark has a colour for "-" and "+"
// only.
TEST(UnifiedDiff, ColourMarksEveryKindOfLine) {
  DiffStyle style;
  style.colour = true;
  EXPECT_EQ(UnifiedDiffOfLines("in", "out", {"a", "b"}, {"a", "B"}, style),
            "\x1b[1m--- in\x1b[m\n\x1b[1m+++ out\x1b[m\n"
            "\x1b[36m@@ -1,2 +1,2 @@\x1b[m\n a\n"
            "\x1b[31m-b\x1b[m\n\x1b[32m+B\x1b[m\n");
}

TEST(UnifiedDiff, ChangedSaysWhetherAPairDiffered) {
  std::string out;
  UnifiedDiff same("in", "out", [&out](std::string_view p) { out += p; });
  same.Add("a", "a");
  same.Finish();
  // Changed turns true when the first hunk starts, so a diff that saw only equal pairs stays false
  // even after Finish.
  EXPECT_FALSE(same.Changed());
  UnifiedDiff other("in", "out", [&out](std::string_view p) { out += p; });
  other.Add("a", "b");
  other.Finish();
  EXPECT_TRUE(other.Changed());
}

// The labels are names, which a console shows apart from the text's lines.
TEST(UnifiedDiff, LabelsComeAsAPieceOfTheirOwn) {
  for (const bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "coloured" : "plain");
    std::vector<std::string> pieces;
    DiffStyle style;
    style.colour = colour;
    UnifiedDiff diff(
        "in", "out", [&pieces](std::string_view p) { pieces.emplace_back(p); },
        style);
    diff.Add("a", "a");
    diff.Add("b", "c");
    // The streamed line joins the hunk that "b" to "c" opened, so the pieces after the labels come
    // from both ways of sending: the held text and the writers' own.
    diff.AddStreamed([](const UnifiedDiff::Sink& sink) { sink("L"); },
                     [](const UnifiedDiff::Sink& sink) { sink("M"); });
    diff.Finish();
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces[0], colour ? "\x1b[1m--- in\x1b[m\n\x1b[1m+++ out\x1b[m\n"
                                : "--- in\n+++ out\n");
    // No line of the text contains "out", so finding it in a later piece would mean that a label
    // was sent again or along with other text.
    for (std::size_t i = 1; i < pieces.size(); ++i)
      EXPECT_EQ(pieces[i].find("out"), std::string::npos) << pieces[i];
  }
}

// Applies the hunks of `diff` to `old_lines` as the header's contract says.
std::vector<std::string> Apply(const std::string& diff,
                               const std::vector<std::string>& old_lines) {
  // Rebuilds the new lines from the old ones. For a, b, c and a hunk "@@ -2 +2 @@" with "-b" and
  // "+B", "a" is copied when the header is read, "-b" moves next_old to 3, "+B" is appended, and
  // "c" is copied after the last hunk.
  std::vector<std::string> result;
  std::istringstream in(diff);
  std::string line;
  std::size_t next_old = 1;  // the next old line not yet taken
  std::getline(in, line);
  EXPECT_EQ(line.rfind("--- ", 0), 0u);
  std::getline(in, line);
  EXPECT_EQ(line.rfind("+++ ", 0), 0u);
  while (std::getline(in, line)) {
    // Inside a hunk a line begins with " ", "-" or "+", so this prefix cannot be a line of the
    // text.
    if (line.rfind("@@ -", 0) == 0) {
      // stoul stops at the first character that is not a digit, so "2,7 +2,7 @@" gives 2. The
      // count is not used.
      const std::size_t first = std::stoul(line.substr(4));
      EXPECT_GE(first, next_old) << "hunks overlap or go back";
      for (; next_old < first; ++next_old)
        result.push_back(old_lines.at(next_old - 1));
      continue;
    }
    const std::string text = line.substr(1);
    if (line[0] == ' ' || line[0] == '-') {
      // Checks that the diff quotes the old text faithfully; at() throws if a hunk runs past the
      // last old line.
      EXPECT_EQ(old_lines.at(next_old - 1), text);
      ++next_old;
    }
    if (line[0] == ' ' || line[0] == '+') result.push_back(text);
  }
  for (; next_old <= old_lines.size(); ++next_old)
    result.push_back(old_lines[next_old - 1]);
  return result;
}

TEST(UnifiedDiff, ApplyingTheHunksGivesTheNewLines) {
  // The fixed seed gives the same generator sequence on every run, so the round named by the trace
  // can be reproduced.
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const std::size_t n = random() % 40;
    std::vector<std::string> old_lines, new_lines;
    for (std::size_t i = 0; i < n; ++i) {
      // With only three letters, neighbouring lines are often equal, which would expose a diff
      // that pairs lines by content instead of by position.
      old_lines.push_back(std::string(1, 'a' + random() % 3));
      new_lines.push_back(random() % 4 == 0 ? old_lines.back() + "!"
                                            : old_lines.back());
    }
    DiffStyle style;
    style.context = random() % 4;
    style.hunk_limit = 1 + random() % 64;  // small: hunks get cut too
    const std::string diff =
        UnifiedDiffOfLines("in", "out", old_lines, new_lines, style);
    // Without a change there are not even label lines, which Apply expects to read first.
    if (old_lines == new_lines) {
      EXPECT_EQ(diff, "");
      continue;
    }
    EXPECT_EQ(Apply(diff, old_lines), new_lines) << diff;
  }
}

TEST(UnifiedDiff, AHunkPastItsLimitIsCutWithoutContextBetween) {
  DiffStyle style;
  style.hunk_limit = 8;  // "-a\n+A\n" is 6 bytes: two pairs pass it
  EXPECT_EQ(
      UnifiedDiffOfLines("in", "out", {"a", "b", "c"}, {"A", "B", "C"}, style),
      "--- in\n+++ out\n@@ -1,2 +1,2 @@\n-a\n-b\n+A\n+B\n"
      "@@ -3 +3 @@\n-c\n+C\n");
}

using Step = std::function<void(UnifiedDiff&)>;

// The diff that `steps` make under `hunk_limit`, finished with
// `old_unended`.
std::string DiffBy(std::size_t hunk_limit, const std::vector<Step>& steps,
                   bool old_unended = false) {
  // The context stays at its default of 3, which the expected ranges of the callers rely on.
  DiffStyle style;
  style.hunk_limit = hunk_limit;
  std::string out;
  UnifiedDiff diff(
      "in", "out", [&out](std::string_view piece) { out.append(piece); },
      style);
  for (const Step& step : steps) step(diff);
  diff.Finish(old_unended);
  return out;
}

TEST(UnifiedDiff, AHunkCutShortKeepsNoMoreContextBeforeThanAfter) {
  const auto same = [](const char* line) {
    return Step([line](UnifiedDiff& d) { d.Add(line, line); });
  };
  const auto change = [](const char* from, const char* to) {
    return Step([from, to](UnifiedDiff& d) { d.Add(from, to); });
  };
  const auto writer = [](const char* text) {
    return [text](const UnifiedDiff::Sink& sink) { sink(text); };
  };
  // Steps stand in for pairs of texts here because two of the cases call AddUnheld and
  // AddStreamed, which UnifiedDiffOfLines never does.
  struct Case {
    const char* name;
    std::size_t hunk_limit;
    std::vector<Step> steps;
    std::string diff;
  };
  const Case cases[] = {
      {"cut at its limit",
       8,
       {same("1"), same("2"), same("3"), same("4"), change("a", "A"),
        change("b", "B"), change("c", "C")},
       "--- in\n+++ out\n@@ -5 +5 @@\n-a\n+A\n"
       "@@ -6,2 +6,2 @@\n-b\n-c\n+B\n+C\n"},
      {"cut by a line too long to hold, unchanged",
       1 << 20,
       {same("1"), same("2"), same("3"), change("x", "y"), same("4"),
        [](UnifiedDiff& d) { d.AddUnheld(); }, same("5"), change("z", "w")},
       "--- in\n+++ out\n@@ -3,3 +3,3 @@\n 3\n-x\n+y\n 4\n"
       "@@ -7,2 +7,2 @@\n 5\n-z\n+w\n"},
      {"closed by a changed line too long to hold",
       1 << 20,
       {same("1"), change("x", "y"), same("2"),
        [&](UnifiedDiff& d) { d.AddStreamed(writer("L"), writer("M")); },
        same("3")},
       "--- in\n+++ out\n@@ -2,3 +2,3 @@\n-x\n+y\n 2\n-L\n+M\n"},
      {"at the end of the file, the context before stays",
       1 << 20,
       {same("1"), same("2"), same("3"), change("x", "y")},
       "--- in\n+++ out\n@@ -1,4 +1,4 @@\n 1\n 2\n 3\n-x\n+y\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DiffBy(c.hunk_limit, c.steps), c.diff);
  }
}

TEST(UnifiedDiff, AnOldLastLineWithoutALineEndIsMarkedWhereverAHunkShowsIt) {
  const auto writer = [](const char* text) {
    return [text](const UnifiedDiff::Sink& sink) { sink(text); };
  };
  const std::string mark = "\\ No newline at end of file\n";
  struct Case {
    const char* name;
    std::size_t hunk_limit;
    std::vector<std::pair<const char*, const char*>> pairs;
    bool streamed_last;  // the last pair as a line too long to hold
    std::string diff;
  };
  const Case cases[] = {
      {"the last of a run of changes",
       1 << 20,
       {{"a", "A"}, {"b", "B"}},
       false,
       "@@ -1,2 +1,2 @@\n-a\n-b\n" + mark + "+A\n+B\n"},
      {"in the context after the last change",
       1 << 20,
       {{"a", "A"}, {"b", "b"}},
       false,
       "@@ -1,2 +1,2 @@\n-a\n+A\n-b\n" + mark + "+b\n"},
      {"in a hunk closed by its limit",
       8,
       {{"a", "A"}, {"b", "B"}, {"c", "C"}},
       false,
       "@@ -1,2 +1,2 @@\n-a\n-b\n+A\n+B\n@@ -3 +3 @@\n-c\n" + mark + "+C\n"},
      {"too long to hold",
       1 << 20,
       {{"a", "A"}, {"L", "M"}},
       true,
       "@@ -1,2 +1,2 @@\n-a\n-L\n" + mark + "+A\n+M\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Step> steps;
    for (std::size_t i = 0; i < c.pairs.size(); ++i) {
      const auto from = c.pairs[i].first;
      const auto to = c.pairs[i].second;
      if (c.streamed_last && i + 1 == c.pairs.size())
        steps.push_back([&writer, from, to](UnifiedDiff& d) {
          d.AddStreamed(writer(from), writer(to), true);
        });
      else
        steps.push_back([from, to](UnifiedDiff& d) { d.Add(from, to); });
    }
    // The missing line end is passed on once: to AddStreamed for a streamed last line, otherwise
    // to Finish. After a streamed line no hunk is open, so Finish has nothing left to mark.
    EXPECT_EQ(DiffBy(c.hunk_limit, steps, !c.streamed_last),
              "--- in\n+++ out\n" + c.diff);
  }
}

}  // namespace
}  // namespace textswap
