// The dry run (-n) through the whole driver: what it shows, that it
// touches nothing, and that it counts as the real run does.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "replace/run/driver.h"
#include "replace/run/line_chunks.h"
#include "test_support/ascii_upper.h"
#include "test_support/expected_texts.h"
#include "test_support/scripted_console.h"
#include "test_support/temp_dir.h"

namespace textswap {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;
using test_support::ScriptedConsole;
using test_support::WriteFileBytes;
using Args = std::vector<std::string>;
using Tree = std::map<std::string, std::string>;

// What one run of the driver left behind, held by value so that it outlives the console. The first
// test holds reads against the number of scripted answers, so an answer left over shows up as well
// as a wrong text.
struct Outcome {
  int exit_code;
  std::string out, errors;
  int reads;
};

// gtest builds a new fixture for each test, so no test sees another's directory. Within one test
// the cases share the directory, which is why they call Prepare before they run.
class DryRunTest : public ::testing::Test {
 protected:
  DryRunTest() : case_map_(test_support::AsciiUpper, {}) {}

  // In() and Out() end with a separator, so a test appends a file name directly and gets the path
  // just as the headings and reports print it.
  std::string In() const { return dir_.Join("in") + Sep(); }
  std::string Out() const { return dir_.Join("out") + Sep(); }
  std::string Ini() const { return dir_.Join("t.ini"); }
  static std::string Sep() {
    return platform::NativePathStyle().windows ? "\\" : "/";
  }

  // Every file under the test directory with its bytes.
  Tree Snapshot() const {
    // Paths are the keys, so comparing two snapshots finds a file that was added, removed or
    // rewritten. Times are not part of it.
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      // A directory gets a marker in place of bytes, so that creating even an empty one makes the
      // snapshots differ.
      tree[entry.path().string()] = entry.is_regular_file()
                                        ? ReadFileBytes(entry.path().string())
                                        : "<directory>";
    }
    return tree;
  }

  // Fresh in/ and out/ holding `files` (name under the test directory,
  // bytes), and the options file.
  void Prepare(const Tree& files, const std::string& table) {
    // Clears what the case before left. An output written by its real run would otherwise count as
    // an existing output and bring a question the next case has no answer for.
    for (const auto& entry : fs::directory_iterator(dir_.path()))
      fs::remove_all(entry.path());
    fs::create_directory(dir_.Join("in"));
    fs::create_directory(dir_.Join("out"));
    // The table's lines are appended under the last section, so callers pass just the In and Out
    // pairs. The file lies beside in/ and out/, out of reach of the patterns but within
    // Snapshot().
    WriteFileBytes(Ini(), "[OPTIONS]\nCase=1\n[REPLACE]\n" + table);
    for (const auto& [name, bytes] : files) {
      // Names are given with "/" on all platforms and turned into the native separator here, so
      // they agree with In() and Out().
      std::string path = dir_.Join(name);
      for (char& c : path)
        if (c == '/') c = Sep()[0];
      // Makes the parents that are not there yet, such as in2 or in/s/t. For a file directly in
      // in/ this does nothing.
      fs::create_directories(fs::path(path).parent_path());
      WriteFileBytes(path, bytes);
    }
  }

  // One run with a console and a context of its own, so no answers or output carry over. The
  // program's name goes in front of `tail`, as in a real argument list. colour_wanted is left
  // unset here; the colour test builds its own context for that.
  Outcome Run(Args tail, std::vector<std::string> answers) {
    ScriptedConsole console(std::move(answers));
    Args args{dir_.Join("textswapc")};
    args.insert(args.end(), tail.begin(), tail.end());
    Context context{console, case_map_, {}, platform::NativePathStyle()};
    const int code = RunTextSwap(args, context);
    return {code, console.output(), console.errors(), console.reads()};
  }

  test_support::TempDir dir_;
  CaseMap case_map_;
};

std::string Report(const std::string& path, int changes) {
  return test_support::Report(path, changes);
}

// What closes the output of a run without -s: Ended(2, 1) is the summary of two files and one
// change, then the prompt to press Enter. The -s cases expect neither.
std::string Ended(int files, int changes) {
  return test_support::Summary(files, changes) + test_support::kPressEnter;
}

// Each case is run twice on the same files, dry and then real. The dry run is checked against the
// text written out in the case, the real run against the dry one.
TEST_F(DryRunTest, ShowsTheChangesTouchesNothingAndCountsAsTheRealRun) {
  const std::string in = In(), out = Out();
  // The blank line in front belongs to the diff. Two lines on both sides give "-1,2 +1,2"; in
  // diff_b a single line is written "-1 +1", without its count. diff_b has one changed line but
  // two changes, so counting lines instead of replacements would fail.
  const std::string diff_a = "\n--- " + in + "a.txt\n+++ " + out +
                             "a.txt\n@@ -1,2 +1,2 @@\n-cat\n+dog\n same\n";
  const std::string diff_b = "\n--- " + in + "b.txt\n+++ " + out +
                             "b.txt\n@@ -1 +1 @@\n-cat cat\n+dog dog\n";
  // The inpath may hold several patterns parted by ";". real_answers differs from answers where
  // the real run alone asks, as it does before it overwrites out/a.txt.
  struct Case {
    const char* name;
    Tree files;
    Args switches;  // before inpath; the real run is given them less -n
    std::string inpath, outdir;
    std::vector<std::string> answers, real_answers;
    std::string shown;
    int exit_code;
    bool reason;  // a line on standard error
  };
  // The exit code is 0 when nothing failed, 1 when a failure was passed over (answer "y", or -s),
  // and 2 when it ended the run (answer "n", or -y). Inputs that are no text hold a NUL, so their
  // strings are built with an explicit length of 5; without it they would stop at "cat".
  const Case cases[] = {
      {"new outputs; line ends alone are no change",
       {{"in/a.txt", "cat\nsame\n"}, {"in/c.txt", "none\nat all"}},
       {"-n"},
       in + "*.txt",
       out,
       {},
       {},
       diff_a + Report(out + "a.txt", 1) + Report(out + "c.txt", 0) +
           Ended(2, 1),
       0,
       false},
      {"either case",
       {{"in/a.txt", "cat\nsame\n"}},
       {"-N"},
       in + "*.txt",
       out,
       {},
       {},
       diff_a + Report(out + "a.txt", 1) + Ended(1, 1),
       0,
       false},
      {"an existing output is not asked about",
       {{"in/a.txt", "cat\nsame\n"}, {"out/a.txt", "old\n"}},
       {"-n"},
       in + "*.txt",
       out,
       {},
       {"y"},
       diff_a + Report(out + "a.txt", 1) + Ended(1, 1),
       0,
       false},
      {"-s: an existing output left alone, no reports",
       {{"in/a.txt", "cat\nsame\n"},
        {"in/b.txt", "cat cat\n"},
        {"out/a.txt", "old\n"}},
       {"-n", "-s"},
       in + "*.txt",
       out,
       {},
       {},
       diff_b,
       0,
       false},
      {"-s: a second input of the same name fails as the real run's does",
       {{"in/b.txt", "cat cat\n"}, {"in2/b.txt", "cat\n"}},
       {"-n", "-s"},
       in + "b.txt;" + dir_.Join("in2") + Sep() + "b.txt",
       out,
       {},
       {},
       diff_b,
       1,
       true},
      {"in place",
       {{"in/b.txt", "cat cat\n"}},
       {"-n"},
       in + "b.txt",
       dir_.Join("in"),
       {},
       {"y"},
       "\n--- " + in + "b.txt\n+++ " + in +
           "b.txt\n@@ -1 +1 @@\n-cat cat\n+dog dog\n" +
           Report(in + "b.txt", 2) + Ended(1, 2),
       0,
       false},
      {"no text: the load-failure question, nothing shown",
       {{"in/a.txt", std::string("cat\0\n", 5)}, {"in/b.txt", "cat cat\n"}},
       {"-n"},
       in + "a.txt;" + in + "b.txt",
       out,
       {"n"},
       {"n"},
       test_support::LoadFailureQuestion(in + "a.txt") + Ended(0, 0),
       2,
       true},
      {"after a failure question, the next diff starts on a line of its own",
       {{"in/a.txt", std::string("cat\0\n", 5)}, {"in/b.txt", "cat cat\n"}},
       {"-n"},
       in + "a.txt;" + in + "b.txt",
       out,
       {"y"},
       {"y"},
       test_support::LoadFailureQuestion(in + "a.txt") + diff_b +
           Report(out + "b.txt", 2) + Ended(1, 2),
       1,
       true},
      {"a pattern that meets an output the real run would have written",
       {{"in/a.txt", "cat\nsame\n"}},
       {"-n"},
       in + "*.txt;" + out + "*.txt",
       out,
       {},
       {},
       diff_a + Report(out + "a.txt", 1) + Ended(1, 1),
       0,
       false},
      {"a missing output directory: the save-failure question",
       {{"in/a.txt", "cat\n"}, {"in/b.txt", "cat cat\n"}},
       {"-n"},
       in + "a.txt;" + in + "b.txt",
       dir_.Join("none"),
       {"y", "n"},
       {"y", "n"},
       test_support::SaveFailureQuestion(dir_.Join("none") + Sep() + "a.txt") +
           test_support::SaveFailureQuestion(dir_.Join("none") + Sep() +
                                             "b.txt") +
           Ended(0, 0),
       2,
       true},
      {"-s: a save that would fail is passed over, exit code 1",
       {{"in/a.txt", "cat\n"}, {"in/b.txt", "cat cat\n"}},
       {"-n", "-s"},
       in + "a.txt;" + in + "b.txt",
       dir_.Join("none"),
       {},
       {},
       "",
       1,
       true},
      {"-r: a new directory is shown just before the first file it gets",
       {{"in/s/a.txt", std::string("cat\0\n", 5)}, {"in/s/b.txt", "cat cat\n"}},
       {"-n", "-r"},
       in + "*.txt",
       out,
       {"y"},
       {"y"},
       test_support::LoadFailureQuestion(in + "s" + Sep() + "a.txt") +
           "\nNew directory: " + out + "s" + Sep() + "\n" + "\n--- " + in +
           "s" + Sep() + "b.txt\n+++ " + out + "s" + Sep() +
           "b.txt\n@@ -1 +1 @@\n-cat cat\n+dog dog\n" +
           Report(out + "s" + Sep() + "b.txt", 2) + Ended(1, 2),
       1,
       true},
      {"-r: no new directory that no file would go into",
       {{"in/s/t/a.txt", std::string("cat\0\n", 5)}},
       {"-n", "-r", "-y"},
       in + "*.txt",
       out,
       {},
       {},
       Ended(0, 0),
       2,
       true},
      {"-y: a load failure ends the run unasked",
       {{"in/a.txt", std::string("cat\0\n", 5)}},
       {"-n", "-y"},
       in + "a.txt",
       out,
       {},
       {},
       Ended(0, 0),
       2,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c.files, "In1=cat\nOut1=dog\n");
    // Taken after Prepare and before the dry run, so that any difference later is the dry run's
    // doing.
    const Tree before = Snapshot();
    Args args = c.switches;
    args.insert(args.end(), {c.inpath, c.outdir, Ini()});
    // The dry run has to come first: the real one writes outputs, and the snapshot would no longer
    // match.
    const Outcome dry = Run(args, c.answers);
    EXPECT_EQ(dry.out, c.shown);
    EXPECT_EQ(dry.exit_code, c.exit_code);
    EXPECT_EQ(dry.reads, static_cast<int>(c.answers.size()));
    EXPECT_EQ(!dry.errors.empty(), c.reason) << dry.errors;
    EXPECT_EQ(Snapshot(), before);

    // The other switches stay, so the two runs differ in nothing but -n. The files need no second
    // Prepare, as the snapshot has just been compared.
    std::erase_if(args,
                  [](const std::string& a) { return a == "-n" || a == "-N"; });
    const Outcome real = Run(args, c.real_answers);
    EXPECT_EQ(real.exit_code, dry.exit_code);
    EXPECT_EQ(real.errors, dry.errors);
    // The same summary: the same files and changes counted.
    const auto tail = [](const std::string& text) {
      // Starts five characters before the phrase, so that what stands just in front of it is
      // compared too, while the diffs and questions before it are left out. A text without the
      // phrase gives an empty string, so after a dry run with -s the real run must show no summary
      // either.
      const std::size_t at = text.rfind(" file(s) processed.");
      return at == std::string::npos ? std::string() : text.substr(at - 5);
    };
    EXPECT_EQ(tail(real.out), tail(dry.out));
  }
}

TEST_F(DryRunTest, ColourOnlyWhereTheConsoleSaysSo) {
  Prepare({{"in/a.txt", "cat\n"}}, "In1=cat\nOut1=dog\n");
  // With -s there are no reports or summary to search through besides the diff.
  const Args args{"-n", "-s", In() + "a.txt", Out(), Ini()};
  ScriptedConsole console;
  Context context{console, case_map_, {}, platform::NativePathStyle()};
  context.colour_wanted = [] { return true; };
  Args full{dir_.Join("textswapc")};
  full.insert(full.end(), args.begin(), args.end());
  EXPECT_EQ(RunTextSwap(full, context), 0);
  // 31 is red and 32 is green; the colour is reset before the line feed, so it does not run on
  // into the next line.
  EXPECT_NE(console.output().find("\x1b[31m-cat\x1b[m\n"), std::string::npos)
      << console.output();
  EXPECT_NE(console.output().find("\x1b[32m+dog\x1b[m\n"), std::string::npos);
  // Asked only by a dry run.
  ScriptedConsole real_console;
  Context real_context{
      real_console, case_map_, {}, platform::NativePathStyle()};
  // The callback itself fails the test, so a real run that so much as asks is caught, whatever it
  // then does with the answer.
  real_context.colour_wanted = [] {
    ADD_FAILURE() << "a real run asked for colours";
    return true;
  };
  Args real{dir_.Join("textswapc"), "-s", In() + "a.txt", Out(), Ini()};
  EXPECT_EQ(RunTextSwap(real, real_context), 0);
}

// A console shows the names as the program's text and the lines in the
// encoding of their file.
TEST_F(DryRunTest, LinesGoOutInTheEncodingOfTheirFileAndNamesApart) {
  // The console keeps file lines apart from other output, with their encoding. Plain ASCII counts
  // as kAnsi, and UTF-16 is shown as UTF-8. The UTF-16 literal is split after \xFE because the "c"
  // would otherwise be read as another hex digit; its length of 10 is the mark's two bytes and
  // four units of two.
  const struct {
    const char* name;
    std::string bytes;
    common::TextEncoding shown;
    std::string lines;
  } cases[] = {
      {"ansi.txt", "cat\n", common::TextEncoding::kAnsi, "-cat\n+dog\n"},
      {"utf8.txt", "caf\xC3\xA9 cat\n", common::TextEncoding::kUtf8,
       "-caf\xC3\xA9 cat\n+caf\xC3\xA9 dog\n"},
      {"utf16.txt",
       std::string("\xFF\xFE"
                   "c\0a\0t\0\n\0",
                   10),
       common::TextEncoding::kUtf8, "-cat\n+dog\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare({{std::string("in/") + c.name, c.bytes}}, "In1=cat\nOut1=dog\n");
    ScriptedConsole console;
    Context context{console, case_map_, {}, platform::NativePathStyle()};
    EXPECT_EQ(RunTextSwap({dir_.Join("textswapc"), "-n", "-s", In() + c.name,
                           Out(), Ini()},
                          context),
              0);
    // The names must not be in file_text(), which is compared whole; they are looked for in
    // output() below.
    EXPECT_EQ(console.file_text(), "@@ -1 +1 @@\n" + c.lines);
    EXPECT_EQ(console.file_encoding(), c.shown);
    EXPECT_NE(console.output().find("\n--- " + In() + c.name + "\n+++ " +
                                    Out() + c.name + "\n"),
              std::string::npos)
        << console.output();
  }
}

// UTF-16 LE with its mark, of UTF-8 text that is ASCII.
std::string Utf16Of(const std::string& ascii) {
  // "a\n" becomes FF FE 61 00 0A 00. The zero high byte is right for ASCII alone. The braces make
  // a string of two characters; parentheses would mean a count and a fill character.
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

// The same text is run as UTF-8 and as UTF-16 under the same name, so the two outputs must be
// equal byte for byte.
TEST_F(DryRunTest, AUtf16FileIsShownAsItsTextInUtf8) {
  // A line longer than the diff holds is read again by its offset in the
  // text, not in the file.
  const std::string long_line(kChunkSize + 100, 'x');
  // The long line begins at offset 6 in the text but at 14 in the UTF-16 file: two bytes of mark
  // and six units of two. Mixing up the two offsets would show the wrong bytes.
  const std::string text = "a cat\n" + long_line + " cat\r\nend\n";
  for (const bool long_lines : {false, true}) {
    SCOPED_TRACE(long_lines ? "a long line" : "short lines");
    const std::string shown = long_lines ? text : "a cat\nend\n";
    Prepare({{"in/a.txt", shown}}, "In1=cat\nOut1=dog\n");
    const Outcome utf8 = Run({"-n", "-s", In() + "a.txt", Out(), Ini()}, {});
    Prepare({{"in/a.txt", Utf16Of(shown)}}, "In1=cat\nOut1=dog\n");
    const Outcome utf16 = Run({"-n", "-s", In() + "a.txt", Out(), Ini()}, {});
    EXPECT_EQ(utf16.out, utf8.out);
    // Two runs that both showed nothing would be equal as well, so the change itself is looked
    // for.
    EXPECT_NE(utf16.out.find("+a dog"), std::string::npos);
  }
}

TEST_F(DryRunTest, ALargeFileIsShownInHunksAsItIsRead) {
  // Past the size read at a time, with a change on each side of it.
  std::string text;
  while (text.size() < (std::size_t{3} << 20)) text += "plain line\n";
  // "plain line\n" is 11 bytes. The loop stops at 285976 lines, 3145736 bytes, the first multiple
  // of 11 not below 3 MiB.
  const std::size_t lines = text.size() / 11;
  text = "cat\n" + text + "cat\n";
  Prepare({{"in/big.txt", text}}, "In1=cat\nOut1=dog\n");
  const Outcome dry = Run({"-n", "-s", In() + "big.txt", Out(), Ini()}, {});
  // The file has lines + 2 lines, and the last hunk begins three lines of context before the last
  // one: 285978 - 3 = 285975, four lines in all.
  const std::string last = std::to_string(lines + 2 - 3);
  EXPECT_EQ(dry.out, "\n--- " + In() + "big.txt\n+++ " + Out() +
                         "big.txt\n@@ -1,4 +1,4 @@\n-cat\n+dog\n plain line\n"
                         " plain line\n plain line\n@@ -" +
                         last + ",4 +" + last +
                         ",4 @@\n plain line\n plain line\n"
                         " plain line\n-cat\n+dog\n");
  EXPECT_FALSE(fs::exists(Out() + "big.txt"));
}

TEST_F(DryRunTest, ALongLineIsReadAgainNotHeld) {
  // Past what the diff holds of a line.
  const std::string filler(kChunkSize + 100, 'x');
  const std::string in = In() + "a.txt", out = Out() + "a.txt";
  const std::string head = "\n--- " + in + "\n+++ " + out + "\n";
  struct Case {
    const char* name;
    std::string text, table, diff;
    int changes;
  };
  const Case cases[] = {
      {"a changed long line closes its hunk",
       "cat\n1\ncat" + filler + "\n2\ncat\n", "In1=cat\nOut1=dog\n",
       head + "@@ -1,3 +1,3 @@\n-cat\n+dog\n 1\n-cat" + filler + "\n+dog" +
           filler + "\n@@ -4,2 +4,2 @@\n 2\n-cat\n+dog\n",
       3},
      {"an unchanged long line is no context", "cat\n" + filler + "\ncat\n",
       "In1=cat\nOut1=dog\n",
       head + "@@ -1 +1 @@\n-cat\n+dog\n@@ -3 +3 @@\n-cat\n+dog\n", 2},
      {"a run of changes ending in a long last line without a line end",
       "cat\r\n" + filler + "cat", "In1=cat\nOut1=dog\n",
       head + "@@ -1,2 +1,2 @@\n-cat\n-" + filler +
           "cat\n\\ No newline at end of file\n+dog\n+" + filler + "dog\n",
       2},
      {"a long line whose line end alone changes", filler + "\r" + filler,
       "In1=cat\nOut1=dog\n", "", 0},
      {"a long line that grows at its end", filler + "Mr\n",
       "In1=Mr\nOut1=Mr.\n",
       head + "@@ -1 +1 @@\n-" + filler + "Mr\n+" + filler + "Mr.\n", 1},
      {"a long line that shrinks", "Mr." + filler + "\n", "In1=Mr.\nOut1=Mr\n",
       head + "@@ -1 +1 @@\n-Mr." + filler + "\n+Mr" + filler + "\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare({{"in/a.txt", c.text}}, c.table);
    const Tree before = Snapshot();
    const Outcome dry = Run({"-n", in, Out(), Ini()}, {});
    // EXPECT_EQ would print both texts on a failure, more than a megabyte each; this shows the
    // first 300 characters.
    EXPECT_TRUE(dry.out ==
                c.diff + Report(out, c.changes) + Ended(1, c.changes))
        << dry.out.substr(0, 300);
    EXPECT_EQ(dry.exit_code, 0);
    EXPECT_EQ(Snapshot(), before);
    // -y stands in for answers, since none are given. The real run must report the same count
    // without any diff.
    const Outcome real = Run({"-y", in, Out(), Ini()}, {});
    EXPECT_EQ(real.out, Report(out, c.changes) + Ended(1, c.changes));
  }
}

TEST_F(DryRunTest, ALastLineWithoutALineEndIsMarkedWhereItIsShown) {
  const std::string in = In() + "a.txt", out = Out() + "a.txt";
  const std::string head = "\n--- " + in + "\n+++ " + out + "\n";
  const std::string mark = "\\ No newline at end of file\n";
  struct Case {
    const char* name;
    std::string text, diff;
    int changes;
  };
  const Case cases[] = {
      {"changed", "cat\nb\nc cat",
       head + "@@ -1,3 +1,3 @@\n-cat\n+dog\n b\n-c cat\n" + mark + "+c dog\n",
       2},
      {"lone CRs between the lines", "a\rb\rc cat",
       head + "@@ -1,3 +1,3 @@\n a\n b\n-c cat\n" + mark + "+c dog\n", 1},
      // The real run gives it a line end: a change the hunk must carry.
      {"unchanged, in the context", "cat\nb\nc",
       head + "@@ -1,3 +1,3 @@\n-cat\n+dog\n b\n-c\n" + mark + "+c\n", 1},
      {"past the context", "cat\n1\n2\n3\n4",
       head + "@@ -1,4 +1,4 @@\n-cat\n+dog\n 1\n 2\n 3\n", 1},
      {"with a line end", "cat\nb\nc\n",
       head + "@@ -1,3 +1,3 @@\n-cat\n+dog\n b\n c\n", 1},
      {"nothing else changed", "b\nc", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare({{"in/a.txt", c.text}}, "In1=cat\nOut1=dog\n");
    const Outcome dry = Run({"-n", in, Out(), Ini()}, {});
    // The whole output is compared, so a mark in the wrong place or one too many fails as well.
    EXPECT_EQ(dry.out, c.diff + Report(out, c.changes) + Ended(1, c.changes));
  }
}

}  // namespace
}  // namespace textswap
