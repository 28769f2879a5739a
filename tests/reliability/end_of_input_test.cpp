// Every question meets the end of standard input, empty or closed.
#include "tests/reliability/fixture.h"

namespace reliability {
namespace {

// One way to make the program ask. Paths are relative to the case's own directory; the test puts
// its base in front of them.
struct Question {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  const char* dir_at_output;  // a directory in place of out/a.txt, or null
  const char* outdir;
  // The question's text, given the case's directory.
  std::string (*text)(const std::string& base);
  // The file the line on standard error names, or null; and why.
  const char* failed = nullptr;
  // Set together with failed; when both are null, standard error must stay empty.
  const char* why = nullptr;
};

// Each row leads to one question about a.txt. In the load failure, the explicit length 8 keeps the
// NUL and the bytes after it; without it the string would end after the first "cat". That row also
// has an old out/a.txt yet expects no overwrite question, so loading has to fail before that
// question is due.
const Question kQuestions[] = {
    {"overwrite",
     {{"in/a.txt", "cat\n"}, {"out/a.txt", "old\n"}},
     nullptr,
     "out",
     [](const std::string& base) {
       return OverwriteQuestion(base + "out/a.txt");
     }},
    {"load failure",
     {{"in/a.txt", std::string("cat\0cat\n", 8)}, {"out/a.txt", "old\n"}},
     nullptr,
     "out",
     [](const std::string& base) {
       return LoadFailureQuestion(base + "in/a.txt");
     },
     "in/a.txt",
     "holds a NUL byte, not a text file"},
    {"save failure, missing directory",
     {{"in/a.txt", "cat\n"}},
     nullptr,
     "out/missing",
     [](const std::string& base) {
       return SaveFailureQuestion(base + "out/missing/a.txt");
     },
     "out/missing/a.txt",
     "output directory does not exist"},
    {"save failure, directory at the output path",
     {{"in/a.txt", "cat\n"}},
     "out/a.txt",
     "out",
     [](const std::string& base) {
       return SaveFailureQuestion(base + "out/a.txt");
     },
     "out/a.txt",
     "is a directory"},
};

using EndOfInputTest = ReliabilityTest;

TEST_F(EndOfInputTest, EveryQuestionStopsTheRunWithNothingHalfWritten) {
  int n = 0;
  for (const bool closed : {false, true}) {
    for (const Question& q : kQuestions) {
      SCOPED_TRACE(std::string(q.name) + (closed ? ", stdin closed" : ""));
      // Four rows in two rounds give case0/ to case7/, so no case sees files left by an earlier
      // one.
      const std::string base = "case" + std::to_string(n++) + "/";
      MakeDir(base);
      MakeDir(base + "in");
      MakeDir(base + "out");
      Write(base + "in/b.txt", "cat\n");  // the run never gets here
      for (const auto& [name, bytes] : q.files) Write(base + name, bytes);
      if (q.dir_at_output) MakeDir(base + q.dir_at_output);
      // Names are compared as well as contents, so a leftover temporary file fails the test too.
      const std::vector<std::string> before = Entries(base + "out");
      // A directory has no bytes to compare, so a fixed word is used for it; the comparison of
      // entries still notices if it disappears.
      const auto output = [&] {
        return q.dir_at_output ? "<directory>" : Read(base + "out/a.txt");
      };
      const std::string old_output = output();

      std::optional<std::string> input;
      if (!closed) input = "";
      const Outcome o =
          Run({base + "in/a.txt;" + base + "in/b.txt", base + q.outdir,
               Options("[REPLACE]\nIn1=cat\nOut1=dog\n")},
              input);
      // For the load failure in the first round, n is 1 and the line reads "textswapc:
      // case1/in/a.txt: holds a NUL byte, not a text file".
      EXPECT_EXIT_SAYING(o, 2,
                         q.failed ? "textswapc: " + base + q.failed + ": " +
                                        q.why + "\n"
                                  : std::string());
      // The question once, then the summary and the final prompt.
      EXPECT_EQ(o.out,
                q.text(base) + Summary(0, 0) + test_support::kPressEnter);
      EXPECT_EQ(Entries(base + "out"), before);
      EXPECT_EQ(output(), old_output);
    }
  }
}

// Only b.txt has an old output, so a.txt is saved without a question and the run stops at b.txt.
// The summary counts one file and one change: the two matches in b.txt must not be added.
TEST_F(EndOfInputTest, RunStoppedAtTheSecondFileKeepsTheFirstWhole) {
  MakeDir("in");
  MakeDir("out");
  Write("in/a.txt", "cat\n");
  Write("in/b.txt", "cat cat\n");
  Write("out/b.txt", "old\n");
  const Outcome o = Run(
      {"in/a.txt;in/b.txt", "out", Options("[REPLACE]\nIn1=cat\nOut1=dog\n")},
      std::nullopt);
  EXPECT_CLEAN_EXIT(o, 2);
  EXPECT_EQ(Read("out/a.txt"), "dog\r\n");
  EXPECT_EQ(Read("out/b.txt"), "old\n");
  EXPECT_EQ(Entries("out"), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_NE(o.out.find(Summary(1, 1)), std::string::npos) << o.out;
}

TEST_F(EndOfInputTest, UsageScreenAndFinalWaitReturn) {
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "stdin closed" : "stdin empty");
    std::optional<std::string> input;
    if (!closed) input = "";
    const Outcome usage = Run({}, input);
    EXPECT_CLEAN_EXIT(usage, 2);
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // screen begins, not its full text.
    EXPECT_EQ(usage.out.rfind("\n Replace strings in text files:\n", 0), 0u);

    // The -y run below rewrites a.txt, so each round gets a fresh directory.
    MakeDir(closed ? "in1" : "in2");
    const std::string in = closed ? "in1/" : "in2/";
    Write(in + "a.txt", "cat\n");
    const std::string opts = Options("");
    const std::string no_pairs =
        "textswapc: " + opts +
        ": no pairs in [REPLACE]; files are copied unchanged\n";
    // Input and output directory are the same, so a.txt is its own existing output and the
    // unanswered question ends the run with 2.
    const Outcome done = Run({in + "a.txt", in, opts}, input);
    // the overwrite question of a.txt itself
    EXPECT_EXIT_SAYING(done, 2, no_pairs);
    // With -y no question is asked, and meeting the end of input at the final wait must not spoil
    // exit code 0.
    const Outcome forced = Run({"-y", in + "a.txt", in, opts}, input);
    EXPECT_EXIT_SAYING(forced, 0, no_pairs);
    // Even without pairs the file is written anew, with LF turned into CR LF, which shows that the
    // forced run did save.
    EXPECT_EQ(Read(in + "a.txt"), "cat\r\n");
  }
}

}  // namespace
}  // namespace reliability
