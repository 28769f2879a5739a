/*
 * Tests that an output which already holds what the rewrite would produce is recognised and left
 * alone. The first test hands pairs of files to CompareRewrite and, where both hold the same
 * bytes, the file alone to CompareRewriteWithItself. The fixture's tests run the program against a
 * temporary directory with scripted answers and compare file stamps taken before and after. A file
 * kept as it is must still count as processed, so the console text is checked too.
 */
#include "replace/run/same_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "replace/run/driver.h"
#include "test_support/ascii_upper.h"
#include "test_support/scripted_console.h"
#include "test_support/temp_dir.h"

namespace textswap {
namespace {

using test_support::ReadFileBytes;
using test_support::WriteFileBytes;
using Args = std::vector<std::string>;

TEST(CompareRewrite, OnlyAByteForByteRewriteIsTheSame) {
  const CaseMap case_map(test_support::AsciiUpper, {});
  TextTables tables;
  tables.Ansi.SearchList = tables.Utf8.SearchList = {"cat"};
  tables.Ansi.ReplaceList = tables.Utf8.ReplaceList = {"dog"};
  tables.Utf8.Rules.UseUtf8(" \n\r");
  struct Case {
    const char* name;
    std::string input, existing;
    Comparison comparison;
  };
  // With its CR LF this makes 300002 bytes, above the 262144 (256 KiB) at which the own-output
  // check below expects nullopt.
  const std::string long_line(300000, 'x');
  // Equal bytes on both sides do not mean kSame: the rewrite ends lines with CR LF, so a file with
  // a bare LF differs from its own output. The long line that differs keeps its length and changes
  // only in its last character, so neither the size nor the first bytes tell. The UTF-16 rows
  // state their length because the literals hold NUL bytes: 12 is the 2-byte mark and five 2-byte
  // units.
  const Case cases[] = {
      {"no change, CR LF", "a\r\nb\r\n", "a\r\nb\r\n", Comparison::kSame},
      {"a change made before", "cat\r\n", "dog\r\n", Comparison::kSame},
      {"empty", "", "", Comparison::kSame},
      {"a long line", long_line + "\r\n", long_line + "\r\n",
       Comparison::kSame},
      {"LF becomes CR LF", "a\nb\r\n", "a\nb\r\n", Comparison::kDiffers},
      {"no line end at the end", "a", "a", Comparison::kDiffers},
      {"a change to make", "cat\r\n", "cat\r\n", Comparison::kDiffers},
      {"the output is longer", "a\r\n", "a\r\nb", Comparison::kDiffers},
      {"the output is shorter", "a\r\nb\r\n", "a\r\n", Comparison::kDiffers},
      {"a difference in a long line", long_line + "\r\n",
       long_line.substr(1) + "y\r\n", Comparison::kDiffers},
      {"utf-16 rewritten to what is there",
       std::string("\xFF\xFE"
                   "c\0a\0t\0\r\0\n\0",
                   12),
       std::string("\xFF\xFE"
                   "d\0o\0g\0\r\0\n\0",
                   12),
       Comparison::kSame},
      {"utf-16 that no pair changes",
       std::string("\xFF\xFE"
                   "a\0\r\0\n\0",
                   8),
       std::string("\xFF\xFE"
                   "a\0\r\0\n\0",
                   8),
       Comparison::kSame},
      {"a NUL byte before any difference", std::string("a\r\n\0", 4),
       std::string("a\r\n\0", 4), Comparison::kNotLoaded},
  };
  test_support::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileBytes(dir.Join("in"), c.input));
    ASSERT_TRUE(WriteFileBytes(dir.Join("out"), c.existing));
    const auto input = platform::OpenInput(dir.Join("in"));
    const auto existing = platform::OpenInput(dir.Join("out"));
    ASSERT_TRUE(input && existing);
    std::string buffer;
    std::int64_t changes = 0;
    platform::Error error;
    EXPECT_EQ(CompareRewrite(*input, *existing, tables, case_map, buffer,
                             changes, error),
              c.comparison);
    // kNotLoaded alone does not say why, so the kind is checked too; the NUL byte leads to it
    // although both files are equal.
    if (c.comparison == Comparison::kNotLoaded) {
      EXPECT_EQ(error.kind, platform::Error::kNotText);
    }
    // A file that is its own output, held whole unless it is large.
    if (c.input != c.existing) continue;
    const auto itself = platform::OpenInput(dir.Join("in"));
    ASSERT_TRUE(itself);
    std::string content;
    std::int64_t own_changes = 0;
    platform::Error own_error;
    const std::optional<Comparison> own = CompareRewriteWithItself(
        *itself, tables, case_map, buffer, content, own_changes, own_error);
    // Past the limit there is no verdict at all, so the counts and errors are not compared either.
    if (c.input.size() > (std::size_t{256} << 10)) {
      EXPECT_EQ(own, std::nullopt);
      continue;
    }
    EXPECT_EQ(own, c.comparison);
    EXPECT_EQ(own_changes, changes);
    EXPECT_EQ(own_error.kind, error.kind);
  }
}

// An output that would come out as it is keeps its identity and times, and
// is reported and counted as written; one that changes is saved anew.
class LeftAsItIsTest : public ::testing::Test {
 protected:
  LeftAsItIsTest() : case_map_(test_support::AsciiUpper, {}) {}

  std::string Sep() const {
    return platform::NativePathStyle().windows ? "\\" : "/";
  }
  std::string Path(const std::string& rel) const { return dir_.Join(rel); }

  // Each call is a complete run of the program. `args` is a copy, so the program path put in front
  // leaves the caller's list fit for another run, and `output` is replaced, not appended to.
  int Run(Args args, std::vector<std::string> answers, int workers,
          std::string& output) {
    args.insert(args.begin(), dir_.Join("textswapc"));
    test_support::ScriptedConsole console(std::move(answers));
    Context context{console, case_map_, {}, platform::NativePathStyle()};
    context.workers = workers;
    const int code = RunTextSwap(args, context);
    output = console.output();
    return code;
  }

  test_support::TempDir dir_;
  CaseMap case_map_;
};

TEST_F(LeftAsItIsTest, InPlaceWithAndWithoutTreesAndWorkers) {
  const std::string sep = Sep();
  for (const bool tree : {false, true}) {
    for (const int workers : {0, 3}) {
      SCOPED_TRACE(std::string(tree ? "-r, " : "") + std::to_string(workers) +
                   " workers");
      // The four combinations share one temporary directory, so what the previous one rewrote must
      // go first, or the stamps and counts would start from its results.
      std::filesystem::remove_all(Path("in"));
      std::filesystem::create_directories(Path("in") + sep + "sub");
      const std::string where = tree ? "in" + sep + "sub" + sep : "in" + sep;
      WriteFileBytes(Path("t.ini"), "[REPLACE]\nIn1=cat\nOut1=dog\n");
      // a.txt has no match, b.txt already reads dog and e.txt is empty, so the rewrite gives each
      // back unchanged; c.txt has a match and d.txt lacks the CR, so those two must change.
      const std::vector<std::string> same = {"a.txt", "b.txt", "e.txt"};
      const std::vector<std::string> rewritten = {"c.txt", "d.txt"};
      WriteFileBytes(Path(where + "a.txt"), "no match\r\n");
      WriteFileBytes(Path(where + "b.txt"), "a dog\r\n");
      WriteFileBytes(Path(where + "c.txt"), "a cat\r\n");
      WriteFileBytes(Path(where + "d.txt"), "LF only\n");
      WriteFileBytes(Path(where + "e.txt"), "");
      std::vector<std::optional<platform::FileStamp>> before;
      for (const std::string& name : same)
        before.push_back(platform::StampFile(Path(where + name)));

      // The output directory is the input directory, which makes each file its own output.
      Args args = {"-y", "-s", Path("in") + sep + "*.txt", Path("in"),
                   Path("t.ini")};
      if (tree) args.insert(args.begin(), "-r");
      std::string output;
      EXPECT_EQ(Run(args, {}, workers, output), 0);
      for (std::size_t i = 0; i < same.size(); ++i) {
        SCOPED_TRACE(same[i]);
        EXPECT_EQ(platform::StampFile(Path(where + same[i])), before[i]);
      }
      EXPECT_EQ(ReadFileBytes(Path(where + "c.txt")), "a dog\r\n");
      EXPECT_EQ(ReadFileBytes(Path(where + "d.txt")), "LF only\r\n");

      // Counted and reported as written.
      args.erase(std::find(args.begin(), args.end(), "-s"));
      // The first run turned this into a dog, so the match is put back to give the second run its
      // one change. d.txt ends in CR LF by now, which leaves c.txt the only one of the five to be
      // rewritten.
      WriteFileBytes(Path(where + "c.txt"), "a cat\r\n");
      EXPECT_EQ(Run(args, {}, workers, output), 0);
      EXPECT_NE(output.find("    5 file(s) processed.\n    1 change(s) made."),
                std::string::npos)
          << output;
    }
  }
}

TEST_F(LeftAsItIsTest, TheQuestionIsAskedAndItsAnswerHolds) {
  const std::string sep = Sep();
  std::filesystem::create_directories(Path("in"));
  std::filesystem::create_directories(Path("out"));
  WriteFileBytes(Path("t.ini"), "[REPLACE]\nIn1=cat\nOut1=dog\n");
  WriteFileBytes(Path("in") + sep + "a.txt", "a cat\n");
  // This is what the input's line comes out as, so the output is already right although the two
  // files differ.
  WriteFileBytes(Path("out") + sep + "a.txt", "a dog\r\n");
  const std::optional<platform::FileStamp> before =
      platform::StampFile(Path("out") + sep + "a.txt");
  // There is no -y here, so the program has to ask about the existing output.
  const Args args = {Path("in") + sep + "*.txt", Path("out"), Path("t.ini")};
  std::string output;
  EXPECT_EQ(Run(args, {"y", ""}, 0, output), 0);
  EXPECT_NE(output.find("Rewrite it"), std::string::npos);
  EXPECT_NE(output.find("    1 file(s) processed.\n    1 change(s) made."),
            std::string::npos)
      << output;
  EXPECT_EQ(platform::StampFile(Path("out") + sep + "a.txt"), before);
  // A refusal must count nothing, even though accepting left the file untouched as well; the exit
  // code is still 0.
  EXPECT_EQ(Run(args, {"n", ""}, 0, output), 0);
  EXPECT_NE(output.find("    0 file(s) processed."), std::string::npos);
}

}  // namespace
}  // namespace textswap
