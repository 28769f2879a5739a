/*
 * Runs textswapc's command line against real files in a temporary directory and checks exit codes,
 * output bytes and what reached each console stream. The ScanCommandLine tests look at the parser
 * alone, with a fresh RunState per case. The fixture's tests lay out in, out and an options file,
 * then pass arguments to RunTextSwap through a Context, usually by way of Run. A ScriptedConsole
 * supplies the answers beforehand and afterwards reports the output, the errors and how often it
 * was read or waited on. Cases of one table share the fixture's directory, so the loops remove or
 * rewrite files wherever a leftover would change the next result.
 */
#include "replace/run/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "test_support/ascii_upper.h"
#include "test_support/expected_texts.h"
#include "test_support/lead_bytes.h"
#include "test_support/scripted_console.h"
#include "test_support/temp_dir.h"

namespace textswap {
namespace {

using test_support::ReadFileBytes;
using test_support::ScriptedConsole;
using test_support::WriteFileBytes;
using Args = std::vector<std::string>;

using test_support::AsciiUpper;

// The slots are filled in order and the program entry counts. {"p", "in"} fills two, and the "out"
// supplied after a lone inpath makes it 3. In {"p", "in", "-y"} inpath is already taken, so -y
// becomes outdir itself, no default is added and filled is again 3.
TEST(ScanCommandLine, Slots) {
  struct Case {
    const char* name;
    Args args;
    Args slots;  // program, inpath, outdir, inifile
    // Tells an entry given as empty from one not given, which the strings cannot: an empty inifile
    // reads "" either way, but only the given one raises filled to 4.
    size_t filled;
    int rewrite_all, silent;
  };
  const Case cases[] = {
      {"nothing", {"p"}, {"p", "", "", ""}, 1, 0, 0},
      {"only -y", {"p", "-y"}, {"p", "", "", ""}, 1, 1, 0},
      {"inpath alone gets out", {"p", "in"}, {"p", "in", "out", ""}, 3, 0, 0},
      {"switches", {"p", "-Y", "-s", "in"}, {"p", "in", "out", ""}, 3, 1, 1},
      {"switch after inpath",
       {"p", "in", "-y"},
       {"p", "in", "-y", ""},
       3,
       0,
       0},
      {"combined is no switch",
       {"p", "-ys", "*.txt"},
       {"p", "-ys", "*.txt", ""},
       3,
       0,
       0},
      {"slash form is no switch",
       {"p", "/y", "x"},
       {"p", "/y", "x", ""},
       3,
       0,
       0},
      {"seven",
       {"p", "a", "b", "c", "d", "e", "f", "g"},
       {"p", "a", "b", "c"},
       6,
       0,
       0},
      {"empty inifile", {"p", "in", "o", ""}, {"p", "in", "o", ""}, 4, 0, 0},
  };
  // The switches are ASCII letters, so an ASCII-only mapping is enough for -Y to be taken as -y.
  const CaseMap case_map(AsciiUpper, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scan sets flags here and the test never clears them, so a state shared between cases
    // would carry a -y over into the next one.
    RunState state;
    const Arguments a = ScanCommandLine(c.args, case_map, state);
    // Goes by the four expected names, not by kSlots: in the case "seven" the entries d and e land
    // in the last two slots, which are not compared.
    for (size_t i = 0; i < c.slots.size(); ++i)
      EXPECT_EQ(a.slot[i], c.slots[i]);
    EXPECT_EQ(a.filled, c.filled);
    EXPECT_EQ(state.RewriteAll, c.rewrite_all);
    EXPECT_EQ(state.Silent, c.silent);
  }
}

// -n and -r take none of the six entries.
TEST(ScanCommandLine, DryRunAndTreeSwitches) {
  const CaseMap case_map(AsciiUpper, {});
  struct Case {
    const char* name;
    Args args;
    bool dry_run, recursive;
    // Shows whether an entry was taken as a switch. In {"p", "-ny", "in"} the unknown combination
    // fills inpath and pushes "in" into outdir; had it been a switch, "in" would be inpath and
    // outdir would be "out".
    std::string outdir;
  };
  const Case cases[] = {
      {"-n", {"p", "-n", "in"}, true, false, "out"},
      {"-N with the others", {"p", "-y", "-N", "-s", "in"}, true, false, "out"},
      {"-r", {"p", "-r", "in"}, false, true, "out"},
      {"-R and -n", {"p", "-R", "-n", "in"}, true, true, "out"},
      {"after inpath it is outdir", {"p", "in", "-n"}, false, false, "-n"},
      {"-r after inpath", {"p", "in", "-r"}, false, false, "-r"},
      {"combined is no switch", {"p", "-ny", "in"}, false, false, "in"},
      {"-rn is no switch", {"p", "-rn", "in"}, false, false, "in"},
      {"take none of the six entries",
       {"p", "-n", "-r", "-y", "-s", "in", "o", "t.ini"},
       true,
       true,
       "o"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunState state;
    const Arguments a = ScanCommandLine(c.args, case_map, state);
    EXPECT_EQ(state.DryRun, c.dry_run);
    EXPECT_EQ(state.Recursive, c.recursive);
    EXPECT_EQ(a.slot[kOutDir], c.outdir);
    // The longest case has eight entries: six that count (the program, -y, -s and three names)
    // plus -n and -r, each of which extends the scan by one. A scan that stopped at six would miss
    // o and t.ini.
    EXPECT_EQ(a.examined, c.args.size());
  }
}

// A switch position lasts until inpath is filled; -y and an unknown switch do not end it, so --a
// is still caught after -y. Of --a and --b the first is kept. One dash is not enough: -yes fills
// inpath, and "o" after it is outdir.
TEST(ScanCommandLine, OnlyASwitchPositionHoldsAnUnknownSwitch) {
  const CaseMap case_map(AsciiUpper, {});
  struct Case {
    const char* name;
    Args args;
    // Empty when the entry is to be taken as a name or a pattern.
    const char* unknown_switch;
  };
  const Case cases[] = {
      {"before inpath", {"p", "--yes", "in"}, "--yes"},
      {"the first of two", {"p", "-y", "--a", "--b", "in"}, "--a"},
      {"a lone --", {"p", "--", "in"}, "--"},
      {"after inpath it is outdir", {"p", "in", "--yes"}, ""},
      {"--help and --version are patterns there", {"p", "--help", "o"}, ""},
      {"one dash is a pattern", {"p", "-yes", "o"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunState state;
    EXPECT_EQ(ScanCommandLine(c.args, case_map, state).unknown_switch,
              c.unknown_switch);
  }
}

// GoogleTest builds a new fixture object for each test, so every test starts from its own in, out
// and options file. The cases inside one test do not: what one run writes is there for the next.
class RunTextSwapTest : public ::testing::Test {
 protected:
  // The one pair turns cat into dog, so the expected change count of a run is the number of times
  // cat stands in its inputs. The file that Program() names is not created; the runs only pass its
  // path.
  RunTextSwapTest() : case_map_(AsciiUpper, {}) {
    std::filesystem::create_directory(dir_.Join("in"));
    std::filesystem::create_directory(dir_.Join("out"));
    WriteFileBytes(Ini(), "[OPTIONS]\nCase=1\n[REPLACE]\nIn1=cat\nOut1=dog\n");
  }
  // Must stay in the directory of Program() under this name: the runs that give no inifile, or an
  // empty one, find their options here.
  std::string Ini() const { return dir_.Join("textswap.ini"); }
  std::string In(const char* name) const {
    return dir_.Join("in") + Sep() + name;
  }
  std::string Out() const { return dir_.Join("out"); }
  std::string OutFile(const char* name) const { return Out() + Sep() + name; }
  std::string Program() const { return dir_.Join("textswapc"); }
  // Expected messages and reports are compared byte for byte and contain whole paths, so the tests
  // have to join them with the separator that the program uses on this platform.
  static std::string Sep() {
    return platform::NativePathStyle().windows ? "\\" : "/";
  }

  // Puts the program path in front, as args[0], so `tail` holds just what a user would type. The
  // Context gets no lead bytes and the default number of workers; tests that need other values
  // build their own.
  int Run(const Args& tail, ScriptedConsole& console) {
    Args args{Program()};
    args.insert(args.end(), tail.begin(), tail.end());
    Context context{console, case_map_, {}, platform::NativePathStyle()};
    return RunTextSwap(args, context);
  }

  // The end of the output of a run without -s: the counts of files and changes, then the prompt
  // for Enter. The reports on single files come before it, which is why several tests compare only
  // the tail.
  static std::string Summary(int files, int changes) {
    return test_support::Summary(files, changes) + test_support::kPressEnter;
  }

  test_support::TempDir dir_;
  CaseMap case_map_;
};

// Exit code 2 and the same screen for each way of lacking an inpath or a usable options file. A
// switch alone does not count as an inpath, and -s does not suppress the screen.
TEST_F(RunTextSwapTest, UsageScreen) {
  const char* expected_first_lines =
      "\n Replace strings in text files:\n"
      "   textswap [-y] [-s] [-n] [-r] inpath [outdir [inifile]]\n";
  struct Case {
    const char* name;
    Args args;
  };
  const std::string missing_ini = dir_.Join("none.ini");
  const Case cases[] = {
      {"no arguments", {}},
      {"only -y", {"-y"}},
      {"-s without inpath", {"-s"}},
      {"missing options file", {In("*.txt"), Out(), missing_ini}},
      {"options path is a directory", {In("*.txt"), Out(), Out()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One answer for the prompt that ends the usage screen. It is fetched as a read, unlike the
    // Enter after a summary, which the console counts under waits().
    ScriptedConsole console({"anything"});
    EXPECT_EQ(Run(c.args, console), 2);
    EXPECT_EQ(console.output(), test_support::kUsageScreen);
    // A search backwards from position 0 can match only at position 0, so this tests that the
    // output starts with these lines.
    EXPECT_EQ(console.output().rfind(expected_first_lines, 0), 0u);
    EXPECT_EQ(console.reads(), 1);
  }
  // Checks the shared expected text itself: the tail of 18 characters is two line feeds and the 16
  // of the prompt.
  const std::string text = test_support::kUsageScreen;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 31);
  EXPECT_EQ(text.substr(text.size() - 18), "\n\n Press Enter... ");
}

// Two files with one and two matches give the summary (2, 3). The second pattern, *.none, matches
// nothing, which is reported but leaves the exit code at 0. No inifile is given, so the default
// one is used.
TEST_F(RunTextSwapTest, CompleteRunWritesEveryMatchAndSummarises) {
  WriteFileBytes(In("a.txt"), "cat\n");
  WriteFileBytes(In("b.txt"), "cat cat\n");
  WriteFileBytes(In("c.log"), "cat\n");
  ScriptedConsole console;
  EXPECT_EQ(Run({In("*.txt") + ";" + In("*.none"), Out()}, console), 0);
  // The input ends in a bare line feed; the output is written with CR LF.
  EXPECT_EQ(ReadFileBytes(OutFile("a.txt")), "dog\r\n");
  EXPECT_EQ(ReadFileBytes(OutFile("b.txt")), "dog dog\r\n");
  EXPECT_FALSE(std::filesystem::exists(OutFile("c.log")));
  const std::string& out = console.output();
  EXPECT_EQ(out.substr(out.size() - Summary(2, 3).size()), Summary(2, 3));
  EXPECT_EQ(console.waits(), 1);
}

TEST_F(RunTextSwapTest, SilentRunPrintsNothingAndDoesNotWait) {
  WriteFileBytes(In("a.txt"), "cat\n");
  ScriptedConsole console;
  EXPECT_EQ(Run({"-s", In("*.txt"), Out(), Ini()}, console), 0);
  EXPECT_EQ(ReadFileBytes(OutFile("a.txt")), "dog\r\n");
  EXPECT_EQ(console.output(), "");
  // Under -s nobody is told to press Enter, so a wait here would look like a hang.
  EXPECT_EQ(console.waits(), 0);
}

// An empty inpath is still a given one: it fills its slot, so the run does not end in the usage
// screen as it does when inpath is left out. There is no pattern to work on, and the summary with
// zeros is the whole output.
TEST_F(RunTextSwapTest, EmptyInpathRunsWithNothingToDo) {
  ScriptedConsole console;
  EXPECT_EQ(Run({"", Out(), Ini()}, console), 0);
  EXPECT_EQ(console.output(), Summary(0, 0));
}

// The output exists, so the run asks before overwriting, and the answer c ends it. That gives 2,
// not 1, yet the summary still comes, and it counts no file because nothing was written.
TEST_F(RunTextSwapTest, StoppedRunEndsWithTwoAndSummary) {
  WriteFileBytes(In("a.txt"), "cat\n");
  WriteFileBytes(OutFile("a.txt"), "old");
  ScriptedConsole console({"c"});
  EXPECT_EQ(Run({In("a.txt"), Out()}, console), 2);
  EXPECT_EQ(ReadFileBytes(OutFile("a.txt")), "old");
  const std::string& out = console.output();
  EXPECT_EQ(out.substr(out.size() - Summary(0, 0).size()), Summary(0, 0));
}

// A save that fails gives 1 as long as the run reaches its end: -s passes over it without asking,
// and without -s the answer y goes on.
TEST_F(RunTextSwapTest, FailuresPassedOverGiveExitCodeOne) {
  WriteFileBytes(In("a.txt"), "cat\n");
  ScriptedConsole console;
  const std::string missing_dir = dir_.Join("missing");
  EXPECT_EQ(Run({"-s", In("a.txt"), missing_dir, Ini()}, console), 1);
  EXPECT_EQ(console.output(), "");
  ScriptedConsole yes_console({"y"});
  EXPECT_EQ(Run({In("a.txt"), missing_dir, Ini()}, yes_console), 1);
  // The output directory has to exist beforehand; neither run creates it.
  EXPECT_FALSE(std::filesystem::exists(missing_dir));
}

// Answering n to the overwrite question is a choice, not a failure, so the exit code stays 0
// although no file was written.
TEST_F(RunTextSwapTest, DeliberatelyLeftAloneIsStillComplete) {
  WriteFileBytes(In("a.txt"), "cat\n");
  WriteFileBytes(OutFile("a.txt"), "old");
  ScriptedConsole console({"n"});
  EXPECT_EQ(Run({In("a.txt"), Out(), Ini()}, console), 0);
  EXPECT_EQ(ReadFileBytes(OutFile("a.txt")), "old");
}

// Both inputs are called a.txt and so share the output out/a.txt. The second is refused even under
// -y, which otherwise permits overwriting, because it would destroy a result of the same run.
TEST_F(RunTextSwapTest, AFileThisRunWroteIsNotOverwrittenByALaterInput) {
  std::filesystem::create_directory(dir_.Join("in2"));
  WriteFileBytes(In("a.txt"), "cat\n");
  const std::string second = dir_.Join("in2") + Sep() + "a.txt";
  WriteFileBytes(second, "cat cat\n");
  // Names the input that produced the existing output as well, so the user can tell which two
  // files collide.
  const std::string reason = "textswapc: " + OutFile("a.txt") +
                             ": already written by this run from " +
                             In("a.txt") + "\n";
  struct Case {
    const char* name;
    Args switches;
    std::vector<std::string> answers;
    int exit_code;
    int reads;
  };
  const Case cases[] = {
      // The failed-save question, not the overwrite question.
      {"asked, and y goes on", {}, {"y"}, 1, 1},
      {"asked, and n stops", {}, {"n"}, 2, 1},
      {"-y passes over it", {"-y"}, {}, 1, 0},
      {"-s passes over it", {"-s"}, {}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With the output of the previous case still there, the first input would already meet an
    // existing file, and the overwrite question would change the number of reads.
    std::filesystem::remove(OutFile("a.txt"));
    Args args = c.switches;
    args.push_back(In("a.txt") + ";" + second);
    args.push_back(Out());
    ScriptedConsole console(c.answers);
    EXPECT_EQ(Run(args, console), c.exit_code);
    EXPECT_EQ(console.reads(), c.reads);
    EXPECT_EQ(console.errors(), reason);
    // The count of reads cannot tell which question was asked, since y answers either one; the
    // absence of this wording does.
    EXPECT_EQ(console.output().find("already exists"), std::string::npos);
    // The first input holds one cat and the second two, so "dog dog" here would mean that the
    // later file had won.
    EXPECT_EQ(ReadFileBytes(OutFile("a.txt")), "dog\r\n");
  }
}

TEST_F(RunTextSwapTest, EachFileIsTakenOnceAndNeverAfterItWasWritten) {
  struct Case {
    const char* name;
    // Each replacement contains its own search string, so a second pass over a file cannot go
    // unnoticed: Mr becomes "Mr." once but "Mr.." twice, and a becomes "aa" once but "aaaa" twice.
    const char* table;       // In1, Out1
    std::string input;       // what in/c.txt holds
    const char* out_before;  // what out/c.txt holds first; null: absent
    Args args;
    std::vector<std::string> answers;
    std::string in_after, out_after;
    int files, changes, reads;
  };
  // Inserted into a path, it names the same file with different characters, so comparing the paths
  // as plain strings would not recognise the repeat.
  const std::string dot = std::string(".") + Sep();
  const std::string in_dir = dir_.Join("in") + Sep();
  const std::string out_dir = Out() + Sep();
  // What ReadFileBytes returns for a file that is not there.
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
      {"the same, into an output directory spelled another way",
       "In1=Mr\nOut1=Mr.\n",
       "Mr\n",
       nullptr,
       {in_dir + "*.txt;" + in_dir + "*.TXT", Out() + Sep() + "."},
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
    // Restored for every case, because the in-place ones rewrite it.
    WriteFileBytes(In("c.txt"), c.input);
    std::filesystem::remove(OutFile("c.txt"));
    if (c.out_before) WriteFileBytes(OutFile("c.txt"), c.out_before);
    Args args = c.args;
    // Each case ends with its outdir, so the options file appended here lands in the inifile slot.
    args.push_back(ini);
    ScriptedConsole console(c.answers);
    EXPECT_EQ(Run(args, console), 0);
    EXPECT_EQ(ReadFileBytes(In("c.txt")), c.in_after);
    EXPECT_EQ(ReadFileBytes(OutFile("c.txt")), c.out_after);
    EXPECT_EQ(console.reads(), c.reads);
    // A run under -s prints no summary, so for that case the expected files and changes are not
    // compared.
    if (args[0] != "-s") {
      const std::string& out = console.output();
      const std::string summary = Summary(c.files, c.changes);
      // Without this check an output shorter than the summary would make the unsigned subtraction
      // wrap, and substr would throw instead of the test showing the mismatch.
      ASSERT_GE(out.size(), summary.size());
      EXPECT_EQ(out.substr(out.size() - summary.size()), summary);
    }
  }
}

// A second name of a file (a hard link, a symlink) has an output of its
// own: it is processed under that name, once, as before the same file was
// told by its identity. In place a hard link holds the old text until it is
// rewritten, and a symlink leads to the file already written: no text is
// rewritten twice.
TEST_F(RunTextSwapTest, EachNameOfAFileGetsItsOwnOutput) {
  struct Case {
    const char* name;
    bool symlink;
    bool in_place;
    // In place, the symlink leads to the file already written through a.txt, hence 1; everywhere
    // else both names are processed, hence 2. Each file holds one cat, so the same number serves
    // as the count of changes.
    int files;
  };
  const Case cases[] = {{"hard link into another directory", false, false, 2},
                        {"hard link in place", false, true, 2},
                        {"symlink into another directory", true, false, 2},
                        {"symlink in place", true, true, 1}};
  for (const Case& c : cases) {
    // A dry run counts the files a real run would write.
    for (const bool dry : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (dry ? ", dry run" : ""));
      // The link has to go before a.txt is written again: writing through a shared file would
      // change both names, and creating a link fails when its name is taken.
      std::filesystem::remove(In("b.txt"));
      std::filesystem::remove(OutFile("a.txt"));
      std::filesystem::remove(OutFile("b.txt"));
      WriteFileBytes(In("a.txt"), "cat\n");
      // Some systems and accounts may not create links. The overloads that take an error code
      // report that here instead of throwing.
      std::error_code error;
      // The target of a symlink is resolved from the link's own directory, so the bare name
      // "a.txt" means the file next to it in `in`.
      if (c.symlink)
        std::filesystem::create_symlink("a.txt", In("b.txt"), error);
      else
        std::filesystem::create_hard_link(In("a.txt"), In("b.txt"), error);
      if (error) {
        // Not a skip of the test: its other cases ran.
        std::printf("  (not run here: %s: %s)\n", c.name,
                    error.message().c_str());
        // Leaves only the inner loop: the dry run would need the same link, while the next kind of
        // link may still work.
        break;
      }
      const std::string dir = c.in_place ? dir_.Join("in") : Out();
      // -y is needed for the in-place cases, where every output already exists and would bring up
      // the overwrite question.
      Args args{"-y", In("*.txt"), dir, Ini()};
      if (dry) args.insert(args.begin(), "-n");
      ScriptedConsole console;
      EXPECT_EQ(Run(args, console), 0);
      // A dry run leaves the inputs as they were. Read in place, they still hold cat; in a
      // separate directory the outputs must be absent.
      const std::string written = dry ? "cat\n" : "dog\r\n";
      const char* absent = "<missing>";
      EXPECT_EQ(ReadFileBytes(dir + Sep() + "a.txt"),
                dry && !c.in_place ? absent : written);
      EXPECT_EQ(ReadFileBytes(dir + Sep() + "b.txt"),
                dry && !c.in_place ? absent : written);
      const std::string& out = console.output();
      const std::string summary = Summary(c.files, c.files);
      ASSERT_GE(out.size(), summary.size());
      EXPECT_EQ(out.substr(out.size() - summary.size()), summary);
    }
  }
}

// With -r one file lies in the trees of two patterns, with a different
// output below each: it is processed at its first match only, however the
// patterns are ordered, by the work ahead as by one file at a time.
TEST_F(RunTextSwapTest, AFileInTwoPatternsTreesIsProcessedAtItsFirstMatch) {
  // The output path depends on the pattern that finds the file: x/a.txt goes to out/a.txt when the
  // pattern starts in x, and to out/x/a.txt when it starts in the directory above.
  const std::string sep = Sep();
  const std::string x = dir_.Join("in") + sep + "x" + sep;
  const std::string y = dir_.Join("in") + sep + "y" + sep;
  std::filesystem::create_directories(x);
  std::filesystem::create_directories(y);
  WriteFileBytes(x + "a.txt", "cat\n");
  WriteFileBytes(y + "a.txt", "cat\n");
  const char* absent = "<missing>";
  struct Case {
    const char* name;
    std::string inpath;
    const char* top;      // out/a.txt
    const char* below_x;  // out/x/a.txt
  };
  // Of the two possible outputs of x/a.txt exactly one may exist, and the order of the patterns
  // decides which. The file y/a.txt lies only in the larger tree and is written in each case,
  // which makes two files with one change each.
  const Case cases[] = {
      {"the directory first", x + "*.txt;" + In("*.txt"), "dog\r\n", absent},
      {"the tree first", In("*.txt") + ";" + x + "*.txt", absent, "dog\r\n"},
      {"the tree spelled another way",
       In("*.txt") + ";" + x + "." + sep + "*.txt", absent, "dog\r\n"},
  };
  for (const Case& c : cases) {
    // Work done ahead by several workers must not change which match counts as the first, so the
    // results are the same for 0 and 3.
    for (const int workers : {0, 3}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(workers) +
                   " workers");
      // Clears the subdirectories as well; an output left by the previous order of patterns would
      // break the check that it is absent.
      std::filesystem::remove_all(Out());
      std::filesystem::create_directory(Out());
      ScriptedConsole console;
      Context context{console, case_map_, {}, platform::NativePathStyle()};
      context.workers = workers;
      EXPECT_EQ(
          RunTextSwap({Program(), "-y", "-r", c.inpath, Out(), Ini()}, context),
          0);
      EXPECT_EQ(ReadFileBytes(OutFile("a.txt")), c.top);
      EXPECT_EQ(ReadFileBytes(Out() + sep + "x" + sep + "a.txt"), c.below_x);
      EXPECT_EQ(ReadFileBytes(Out() + sep + "y" + sep + "a.txt"), "dog\r\n");
      const std::string summary = Summary(2, 2);
      const std::string& out = console.output();
      ASSERT_GE(out.size(), summary.size());
      EXPECT_EQ(out.substr(out.size() - summary.size()), summary);
    }
  }
}

// A value cut at its length limit keeps whole characters: a replacement
// so cut can still be written in every encoding, and a search string so
// cut is still found.
TEST_F(RunTextSwapTest, ValuesCutAtTheLimitStillWorkAsText) {
  // The 1100 two-byte characters are 2200 bytes and are expected back as 1023, which is 2046
  // bytes. The 700 three-byte ones are 2100 bytes and come back as 682, again 2046. One byte more
  // would end inside a character in either value.
  const auto times = [](std::string_view piece, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
  };
  const std::string u_umlaut = "\xC3\xBC", sun = "\xE6\x97\xA5";
  // The bytes depend on the code page of the machine, so the expected text is converted here
  // rather than spelled out. The assertion below keeps the test from using an absent result on a
  // code page without this letter.
  const std::optional<std::string> ansi_umlauts =
      platform::Utf8ToAnsi(times(u_umlaut, 1023));
  ASSERT_TRUE(ansi_umlauts);
  WriteFileBytes(Ini(), "[REPLACE]\nIn1=x\nOut1=" + times(u_umlaut, 1100) +
                            "\nIn2=" + times(sun, 700) + "\nOut2=y\n");
  // Plain ASCII, so the replacement is written in the code page, whereas the UTF-8 character at
  // the start of u8.txt makes its output UTF-8.
  WriteFileBytes(In("ansi.txt"), "a x\n");
  // The second line is as long as the shortened search string, so it turns into a single y only if
  // the cut left whole characters.
  WriteFileBytes(In("u8.txt"), "\xC3\xA9 x\n" + times(sun, 682) + "\n");
  ScriptedConsole console;
  EXPECT_EQ(Run({"-y", "-s", In("*.txt"), Out(), Ini()}, console), 0);
  EXPECT_EQ(ReadFileBytes(OutFile("ansi.txt")), "a " + *ansi_umlauts + "\r\n");
  EXPECT_EQ(ReadFileBytes(OutFile("u8.txt")),
            "\xC3\xA9 " + times(u_umlaut, 1023) + "\r\ny\r\n");
}

// An empty inifile means the same as none: the options are read from textswap.ini in the directory
// of args[0].
TEST_F(RunTextSwapTest, DefaultOptionsFileSitsBesideTheProgram) {
  WriteFileBytes(In("a.txt"), "cat\n");
  ScriptedConsole console;
  EXPECT_EQ(Run({"-s", In("a.txt"), Out(), ""}, console), 0);
  EXPECT_EQ(ReadFileBytes(OutFile("a.txt")), "dog\r\n");
}

TEST_F(RunTextSwapTest,
       OptionsFileOfTheVeryNameIsReadBeforeOneThatDiffersInCase) {
  // The two files replace cat differently, so the output shows which of them was read.
  WriteFileBytes(dir_.Join("T.ini"), "[REPLACE]\nIn1=cat\nOut1=CAT\n");
  WriteFileBytes(dir_.Join("t.ini"), "[REPLACE]\nIn1=cat\nOut1=dog\n");
  WriteFileBytes(In("a.txt"), "cat\n");
  // A file system that ignores case holds one of the two.
  const bool one_file =
      std::filesystem::equivalent(dir_.Join("T.ini"), dir_.Join("t.ini"));
  ScriptedConsole console;
  EXPECT_EQ(Run({"-s", In("a.txt"), Out(), dir_.Join("t.ini")}, console), 0);
  EXPECT_EQ(ReadFileBytes(OutFile("a.txt")), "dog\r\n");
  // With a single file the second write replaced the first, and asking for T.ini would give dog as
  // well.
  if (one_file) return;
  ScriptedConsole again;
  // The first run left out/a.txt behind, and -s alone would leave an existing output as it is; -y
  // lets this run replace it.
  EXPECT_EQ(Run({"-y", "-s", In("a.txt"), Out(), dir_.Join("T.ini")}, again),
            0);
  EXPECT_EQ(ReadFileBytes(OutFile("a.txt")), "CAT\r\n");
}

// The system's text for a file that is not there.
std::string NotFoundText(const std::string& path) {
  // Provokes the failure to get the wording, which comes from the system and so cannot be written
  // into the tests.
  platform::Error error;
  EXPECT_FALSE(platform::LoadFile(path, &error));
  return platform::ErrorText(error);
}

// Both streams are compared in full, so a reason that strays into standard output fails here, and
// so does a missing or repeated line on standard error.
TEST_F(RunTextSwapTest, ReasonsGoToStandardErrorAndLeaveStandardOutputAlone) {
  std::filesystem::create_directory(dir_.Join("opts.ini"));
  WriteFileBytes(dir_.Join("empty.ini"), "[OPTIONS]\nCase=1\n");
  WriteFileBytes(dir_.Join("t1.ini"), "[REPLACE]\nIn1=cat\nOut1=dog\n");
  WriteFileBytes(dir_.Join("typo.ini"), "[REPLACE]\nIn1=cat\nOut 1=dog\n");
  WriteFileBytes(In("a.txt"), "cat\n");
  // The length is passed because a string built from the literal alone would end at the NUL and
  // hold only "cat".
  WriteFileBytes(In("zero.txt"), std::string("cat\0", 4));
  const std::string missing_ini = dir_.Join("none.ini");
  const std::string missing_dir = dir_.Join("missing");
  // A name of 300 characters is longer than common file systems allow, so listing this directory
  // fails with an error of its own, not with the one for a missing directory.
  const std::string long_dir = dir_.Join(std::string(300, 'd'));
  const std::string report = "\n " + OutFile("a.txt") +
                             "\n --------------------------\n    ^---->  "
                             "    1 change(s)\n";
  const std::string copied = "\n " + OutFile("a.txt") +
                             "\n --------------------------\n    ^---->  "
                             "    0 change(s)\n";
  platform::Error too_long;
  // Only the error is wanted: it supplies the system's wording for the last case.
  platform::FindFiles(long_dir + Sep() + "*.txt", &too_long);
  struct Case {
    const char* name;
    Args args;
    std::string output;
    int exit_code;
    std::string errors;
  };
  // A pattern without matches leaves the exit code at 0, a directory that is missing or cannot be
  // listed makes it 1, and a refusal or a stopped run makes it 2. After the NUL byte a.txt is not
  // processed, hence the summary of zeros. Extra arguments are counted from the first unused one:
  // with d, e and f after the options file, d is named and 2 more follow. A dry run prints its
  // diff even under -s, but no summary.
  const Case cases[] = {
      {"missing options file",
       {In("a.txt"), Out(), missing_ini},
       kUsageText,
       2,
       "textswapc: " + missing_ini + ": " + NotFoundText(missing_ini) + "\n"},
      {"options path is a directory",
       {In("a.txt"), Out(), dir_.Join("opts.ini")},
       kUsageText,
       2,
       "textswapc: " + dir_.Join("opts.ini") + ": is a directory\n"},
      {"options named by a wildcard",
       {In("a.txt"), Out(), dir_.Join("t?.ini")},
       kUsageText,
       2,
       "textswapc: " + dir_.Join("t?.ini") +
           ": wildcards name no options file\n"},
      {"no pairs",
       {In("a.txt"), Out(), dir_.Join("empty.ini")},
       copied + Summary(1, 0),
       0,
       "textswapc: " + dir_.Join("empty.ini") +
           ": no pairs in [REPLACE]; files are copied unchanged\n"},
      {"a mistyped key, told before any file",
       {In("a.txt"), Out(), dir_.Join("typo.ini")},
       report + Summary(1, 1),
       0,
       "textswapc: " + dir_.Join("typo.ini") +
           ": unknown key Out 1 in [REPLACE]\ntextswapc: " +
           dir_.Join("typo.ini") +
           ": In1 has no Out1 and there is no Out: its matches are "
           "deleted\n"},
      {"a pattern that matches nothing",
       {In("*.none") + ";" + In("a.txt"), Out()},
       report + Summary(1, 1),
       0,
       "textswapc: " + In("*.none") + ": no file matches\n"},
      {"a wildcard in a directory part matches nothing",
       {dir_.Join("*") + Sep() + "a.txt;" + In("a.txt"), Out()},
       report + Summary(1, 1),
       0,
       "textswapc: " + dir_.Join("*") + Sep() + "a.txt: no file matches\n"},
      {"a pattern whose directory does not exist",
       {missing_dir + Sep() + "*.txt;" + In("a.txt"), Out()},
       report + Summary(1, 1),
       1,
       "textswapc: " + missing_dir + Sep() + "*.txt: directory " + missing_dir +
           " does not exist\n"},
      {"a name without wildcards in a directory that does not exist",
       {"-s", missing_dir + Sep() + "a.txt", Out(), Ini()},
       "",
       1,
       "textswapc: " + missing_dir + Sep() + "a.txt: directory " + missing_dir +
           " does not exist\n"},
      {"a file where a pattern's directory would be",
       {In("a.txt") + Sep() + "*.txt", Out()},
       Summary(0, 0),
       1,
       "textswapc: " + In("a.txt") + Sep() + "*.txt: directory " + In("a.txt") +
           " does not exist\n"},
      {"a mistyped switch",
       {"--yes", In("a.txt"), Out(), Ini()},
       kUsageText,
       2,
       "textswapc: --yes: unknown switch (the switches are -y, -s, -n and "
       "-r)\n"},
      {"a mistyped switch after a switch, before the others",
       {"-s", "--silent", In("a.txt"), Out(), Ini(), "d"},
       kUsageText,
       2,
       "textswapc: --silent: unknown switch (the switches are -y, -s, -n "
       "and -r)\n"},
      {"an empty output directory",
       {"-y", In("a.txt"), "", Ini()},
       kUsageText,
       2,
       "textswapc: the output directory is empty; name the root as / (or \\ "
       "on Windows) to mean it\n"},
      {"a NUL byte under -y ends the run",
       {"-y", In("zero.txt") + ";" + In("a.txt"), Out()},
       Summary(0, 0),
       2,
       "textswapc: " + In("zero.txt") +
           ": holds a NUL byte, not a text file\n"},
      {"a missing output directory under -s",
       {"-s", In("a.txt"), missing_dir, Ini()},
       "",
       1,
       "textswapc: " + missing_dir + Sep() +
           "a.txt: output directory does not exist\n"},
      {"extra arguments",
       {"-s", In("a.txt"), Out(), Ini(), "d", "e", "f"},
       "",
       0,
       "textswapc: d: extra argument ignored, and 2 more after it\n"},
      {"extra arguments, -n taking no slot",
       {"-s", "-n", In("a.txt"), Out(), Ini(), "d", "e"},
       "\n--- " + In("a.txt") + "\n+++ " + OutFile("a.txt") +
           "\n@@ -1 +1 @@\n-cat\n+dog\n",
       0,
       "textswapc: d: extra argument ignored, and 1 more after it\n"},
      {"one extra argument",
       {"-s", In("a.txt"), Out(), Ini(), "d"},
       "",
       0,
       "textswapc: d: extra argument ignored\n"},
      {"a directory that cannot be listed",
       {long_dir + Sep() + "*.txt;" + In("a.txt"), Out()},
       report + Summary(1, 1),
       1,
       "textswapc: " + long_dir + Sep() +
           "*.txt: " + platform::ErrorText(too_long) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A leftover output would bring up the overwrite question and put its text into the compared
    // output.
    std::filesystem::remove(OutFile("a.txt"));
    // The usage screen reads one answer before the run ends.
    ScriptedConsole console({"anything"});
    EXPECT_EQ(Run(c.args, console), c.exit_code);
    EXPECT_EQ(console.output(), c.output);
    EXPECT_EQ(console.errors(), c.errors);
  }
  // Covers the whole table: neither a pattern nor an outdir that names this directory may create
  // it.
  EXPECT_FALSE(std::filesystem::exists(missing_dir));
}

// The code page's lead bytes are the text's: paths are UTF-8 or bytes, in
// which a separator after any byte is a separator.
TEST_F(RunTextSwapTest, PathsTakeNoLeadBytesOfTheText) {
  WriteFileBytes(In("a.txt"), "cat\n");
  // 0x83 leads, as in code page 932, and ends the UTF-8 of U+0103.
  const std::string outdir = Out() + "\xC4\x83";
  // A path built from char8_t is taken as UTF-8 on every platform; one built from plain char would
  // be read in the code page on Windows.
  ASSERT_TRUE(std::filesystem::create_directory(
      std::u8string(outdir.begin(), outdir.end())));
  ScriptedConsole console({""});
  // Built here because Run passes no lead bytes.
  Context context{console, case_map_, test_support::LeadBytesOf({0x83}),
                  platform::NativePathStyle()};
  EXPECT_EQ(
      RunTextSwap({Program(), "-y", "-s", In("a.txt"), outdir, Ini()}, context),
      0);
  EXPECT_EQ(console.errors(), "");
  EXPECT_EQ(ReadFileBytes(outdir + (context.path_style.windows ? "\\" : "/") +
                          "a.txt"),
            "dog\r\n");
}

TEST_F(RunTextSwapTest, UnreadableOptionsFileIsAMissingOne) {
  WriteFileBytes(In("a.txt"), "cat\n");
  // Found by the search, but the read fails: each is what a user meets.
  std::vector<std::string> paths;
  const std::string no_access = dir_.Join("locked.ini");
  WriteFileBytes(no_access, "[REPLACE]\nIn1=cat\nOut1=dog\n");
  // Root reads a file without permissions all the same (and Windows a
  // read-only one); a file held open without sharing is the Windows
  // build's own test.
  std::filesystem::permissions(no_access, std::filesystem::perms::none);
  // Used only where the read really fails for the current user.
  if (!platform::LoadFile(no_access)) paths.push_back(no_access);
  // Says it is empty, then delivers bytes: unreadable as a file, for root
  // too (and under Wine, where the Linux root is a drive).
  if (std::filesystem::exists("/proc/self/status"))
    paths.push_back("/proc/self/status");
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    platform::Error error;
    // Fetches the error for the expected line by the same failing call, and makes sure that the
    // path is still unreadable.
    ASSERT_FALSE(platform::LoadFile(path, &error));
    ScriptedConsole console({""});
    EXPECT_EQ(Run({"-y", In("a.txt"), Out(), path}, console), 2);
    EXPECT_EQ(console.output(), kUsageText);
    EXPECT_EQ(console.errors(),
              "textswapc: " + path + ": " + platform::ErrorText(error) + "\n");
    // The options are read before any file is touched, so not even -y leads to an output.
    EXPECT_FALSE(std::filesystem::exists(OutFile("a.txt")));
  }
  // Makes the file writable again before the fixture is torn down, since Windows refuses to delete
  // a read-only one.
  std::filesystem::permissions(no_access, std::filesystem::perms::owner_all);
}

TEST_F(RunTextSwapTest, HelpAndVersionAloneAnswerAndEnd) {
  // The help answer is the usage text without the closing prompt and the line feed before it. The
  // usage screen waits for a key, but help ends at once, so it must not ask for one.
  std::string help = kUsageText;
  help.resize(help.size() - std::string("\n Press Enter... ").size());
  struct Case {
    const char* arg;
    std::string output;
  };
  std::vector<Case> cases = {
      {"--help", help},
      {"-h", help},
      {"--version", "textswapc 1.0.0\n"},
  };
  // Elsewhere /? is an ordinary pattern: names of one character in the root directory.
  if (platform::NativePathStyle().windows) cases.push_back({"/?", help});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    ScriptedConsole console;
    EXPECT_EQ(Run({c.arg}, console), 0);
    EXPECT_EQ(console.output(), c.output);
    EXPECT_EQ(console.errors(), "");
    EXPECT_EQ(console.reads() + console.waits(), 0);
  }
  // Guards the cut above: these nine characters are the last line of the text with its line feed,
  // so exactly the prompt was removed.
  EXPECT_EQ(help.substr(help.size() - 9), "\n   ;...\n");
  // Anywhere but alone they are what they always were: a pattern here.
  ScriptedConsole console;
  // With an outdir after it, --help is an inpath. It has no wildcards and no such file exists, so
  // the reason is the system's text for a missing file, and the exit code stays 0.
  EXPECT_EQ(Run({"-s", "--help", Out(), Ini()}, console), 0);
  EXPECT_EQ(console.errors(),
            "textswapc: --help: " + NotFoundText("--help") + "\n");
}

TEST_F(RunTextSwapTest, FilesComeInNameOrder) {
  // Created out of order, so that a listing in order of creation would not pass for a sorted one.
  for (const char* name : {"b.txt", "a.txt", "B.txt", "c.txt"})
    WriteFileBytes(In(name), "cat\n");
  ScriptedConsole console;
  EXPECT_EQ(Run({In("*.txt"), Out(), Ini()}, console), 0);
  std::vector<std::string> order;
  // Collects the order from the reports: each mention of the output directory is followed by a
  // separator and a name, and every name here is five characters long.
  for (size_t at = 0;
       (at = console.output().find(Out(), at)) != std::string::npos;
       at += Out().size())
    order.push_back(console.output().substr(at + Out().size() + 1, 5));
  if (platform::NativePathStyle().windows) {
    // What FindFirstFileA gives, whatever that is; each file once.
    std::sort(order.begin(), order.end());
    // b.txt and B.txt are one file where case is ignored, which leaves three; where they are
    // distinct, the negation adds 1 and makes four.
    EXPECT_EQ(order.size(),
              3u + !std::filesystem::equivalent(In("b.txt"), In("B.txt")));
  } else {
    // The order is that of the bytes, in which capitals come before small letters: B is 0x42 and a
    // is 0x61.
    EXPECT_EQ(order,
              (std::vector<std::string>{"B.txt", "a.txt", "b.txt", "c.txt"}));
  }
}

}  // namespace
}  // namespace textswap
