/*
 * Tests the command line scan by a table, then whole runs of RunTextSwap on real files in a
 * temporary directory. A scripted console supplies the answers and records the output, the reads
 * and the waits, so each test can check the exit code, the files left on disk and what the user
 * was shown. Most runs use the fixture's options file, which turns cat into dog.
 */
#include "replace/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "test_support/ascii_upper.h"
#include "test_support/expected_texts.h"
#include "test_support/scripted_console.h"
#include "test_support/temp_dir.h"

namespace textswap {
namespace {

using test_support::ReadFileBytes;
using test_support::ScriptedConsole;
using test_support::WriteFileBytes;
using Args = std::vector<std::string>;

using test_support::AsciiUpper;

TEST(ScanCommandLine, Slots) {
  struct Case {
    const char* name;
    Args args;
    Args slots;  // program, inpath, outdir, inifile
    size_t filled;
    int rewrite_all, silent;
  };
  // In "seven" the scan ends after six arguments, program included, so filled is 6 although only
  // the first four slots are compared. Where filled is 3 after a lone inpath, the third is the
  // default "out".
  const Case cases[] = {
      {"nothing", {"p"}, {"p", "", "", ""}, 1, 0, 0},
      {"only -y", {"p", "-y"}, {"p", "", "", ""}, 1, 1, 0},
      {"inpath alone gets out", {"p", "in"}, {"p", "in", "out", ""}, 3, 0, 0},
      {"switches", {"p", "-Y", "-s", "in"}, {"p", "in", "out", ""}, 3, 1, 1},
      {"switch after inpath", {"p", "in", "-y"}, {"p", "in", "-y", ""}, 3, 0, 0},
      {"combined is no switch", {"p", "-ys", "*.txt"}, {"p", "-ys", "*.txt", ""}, 3, 0, 0},
      {"slash form is no switch", {"p", "/y", "x"}, {"p", "/y", "x", ""}, 3, 0, 0},
      {"seven", {"p", "a", "b", "c", "d", "e", "f", "g"}, {"p", "a", "b", "c"}, 6, 0, 0},
      {"empty inifile", {"p", "in", "o", ""}, {"p", "in", "o", ""}, 4, 0, 0},
  };
  const CaseMap case_map(AsciiUpper, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunState state;
    const Arguments a = ScanCommandLine(c.args, case_map, state);
    for (size_t i = 0; i < c.slots.size(); ++i) EXPECT_EQ(a.slot[i], c.slots[i]);
    EXPECT_EQ(a.filled, c.filled);
    EXPECT_EQ(state.RewriteAll, c.rewrite_all);
    EXPECT_EQ(state.Silent, c.silent);
  }
}

// Both directories exist before each test, and textswap.ini lies next to the program path, where a
// run without an inifile looks for it.
class RunTextSwapTest : public ::testing::Test {
 protected:
  RunTextSwapTest() : case_map_(AsciiUpper, {}) {
    std::filesystem::create_directory(dir_.Join("in"));
    std::filesystem::create_directory(dir_.Join("out"));
    WriteFileBytes(Ini(), "[OPTIONS]\nCase=1\n[REPLACE]\nIn1=cat\nOut1=dog\n");
  }
  std::string Ini() const { return dir_.Join("textswap.ini"); }
  std::string In(const char* name) const { return dir_.Join("in") + Sep() + name; }
  std::string Out() const { return dir_.Join("out"); }
  std::string OutFile(const char* name) const { return Out() + Sep() + name; }
  // Only the directory part of this path is used, so no such program needs to exist.
  std::string Program() const { return dir_.Join("textswapc"); }
  static std::string Sep() {
    return platform::NativePathStyle().windows ? "\\" : "/";
  }

  // Puts the program path in front, as a real command line has it; tail is what the user would
  // type.
  int Run(const Args& tail, ScriptedConsole& console) {
    Args args{Program()};
    args.insert(args.end(), tail.begin(), tail.end());
    Context context{console, case_map_, {}, platform::NativePathStyle()};
    return RunTextSwap(args, context);
  }

  // PrintSummary writes the counts and the prompt separately; here they are joined as the console
  // records them.
  static std::string Summary(int files, int changes) {
    return test_support::Summary(files, changes) + test_support::kPressEnter;
  }

  test_support::TempDir dir_;
  CaseMap case_map_;
};

TEST_F(RunTextSwapTest, UsageScreen) {
  const char* expected_first_lines =
      "\n Replace strings in text files:\n"
      "   textswap [-y] [-s] inpath [outdir [inifile]]\n";
  struct Case {
    const char* name;
    Args args;
  };
  const std::string missing_ini = dir_.Join("none.ini");
  // The first three cases leave filled below 3. The last two have an inpath but no options file to
  // be found, a directory not counting as one.
  const Case cases[] = {
      {"no arguments", {}},
      {"only -y", {"-y"}},
      {"-s without inpath", {"-s"}},
      {"missing options file", {In("*.txt"), Out(), missing_ini}},
      {"options path is a directory", {In("*.txt"), Out(), Out()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer is read once and has no influence: the result is 2 whatever is typed.
    ScriptedConsole console({"anything"});
    EXPECT_EQ(Run(c.args, console), 2);
    EXPECT_EQ(console.output(), test_support::kUsageScreen);
    EXPECT_EQ(console.output().rfind(expected_first_lines, 0), 0u);
    EXPECT_EQ(console.reads(), 1);
  }
  const std::string text = test_support::kUsageScreen;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 28);
  // The last 18 characters are two line ends and the 16 of the prompt: an empty line stands before
  // it.
  EXPECT_EQ(text.substr(text.size() - 18), "\n\n Press Enter... ");
}

TEST_F(RunTextSwapTest, CompleteRunWritesEveryMatchAndSummarises) {
  WriteFileBytes(In("a.txt"), "cat\n");
  WriteFileBytes(In("b.txt"), "cat cat\n");
  WriteFileBytes(In("c.log"), "cat\n");
  ScriptedConsole console;
  // "*.none" matches nothing and does no harm. The two text files give one and two changes, hence
  // the 2 and 3 of the summary; c.log matches neither pattern.
  EXPECT_EQ(Run({In("*.txt") + ";" + In("*.none"), Out()}, console), 0);
  // The input ends its line with "\n" alone; the output is written with "\r\n".
  EXPECT_EQ(ReadFileBytes(OutFile("a.txt")), "dog\r\n");
  EXPECT_EQ(ReadFileBytes(OutFile("b.txt")), "dog dog\r\n");
  EXPECT_FALSE(std::filesystem::exists(OutFile("c.log")));
  const std::string& out = console.output();
  // Only the end is compared, since a run that is not silent may print more before the summary.
  EXPECT_EQ(out.substr(out.size() - Summary(2, 3).size()), Summary(2, 3));
  EXPECT_EQ(console.waits(), 1);
}

TEST_F(RunTextSwapTest, SilentRunPrintsNothingAndDoesNotWait) {
  WriteFileBytes(In("a.txt"), "cat\n");
  ScriptedConsole console;
  EXPECT_EQ(Run({"-s", In("*.txt"), Out(), Ini()}, console), 0);
  EXPECT_EQ(ReadFileBytes(OutFile("a.txt")), "dog\r\n");
  EXPECT_EQ(console.output(), "");
  EXPECT_EQ(console.waits(), 0);
}

TEST_F(RunTextSwapTest, EmptyInpathRunsWithNothingToDo) {
  ScriptedConsole console;
  // An empty inpath still fills its slot, so this is no usage error: the pattern loop is never
  // entered and the summary shows zeros.
  EXPECT_EQ(Run({"", Out(), Ini()}, console), 0);
  EXPECT_EQ(console.output(), Summary(0, 0));
}

TEST_F(RunTextSwapTest, StoppedRunEndsWithTwoAndSummary) {
  WriteFileBytes(In("a.txt"), "cat\n");
  WriteFileBytes(OutFile("a.txt"), "old");
  // "c" is upper-cased to the "C" that cancels at the overwrite question. The old output stays,
  // and the summary is printed all the same.
  ScriptedConsole console({"c"});
  EXPECT_EQ(Run({In("a.txt"), Out()}, console), 2);
  EXPECT_EQ(ReadFileBytes(OutFile("a.txt")), "old");
  const std::string& out = console.output();
  EXPECT_EQ(out.substr(out.size() - Summary(0, 0).size()), Summary(0, 0));
}

TEST_F(RunTextSwapTest, FailuresPassedOverGiveExitCodeOne) {
  WriteFileBytes(In("a.txt"), "cat\n");
  ScriptedConsole console;
  const std::string missing_dir = dir_.Join("missing");
  // The output directory is not there, so the file fails. A silent run passes over it unasked,
  // while the second run needs a "y" to go on; both end with 1, and neither creates the directory.
  EXPECT_EQ(Run({"-s", In("a.txt"), missing_dir, Ini()}, console), 1);
  EXPECT_EQ(console.output(), "");
  ScriptedConsole yes_console({"y"});
  EXPECT_EQ(Run({In("a.txt"), missing_dir, Ini()}, yes_console), 1);
  EXPECT_FALSE(std::filesystem::exists(missing_dir));
}

TEST_F(RunTextSwapTest, DeliberatelyLeftAloneIsStillComplete) {
  WriteFileBytes(In("a.txt"), "cat\n");
  WriteFileBytes(OutFile("a.txt"), "old");
  // Declining to overwrite is the user's choice and no failure, so the exit code is 0 and not 1.
  ScriptedConsole console({"n"});
  EXPECT_EQ(Run({In("a.txt"), Out(), Ini()}, console), 0);
  EXPECT_EQ(ReadFileBytes(OutFile("a.txt")), "old");
}

TEST_F(RunTextSwapTest, SameNameFromTwoPatternsMeetsTheFirstOutput) {
  std::filesystem::create_directory(dir_.Join("in2"));
  WriteFileBytes(In("a.txt"), "cat\n");
  WriteFileBytes(dir_.Join("in2") + Sep() + "a.txt", "cat cat\n");
  // The two sources are different files, so both are processed. The second finds the output of the
  // first in its way, which accounts for the single question, and replaces it.
  ScriptedConsole console({"y"});
  EXPECT_EQ(Run({In("a.txt") + ";" + dir_.Join("in2") + Sep() + "a.txt", Out()},
                console),
            0);
  EXPECT_EQ(console.reads(), 1);
  EXPECT_EQ(ReadFileBytes(OutFile("a.txt")), "dog dog\r\n");
}

// Each replacement contains its own search text, so processing a file twice would show: "Mr" would
// become "Mr..", and "a" would become "aaaa".
TEST_F(RunTextSwapTest, EachFileIsTakenOnceAndNeverAfterItWasWritten) {
  struct Case {
    const char* name;
    const char* table;       // In1, Out1
    std::string input;       // what in/c.txt holds
    const char* out_before;  // what out/c.txt holds first; null: absent
    Args args;
    std::vector<std::string> answers;
    std::string in_after, out_after;
    int files, changes, reads;
  };
  // Spells the same directory another way, as in "in/./c.txt", so that comparing path texts would
  // not notice the repeat; the file's id does.
  const std::string dot = std::string(".") + Sep();
  const std::string in_dir = dir_.Join("in") + Sep();
  const std::string out_dir = Out() + Sep();
  // What ReadFileBytes is expected to return for a file that does not exist.
  const char* absent = "<missing>";
  const Case cases[] = {
      {"two patterns that match alike",
       "In1=Mr\nOut1=Mr.\n",
       "Mr\n",
       nullptr,
       {in_dir + "*.txt;" + in_dir + "*.TXT", Out()},
       {},
       "Mr\n",
       "Mr.\r\n",
       1,
       1,
       0},
      {"one file spelled twice, in place, asked once",
       "In1=Mr\nOut1=Mr.\n",
       "Mr\n",
       nullptr,
       {in_dir + "c.txt;" + in_dir + dot + "c.txt", dir_.Join("in")},
       {"y"},
       "Mr.\r\n",
       absent,
       1,
       1,
       1},
      {"one file spelled twice, in place, -y",
       "In1=Mr\nOut1=Mr.\n",
       "Mr\n",
       nullptr,
       {"-y", in_dir + "c.txt;" + in_dir + dot + "c.txt", dir_.Join("in")},
       {},
       "Mr.\r\n",
       absent,
       1,
       1,
       0},
      {"an output is no input afterwards",
       "In1=a\nOut1=aa\n",
       "a\n",
       nullptr,
       {"-y", in_dir + "*.txt;" + out_dir + "*.txt", Out()},
       {},
       "a\n",
       "aa\r\n",
       1,
       1,
       0},
      {"nor when it was there before the run",
       "In1=a\nOut1=aa\n",
       "a\n",
       "old\n",
       {"-y", in_dir + "*.txt;" + out_dir + "*.txt", Out()},
       {},
       "a\n",
       "aa\r\n",
       1,
       1,
       0},
      {"an output left alone is still an input",
       "In1=a\nOut1=aa\n",
       "a\n",
       "a\n",
       {"-s", in_dir + "*.txt;" + out_dir + "*.txt", Out()},
       {},
       "a\n",
       "a\n",
       0,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ini = dir_.Join("once.ini");
    WriteFileBytes(ini,
                   std::string("[OPTIONS]\nCase=1\n[REPLACE]\n") + c.table);
    WriteFileBytes(In("c.txt"), c.input);
    // The cases share one directory, so the output of the case before has to go first.
    std::filesystem::remove(OutFile("c.txt"));
    if (c.out_before) WriteFileBytes(OutFile("c.txt"), c.out_before);
    Args args = c.args;
    // Every case names its table explicitly, so the fixture's cat and dog never apply here.
    args.push_back(ini);
    ScriptedConsole console(c.answers);
    EXPECT_EQ(Run(args, console), 0);
    EXPECT_EQ(ReadFileBytes(In("c.txt")), c.in_after);
    EXPECT_EQ(ReadFileBytes(OutFile("c.txt")), c.out_after);
    // In the in-place case without -y, a second question would mean that the other spelling was
    // taken for a new file.
    EXPECT_EQ(console.reads(), c.reads);
    // A silent run prints no summary to compare. This looks at the first argument only, so a case
    // has to put "-s" there.
    if (args[0] != "-s") {
      const std::string& out = console.output();
      const std::string summary = Summary(c.files, c.changes);
      ASSERT_GE(out.size(), summary.size());
      EXPECT_EQ(out.substr(out.size() - summary.size()), summary);
    }
  }
}

TEST_F(RunTextSwapTest, DefaultOptionsFileSitsBesideTheProgram) {
  WriteFileBytes(In("a.txt"), "cat\n");
  ScriptedConsole console;
  // The empty last argument fills the inifile slot with nothing, which must lead to the file
  // beside the program just as leaving it out does. The "dog" in the output shows that its table
  // was loaded.
  EXPECT_EQ(Run({"-s", In("a.txt"), Out(), ""}, console), 0);
  EXPECT_EQ(ReadFileBytes(OutFile("a.txt")), "dog\r\n");
}

}  // namespace
}  // namespace textswap
