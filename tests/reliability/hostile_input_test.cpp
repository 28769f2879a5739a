// Hostile file names, options files and search strings.
#include <random>

#include "tests/reliability/fixture.h"

namespace reliability {
namespace {

constexpr char kOptions[] = "[REPLACE]\nIn1=cat\nOut1=dog\n";

// The % names catch text used as a printf format, the blanks and the line feed catch splitting,
// and -y catches a name taken for an option. A name added here must hold no slash, * or ;, because
// it becomes a file in in/ and later a pattern of its own.
std::vector<std::string> HostileNames() {
  return {"%",
          "%s%n",
          "%d%x%p%%",
          "quote\"d",
          "single'q",
          "with blank",
          " lead blank",
          "trail blank ",
          "back\\slash",
          "\x80\x9f\xa0\xe9\xff",
          "new\nline",
          "-y",
          std::string(255, 'n')};  // the longest name most file systems take
}

using HostileInputTest = ReliabilityTest;

TEST_F(HostileInputTest, NamesArePrintedVerbatimAndProcessed) {
  MakeDir("in");
  MakeDir("out");
  const std::vector<std::string> names = HostileNames();
  for (const std::string& name : names) Write("in/" + name, "cat\n");
  const std::string opts = Options(kOptions);

  // Run without -y: out is still empty, so no overwrite question comes up.
  const Outcome first = Run({"in/*", "out", opts});
  EXPECT_CLEAN_EXIT(first, 0);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Read("out/" + name), "dog\r\n");
    EXPECT_NE(first.out.find(Report("out/" + name, 1)), std::string::npos);
  }
  EXPECT_NE(first.out.find(Summary(names.size(), names.size())),
            std::string::npos);

  // Each name alone as the pattern, meeting its own output: the question
  // names it verbatim; the answer N leaves it.
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // The outputs of the first run are still there, so each name now brings up the question, and
    // the whole output is compared, not searched.
    const Outcome o = Run({"in/" + name, "out", opts}, "n\n");
    EXPECT_CLEAN_EXIT(o, 0);
    EXPECT_EQ(o.out, OverwriteQuestion("out/" + name) + Summary(0, 0) +
                         test_support::kPressEnter);
  }

  // In place, where the long name leaves no room for a longer temporary
  // name next to it.
  const Outcome in_place = Run({"-y", "-s", "in/*", "in", opts});
  EXPECT_CLEAN_EXIT(in_place, 0);
  for (const std::string& name : names)
    EXPECT_EQ(Read("in/" + name), "dog\r\n");
  // The 13 files are replaced under their own names, so a 14th entry could only be a leftover.
  EXPECT_EQ(Entries("in").size(), names.size()) << "a temporary file is left";
}

TEST_F(HostileInputTest, HostileOptionFilesAreReadByTheRules) {
  // The fixed seed gives the same 200000 bytes on every run, so a failure can be repeated.
  std::mt19937 random(6);
  std::string binary;
  for (int i = 0; i < 200000; ++i)
    binary.push_back(static_cast<char>(random()));
  const std::string megabyte(1 << 20, 'x');
  const std::string long_search(2047, 'x');
  struct Case {
    const char* name;
    std::string options;
    std::string input;
    std::string output;
    // Set where the run must warn on standard error and copy the input with only its line ends
    // changed.
    bool no_pairs = false;  // the table comes out empty
  };
  // The expected texts show where a value was cut. In the first case 2047 of the 2050 x become Y
  // and xxx stays; a cut at 2046 would leave four. With x as a divider, the cat in xcatx is a
  // whole word, while cat.cat is not, as the dot is no divider. The NUL case passes a length
  // because a string built from the bare literal would end at the NUL.
  const Case cases[] = {
      {"1 MB value, cut to 2047 bytes",
       "[REPLACE]\nIn1=" + megabyte + "\nOut1=Y\n", long_search + "xxx\n",
       "Yxxx\r\n"},
      {"1 MB replacement, cut to 2047 bytes",
       "[REPLACE]\nIn1=cat\nOut1=" + megabyte + "\n", "cat\n",
       long_search + "\r\n"},
      {"1 MB dividers",
       "[OPTIONS]\nWordsOnly=1\nDividers=" + megabyte +
           "\n[REPLACE]\nIn1=cat\nOut1=dog\n",
       "xcatx cat.cat\n", "xdogx cat.cat\r\n"},
      {"binary bytes, then a table",
       binary + "\n[REPLACE]\nIn1=cat\nOut1=d\x01\x80\xff\n", "cat\n",
       "d\x01\x80\xff\r\n"},
      {"binary bytes only", binary, "cat\n", "cat\r\n", true},
      {"a NUL ends the value",
       std::string("[REPLACE]\nIn1=ca\0t\nOut1=X\n", 25), "cat\n", "Xt\r\n"},
      {"no line end at all", "[REPLACE]", "cat\n", "cat\r\n", true},
      {"1 MB without a line end", "[REPLACE]" + megabyte, "cat\n", "cat\r\n", true},
      {"last line without a line end", "[REPLACE]\nIn1=cat\nOut1=dog", "cat\n",
       "dog\r\n"},
      {"CR alone ends no line", "[REPLACE]\rIn1=cat\rOut1=dog\r", "cat\n",
       "cat\r\n", true},
      {"CR LF line ends", "[REPLACE]\r\nIn1=cat\r\nOut1=dog\r\n", "cat\n",
       "dog\r\n"},
      {"search longer than every line",
       "[REPLACE]\nIn1=" + std::string(300, 'c') + "\nOut1=dog\n",
       "c\n" + std::string(299, 'c') + "\n\n",
       "c\r\n" + std::string(299, 'c') + "\r\n\r\n"},
      {"search as long as the line",
       "[REPLACE]\nIn1=" + std::string(300, 'c') + "\nOut1=dog\n",
       std::string(300, 'c') + "\n", "dog\r\n"},
  };
  MakeDir("in");
  MakeDir("out");
  // Every case reuses in/a.txt and opts.ini, and -y lets it replace the out/a.txt of the case
  // before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("in/a.txt", c.input);
    const std::string opts = Options(c.options);
    const Outcome o = Run({"-y", "-s", "in/a.txt", "out", opts});
    EXPECT_EXIT_SAYING(
        o, 0,
        c.no_pairs ? "textswapc: " + opts +
                         ": no pairs in [REPLACE]; files are copied unchanged\n"
                   : std::string());
    // Compared by == so that a mismatch prints 200 bytes instead of both whole texts.
    EXPECT_TRUE(Read("out/a.txt") == c.output)
        << Read("out/a.txt").substr(0, 200);
  }
}

// The x that ends each search string keeps the keys apart: w1x does not occur in w100000x, though
// w1 would. The fourth word has no key and must stay, which makes three replacements.
TEST_F(HostileInputTest, HundredThousandKeys) {
  std::string options = "[OPTIONS]\nCase=1\n[REPLACE]\n";
  for (int n = 1; n <= 100000; ++n) {
    options += "In" + std::to_string(n) + "=w" + std::to_string(n) + "x\n";
    options += "Out" + std::to_string(n) + "=R" + std::to_string(n) + "\n";
  }
  MakeDir("in");
  MakeDir("out");
  Write("in/a.txt", "w1x w77777x w100000x w100001x\n");
  const Outcome o = Run({"-y", "in/a.txt", "out", Options(options)});
  EXPECT_CLEAN_EXIT(o, 0);
  EXPECT_EQ(Read("out/a.txt"), "R1 R77777 R100000 w100001x\r\n");
  EXPECT_NE(o.out.find(Summary(1, 3)), std::string::npos) << o.out;
}

}  // namespace
}  // namespace reliability
