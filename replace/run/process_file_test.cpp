/*
 * Runs ProcessFile against real files in a temporary directory, with a scripted console that
 * supplies the answers and records output, errors and the number of reads. The fixture owns the
 * paths, the tables and the RunState, while Process builds a new Context for each call, so only
 * the disk and the RunState carry anything from one call to the next. Tests that loop over cases
 * therefore put back, at the top of each round, the files and state fields that the last round may
 * have changed. The last test leaves files aside and checks how RoomForNow nests in a Context.
 */
#include "replace/run/process_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/platform.h"
#include "test_support/ascii_upper.h"
#include "test_support/expected_texts.h"
#include "test_support/scripted_console.h"
#include "test_support/temp_dir.h"

namespace textswap {
namespace {

using test_support::ReadFileBytes;
using test_support::ScriptedConsole;
using test_support::WriteFileBytes;

using test_support::AsciiUpper;

class ProcessFileTest : public ::testing::Test {
 protected:
  // The input ends its lines with a bare LF and the expected outputs with CR LF, so a rewritten
  // file differs from an untouched one even on the line "no", where no pair matches.
  ProcessFileTest() : case_map_(AsciiUpper, {}) {
    source_ = dir_.Join("in.txt");
    output_ = dir_.Join("out.txt");
    WriteFileBytes(source_, "cat cat\nno\n");
  }

  // The Context starts with an empty input buffer, no workers and no make_room, so a case cannot
  // lean on what an earlier one left there.
  int Process(ScriptedConsole& console) {
    Context context{console, case_map_, {}, platform::NativePathStyle()};
    return ProcessFile(source_, output_, tables_, state_, context);
  }

  std::string OverwriteText() const {
    return test_support::OverwriteQuestion(output_);
  }
  std::string Report(int changes) const {
    return test_support::Report(output_, changes);
  }

  test_support::TempDir dir_;
  // Context holds only a reference to this map, so it has to outlive each Process call.
  CaseMap case_map_;
  // The same pair stands in both entries, so the expected text does not depend on which table the
  // file's encoding picks.
  const TextTables tables_{{{"cat"}, {"dog"}, {}, {}}, {{"cat"}, {"dog"}, {}, {}}};
  RunState state_;
  std::string source_, output_;
};

// TotalChanges starts at 5 to tell adding from assigning: two replacements give 7, while
// FileChanges is 2 for this file alone. With no output in place there is nothing to ask, hence no
// reads.
TEST_F(ProcessFileTest, WritesReportsAndCounts) {
  ScriptedConsole console;
  state_.TotalChanges = 5;
  EXPECT_EQ(Process(console), ResultYes);
  EXPECT_EQ(ReadFileBytes(output_), "dog dog\r\nno\r\n");
  EXPECT_EQ(ReadFileBytes(source_), "cat cat\nno\n");
  EXPECT_EQ(console.output(), Report(2));
  EXPECT_EQ(state_.FileChanges, 2);
  EXPECT_EQ(state_.TotalChanges, 7);
  EXPECT_EQ(state_.FileCount, 1);
  EXPECT_EQ(console.reads(), 0);
}

// An answer that is not understood puts the question again. In the fourth case "", "x" and " y"
// (the leading space counts) are each refused and "all" is taken: four reads, four questions, and
// RewriteAll set for the files to come. Running out of answers still costs one read and counts as
// cancel.
TEST_F(ProcessFileTest, OverwriteAnswers) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    int result;
    bool written;
    int asked;
    int rewrite_all;
  };
  const Case cases[] = {
      {"y", {"y"}, ResultYes, true, 1, 0},
      {"yes", {"yes"}, ResultYes, true, 1, 0},
      {"no leaves it alone", {"no"}, ResultYes, false, 1, 0},
      {"cancel", {"cancel"}, ResultCancel, false, 1, 0},
      {"others ask again", {"", "x", " y", "all"}, ResultYes, true, 4, 1},
      {"end of input cancels", {}, ResultCancel, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(output_, "old");
    // Without a fresh state the RewriteAll set by "all" would answer the next case's question, and
    // its cancel would never be seen.
    state_ = RunState{};
    ScriptedConsole console(c.answers);
    EXPECT_EQ(Process(console), c.result);
    EXPECT_EQ(ReadFileBytes(output_), c.written ? "dog dog\r\nno\r\n" : "old");
    EXPECT_EQ(console.reads(), c.asked);
    std::string expected_output;
    for (int i = 0; i < c.asked; ++i) expected_output += OverwriteText();
    if (c.written) expected_output += Report(2);
    EXPECT_EQ(console.output(), expected_output);
    EXPECT_EQ(state_.RewriteAll, c.rewrite_all);
    EXPECT_EQ(state_.FileCount, c.written ? 1 : 0);
    EXPECT_EQ(state_.TotalChanges, c.written ? 2 : 0);
  }
}

// Silent alone keeps an existing output and still returns ResultYes. The second half leaves Silent
// on and adds RewriteAll, which wins: the file is replaced, and Silent then only holds back the
// report.
TEST_F(ProcessFileTest, FlagsAnswerTheOverwriteQuestion) {
  WriteFileBytes(output_, "old");
  ScriptedConsole silent_console;
  state_.Silent = true;
  EXPECT_EQ(Process(silent_console), ResultYes);
  EXPECT_EQ(ReadFileBytes(output_), "old");
  EXPECT_EQ(silent_console.output(), "");
  EXPECT_EQ(state_.FileCount, 0);

  ScriptedConsole all_console;
  state_.RewriteAll = true;
  EXPECT_EQ(Process(all_console), ResultYes);
  EXPECT_EQ(ReadFileBytes(output_), "dog dog\r\nno\r\n");
  EXPECT_EQ(all_console.output(), "");  // silent: no report
  EXPECT_EQ(state_.FileCount, 1);
}

// An input that is its own output always exists, so the overwrite question comes even though no
// other file is at stake.
TEST_F(ProcessFileTest, InPlaceAsksThenReplacesTheInput) {
  output_ = source_;
  ScriptedConsole console({"y"});
  EXPECT_EQ(Process(console), ResultYes);
  EXPECT_EQ(ReadFileBytes(source_), "dog dog\r\nno\r\n");
  EXPECT_EQ(console.reads(), 1);
}

// The text rewritten must be the one on disk after the answer, not one read before the question.
// The same-size case shows that an equal length is not enough to take the file as unchanged: "cat
// cow" must give one change, not the two of "cat cat".
TEST_F(ProcessFileTest, AnEditSavedWhileTheQuestionWaitsIsWhatGetsRewritten) {
  struct Case {
    const char* name;
    std::string edit;  // what the file holds once the answer comes
    std::vector<std::string> answers;
    int result;
    std::string after;
    int changes;
  };
  const Case cases[] = {
      {"same size", "cat cow\nno\n", {"y"}, ResultYes, "dog cow\r\nno\r\n", 1},
      {"longer", "cat cat cat\n", {"y"}, ResultYes, "dog dog dog\r\n", 3},
      {"no longer text: the load-failure question",
       std::string("cat\0\n", 5),
       {"y", "n"},
       ResultNo,
       std::string("cat\0\n", 5),
       0},
  };
  output_ = source_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(source_, "cat cat\nno\n");
    // Where timestamps are coarse, an edit a moment later could carry the
    // same time; one made an hour later does not.
    std::filesystem::last_write_time(
        source_,
        std::filesystem::last_write_time(source_) - std::chrono::hours(1));
    state_ = RunState{};
    ScriptedConsole console(c.answers);
    // The edit lands on the first read, after the overwrite question was put. The NUL case reads a
    // second time, for the load failure, and that read edits nothing.
    console.OnRead([&](int read) {
      if (read == 1) WriteFileBytes(source_, c.edit);
    });
    EXPECT_EQ(Process(console), c.result);
    EXPECT_EQ(ReadFileBytes(source_), c.after);
    EXPECT_EQ(
        console.output(),
        OverwriteText() + (c.result == ResultYes
                               ? Report(c.changes)
                               : test_support::LoadFailureQuestion(source_)));
    EXPECT_EQ(state_.TotalChanges, c.changes);
    EXPECT_EQ(console.errors().find("NUL") != std::string::npos,
              c.result != ResultYes);
  }
}

// Silent does not answer this question, and RewriteAll answers it with no, so the run ends. An
// output is in place in each case, yet the expected text holds no overwrite question: the failed
// load comes first.
TEST_F(ProcessFileTest, LoadFailureQuestion) {
  struct Case {
    const char* name;
    bool missing;  // else: holds a NUL byte
    int rewrite_all, silent;
    std::vector<std::string> answers;
    int result;
    bool asked;
  };
  const Case cases[] = {
      {"y goes on", true, 0, 0, {"y"}, ResultYes, true},
      {"n ends", true, 0, 0, {"n"}, ResultNo, true},
      {"empty ends", true, 0, 0, {""}, ResultNo, true},
      {"end of input ends", true, 0, 0, {}, ResultNo, true},
      {"silent still asks", true, 0, 1, {"Y"}, ResultYes, true},
      {"rewrite all ends unasked", true, 1, 0, {}, ResultNo, false},
      {"NUL byte is refused", false, 0, 0, {"y"}, ResultYes, true},
  };
  // The wording of the reason belongs to the platform, so it is taken from a real failed load of
  // another missing file.
  platform::Error error;
  platform::LoadFile(dir_.Join("missing.txt"), &error);
  const std::string not_found = platform::ErrorText(error);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(source_);
    if (!c.missing) WriteFileBytes(source_, std::string("ab\0c\n", 5));
    WriteFileBytes(output_, "old");
    state_.RewriteAll = c.rewrite_all;
    state_.Silent = c.silent;
    state_.Failures = 0;
    ScriptedConsole console(c.answers);
    EXPECT_EQ(Process(console), c.result);
    EXPECT_EQ(console.output(),
              c.asked ? test_support::LoadFailureQuestion(source_) : "");
    EXPECT_EQ(ReadFileBytes(output_), "old");
    // Failures counts only what the run went on past; a failure that ends the run leaves it at 0.
    EXPECT_EQ(state_.Failures, c.result == ResultYes ? 1 : 0);
    EXPECT_EQ(state_.FileCount, 0);
    // Also where no question comes.
    EXPECT_EQ(console.errors(), "textswapc: " + source_ + ": " +
                                    (c.missing ? not_found
                                               : "holds a NUL byte, not a "
                                                 "text file") +
                                    "\n");
  }
}

// Where no overwrite question can come, the file is written as it is
// read; a NUL byte found after output has begun still makes it a load
// failure that leaves nothing behind, and it comes before a failed save.
TEST_F(ProcessFileTest, LateNulIsALoadFailureThatLeavesNothing) {
  // Lines of 12 bytes up to 3 MiB put 262144 good lines before the NUL.
  std::string content;
  while (content.size() < (std::size_t{3} << 20)) content += "cat and cat\n";
  // The length 9 is needed, as a plain C string would end at the NUL and drop "line".
  content += std::string("bad\0line\n", 9);
  WriteFileBytes(source_, content);
  struct Case {
    const char* name;
    std::string output;
    int rewrite_all;  // which ends the run unasked
  };
  // In place, the output exists, so RewriteAll is needed to keep the question away; it also turns
  // the load failure into ResultNo with no failure counted. The last output has no directory, so
  // both the load and the save would fail, and only the load may be told.
  const Case cases[] = {
      {"new output", dir_.Join("new.txt"), 0},
      {"in place", source_, 1},
      {"output that cannot be saved", dir_.Join("missing") + "/out.txt", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    output_ = c.output;
    state_.RewriteAll = c.rewrite_all;
    state_.Failures = 0;
    ScriptedConsole console({"y"});
    EXPECT_EQ(Process(console), c.rewrite_all ? ResultNo : ResultYes);
    EXPECT_EQ(console.output(),
              c.rewrite_all ? "" : test_support::LoadFailureQuestion(source_));
    EXPECT_EQ(state_.Failures, c.rewrite_all ? 0 : 1);
    EXPECT_EQ(state_.FileCount, 0);
    EXPECT_EQ(console.errors(), "textswapc: " + source_ +
                                    ": holds a NUL byte, not a text file\n");
    // Compared inside EXPECT_TRUE, so that a mismatch does not print megabytes of text.
    EXPECT_TRUE(ReadFileBytes(source_) == content);
    std::vector<std::string> names;
    // The whole directory is listed, since a leftover could be a temporary file under a name the
    // test does not know.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"in.txt"});
  }
}

// Unlike a failed load, a failed save is passed over without a question under both Silent and
// RewriteAll, and counted in Failures. TotalChanges is set to 12 so that replacements made before
// the save failed would show if they were kept.
TEST_F(ProcessFileTest, SaveFailureRollsBackAndAsks) {
  struct Case {
    const char* name;
    int rewrite_all, silent;
    std::vector<std::string> answers;
    int result;
    bool asked;
  };
  const Case cases[] = {
      {"y goes on", 0, 0, {"y"}, ResultYes, true},
      {"n ends", 0, 0, {"n"}, ResultNo, true},
      {"x ends", 0, 0, {"x"}, ResultNo, true},
      {"silent goes on", 0, 1, {}, ResultYes, false},
      {"rewrite all goes on", 1, 0, {}, ResultYes, false},
  };
  output_ = dir_.Join("missing") + "/out.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state_.RewriteAll = c.rewrite_all;
    state_.Silent = c.silent;
    state_.TotalChanges = 12;
    state_.Failures = 0;
    ScriptedConsole console(c.answers);
    EXPECT_EQ(Process(console), c.result);
    EXPECT_EQ(console.output(),
              c.asked ? test_support::SaveFailureQuestion(output_) : "");
    EXPECT_EQ(state_.TotalChanges, 12);
    EXPECT_EQ(state_.FileChanges, 0);
    EXPECT_EQ(state_.FileCount, 0);
    EXPECT_EQ(state_.Failures, c.result == ResultYes ? 1 : 0);
    // -s and -y answer the question, not the reason.
    EXPECT_EQ(console.errors(),
              "textswapc: " + output_ + ": output directory does not exist\n");
    // The directory must not be made on the way; the later rounds also rely on it being absent.
    EXPECT_FALSE(std::filesystem::exists(dir_.Join("missing")));
  }
}

// The single answer "n" goes to the save question: a directory is not something to overwrite, so
// that question is skipped. The listing shows that the failed save left no extra entry.
TEST_F(ProcessFileTest, DirectoryAtOutputPathIsNotAskedAndFailsTheSave) {
  std::filesystem::create_directory(output_);
  ScriptedConsole console({"n"});
  EXPECT_EQ(Process(console), ResultNo);
  EXPECT_EQ(console.output(), test_support::SaveFailureQuestion(output_));
  EXPECT_EQ(console.errors(), "textswapc: " + output_ + ": is a directory\n");
  EXPECT_TRUE(std::filesystem::is_directory(output_));
  EXPECT_EQ(test_support::ListDirectory(dir_.path()),
            (std::vector<std::string>{"in.txt", "out.txt"}));
}

// Empty input is still a file to write: the output is made, with no line ending added, and
// reported with 0 changes.
TEST_F(ProcessFileTest, EmptyInputGivesEmptyOutputAndZeroReport) {
  WriteFileBytes(source_, "");
  ScriptedConsole console;
  EXPECT_EQ(Process(console), ResultYes);
  EXPECT_EQ(ReadFileBytes(output_), "");
  EXPECT_EQ(console.output(), Report(0));
}

// The inner object hides the outer's function and puts it back when it ends, so make_room gives
// false, then true. The throw unwinds the outer one as well, after which the function is empty;
// the last check tests it without calling it, as calling an empty std::function throws.
TEST_F(ProcessFileTest, RoomForNowEndsWithItsScopeEvenOnAThrow) {
  ScriptedConsole console;
  Context context{console, case_map_, {}, platform::NativePathStyle()};
  try {
    const RoomForNow outer(context, [] { return true; });
    {
      const RoomForNow inner(context, [] { return false; });
      EXPECT_FALSE(context.make_room());
    }
    EXPECT_TRUE(context.make_room());
    throw std::runtime_error("the file in turn failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(context.make_room);
}

}  // namespace
}  // namespace textswap
