/*
 * Checks the quoting in two ways: against the exact text expected, and by splitting that text with
 * CRuntimeArguments and comparing the result with the arguments that went in. The first check pins
 * the form, the second shows that the form means the same to a reader of the command line.
 * Double-byte cases use small made-up lead byte tables, so they don't depend on the code page of
 * the machine. The rest covers which names count as batch files, which commands are refused and
 * where the length limit falls.
 */
#include "common/argument_quoting.h"

#include <gtest/gtest.h>

#include <random>

#include "test_support/c_runtime_split.h"
#include "test_support/lead_bytes.h"

namespace common {
namespace {

using Args = std::vector<std::string>;

// The first element of each command is the program, which BuildParameters leaves out, so the split
// is compared with the elements from the second on.
TEST(BuildParameters, Cases) {
  struct Case {
    const char* name;
    Args command;
    std::string expected;
  };
  const Case cases[] = {
      {"file only", {"p.exe"}, ""},
      {"plain argument as before",
       {"c:\\python3\\python.exe", "myscript.py"},
       "myscript.py"},
      {"joined by one blank", {"p", "a", "b"}, "a b"},
      {"blank", {"p", "my script.py"}, "\"my script.py\""},
      {"tab", {"p", "a\tb"}, "\"a\tb\""},
      {"newline", {"p", "a\nb"}, "\"a\nb\""},
      {"vertical tab", {"p", "a\vb"}, "\"a\vb\""},
      {"empty", {"p", "", "x"}, "\"\" x"},
      {"inner quote", {"p", "a\"b"}, "\"a\\\"b\""},
      {"quote alone", {"p", "\""}, "\"\\\"\""},
      {"backslashes not before a quote stay",
       {"p", "C:\\dir\\", "a\\\\b c"},
       "C:\\dir\\ \"a\\\\b c\""},
      {"backslash before closing quote doubled",
       {"p", "sp tr\\"},
       "\"sp tr\\\\\""},
      {"backslashes before inner quote", {"p", "x\\\"y"}, "\"x\\\\\\\"y\""},
      {"wildcards and option-like", {"p", "*.txt", "-h", "/?"}, "*.txt -h /?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string parameters = BuildParameters(c.command, {});
    EXPECT_EQ(parameters, c.expected);
    EXPECT_EQ(test_support::CRuntimeArguments(parameters),
              Args(c.command.begin() + 1, c.command.end()));
  }
}

TEST(BuildParameters, NothingIsCutOrDropped) {
  Args command{"p"};
  // Letters 'a' to 't', none of which needs quotes, so the length is exact: 20 arguments of 1000
  // bytes and 19 blanks between them.
  for (int i = 0; i < 20; ++i) command.push_back(std::string(1000, 'a' + i));
  const std::string parameters = BuildParameters(command, {});
  EXPECT_EQ(parameters.size(), 20 * 1000 + 19u);
  EXPECT_EQ(test_support::CRuntimeArguments(parameters),
            Args(command.begin() + 1, command.end()));
}

TEST(BuildParameters, RoundTripsThroughTheCRuntimeSplit) {
  // A fixed seed, so that a failure comes back on the next run of the same build.
  std::mt19937 rng(12345);
  // The bytes that interact in quoting, and two plain letters to separate them. Lengths start at
  // 0, so empty arguments, which must come out as a pair of quotes, are drawn too.
  const std::string alphabet = " \t\"\\ab";
  std::uniform_int_distribution<int> pick(
      0, static_cast<int>(alphabet.size()) - 1);
  std::uniform_int_distribution<int> count(0, 5);
  std::uniform_int_distribution<int> length(0, 8);
  for (int round = 0; round < 5000; ++round) {
    Args command{"p"};
    for (int n = count(rng); n > 0; --n) {
      std::string arg;
      for (int k = length(rng); k > 0; --k) arg.push_back(alphabet[pick(rng)]);
      command.push_back(arg);
    }
    const std::string parameters = BuildParameters(command, {});
    // Stops at the first bad round and prints its parameters, instead of repeating the failure
    // thousands of times.
    ASSERT_EQ(test_support::CRuntimeArguments(parameters),
              Args(command.begin() + 1, command.end()))
        << "parameters: [" << parameters << "]";
  }
}

// A fake double-byte code page: 0x83 leads, so "\x83\\" is one character
// whose second byte is a backslash (ソ in code page 932).
LeadBytes FakeLeadBytes() { return test_support::LeadBytesOf({0x83}); }

TEST(BuildParameters, SecondBytesAreNoBackslashesOrQuotes) {
  struct Case {
    const char* name;
    std::string arg;
    std::string expected;
  };
  // In "quote after" the bytes are 83 5C 22: the 5C belongs to the character, so the run of
  // backslashes is empty and the quote gets just its own one. In "backslash after" the second 5C
  // is a real backslash before the closing quote and is doubled, which gives 83 5C 5C 5C.
  const Case cases[] = {
      {"blank before", "x \x83\\", "\"x \x83\\\""},
      {"quote after", "\x83\\\"", "\"\x83\\\\\"\""},
      {"alone", "\x83\\", "\x83\\"},
      {"two", "\x95\\ \x95\\", "\"\x95\\ \x95\\\""},
      {"backslash after", "a \x83\\\\", "\"a \x83\\\\\\\""},
      {"second byte like a quote", "\x83\"", "\x83\""},
  };
  const LeadBytes lead = test_support::LeadBytesOf({0x83, 0x95});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildParameters({"p", c.arg}, lead), c.expected);
  }
  // Without lead bytes the same bytes are backslashes.
  EXPECT_EQ(BuildParameters({"p", "\x83\\\""}, {}), "\"\x83\\\\\\\"\"");
}

// "job.bat . ." loses its dots and blanks from the end until "job.bat" is left. "job.bat.exe"
// fails because only the last four bytes count, and ".bat" is just long enough to have four.
TEST(IsBatchFile, Cases) {
  const struct {
    const char* program;
    bool batch;
  } cases[] = {
      {"job.bat", true},  {"JOB.BAT", true},     {"C:\\a b\\x.Cmd", true},
      {"job.bat.", true}, {"job.bat . .", true}, {"job.bat.exe", false},
      {"job.exe", false}, {"bat", false},        {".bat", true},
      {"job", false},     {"jobbat", false},     {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(IsBatchFile(c.program), c.batch);
  }
}

TEST(BuildBatchParameters, EveryArgumentIsQuotedForTheInterpreter) {
  struct Case {
    const char* name;
    Args args;
    // Holds a leading blank for each argument, but not the quote that closes the one opened after
    // /c; the comparison adds that.
    std::string expected;  // after the file's part
  };
  const Case cases[] = {
      {"none", {}, ""},
      {"plain as it is",
       {"a-b_c.txt", "C:\\x\\y", "*.?", "#$+@:/"},
       " a-b_c.txt C:\\x\\y *.? #$+@:/"},
      {"empty", {""}, " \"\""},
      {"blank", {"a b"}, " \"a b\""},
      {"command separators",
       {"a&b", "|", "<", ">", "(x)"},
       " \"a&b\" \"|\" \"<\" \">\" \"(x)\""},
      {"escape and delayed expansion", {"^", "!x!"}, " \"^\" \"!x!\""},
      {"argument dividers", {"a,b;c=d"}, " \"a,b;c=d\""},
      {"quote doubled", {"x\"y", "\""}, " \"x\"\"y\" \"\"\"\""},
      {"trailing backslash", {"sp tr\\", "d\\"}, " \"sp tr\\\\\" \"d\\\\\""},
      {"backslash before quote", {"x\\\"&y"}, " \"x\\\\\"\"&y\""},
      {"tab and others", {"a\tb", "\x01"}, " \"a\tb\" \"\x01\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Args command{"C:\\jobs\\run.bat"};
    command.insert(command.end(), c.args.begin(), c.args.end());
    const std::optional<std::string> parameters =
        BuildBatchParameters(command, {});
    // Must end the test on failure, since the lines below dereference the optional.
    ASSERT_TRUE(parameters);
    EXPECT_EQ(*parameters,
              "/d /e:on /v:off /c \"\"C:\\jobs\\run.bat\"" + c.expected + "\"");
    // What the batch file's %* holds, split as a C runtime splits it.
    const std::size_t start = std::string("/d /e:on /v:off /c \"").size();
    // Starts after the outer quote opened by /c and leaves out the last byte, its partner. What
    // remains is the quoted file name and the arguments, as in "C:\jobs\run.bat" "a b".
    const std::string inner =
        parameters->substr(start, parameters->size() - start - 1);
    Args split = test_support::CRuntimeArguments(inner);
    // The first piece is the batch file's own name, not an argument.
    split.erase(split.begin());
    EXPECT_EQ(split, c.args);
  }
}

TEST(BuildBatchParameters, SecondBytesAreNoBackslashesOrQuotes) {
  // Both arguments go inside quotes, as 83 is not a plain byte, yet no 5C is doubled: each is a
  // second byte. The quote in the last argument becomes two, followed by the closing quote of the
  // argument and the outer one.
  const std::optional<std::string> parameters =
      BuildBatchParameters({"r.cmd", "\x83\\", "\x83\\\""}, FakeLeadBytes());
  ASSERT_TRUE(parameters);
  EXPECT_EQ(*parameters,
            "/d /e:on /v:off /c \"\"r.cmd\" \"\x83\\\" \"\x83\\\"\"\"\"");
}

TEST(BuildBatchParameters, RefusesWhatCannotBePassedSafely) {
  // One refused argument is enough, even after a good one, and a lone "%" counts as much as a
  // pair. The file name is held to the same rule and may not contain a quote either; the empty
  // command has no file to run.
  const Args refused[] = {
      {"run.bat", "a\nb"},   {"run.bat", "ok", "a\rb"},
      {"run.bat", "%PATH%"}, {"run.bat", "100%"},
      {"run%x%.bat"},        {"a\"b.bat"},
      {"a\nb.bat"},          {},
  };
  for (const Args& command : refused) {
    // back() is undefined on an empty vector, and the last entry is one.
    SCOPED_TRACE(command.empty() ? "" : command.back());
    EXPECT_EQ(BuildBatchParameters(command, {}), std::nullopt);
  }
}

TEST(FitsCommandLine, Limit) {
  struct Case {
    std::size_t file;
    std::size_t parameters;
    bool fits;
  };
  // The shell's line is the file in quotes, a blank and the parameters.
  const Case cases[] = {
      {5, kCommandLineMax - 8, true},  {5, kCommandLineMax - 7, false},
      {0, kCommandLineMax - 3, true},  {kCommandLineMax - 3, 0, true},
      {kCommandLineMax - 2, 0, false}, {kCommandLineMax * 4, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.file) + " + " + std::to_string(c.parameters));
    EXPECT_EQ(FitsCommandLine(c.file, c.parameters),
              c.fits);
  }
}

TEST(FitsCommandLine, CountsTheQuotingAdded) {
  // Each one-quote argument goes out as four characters and a blank.
  const Args command = [] {
    Args c{"p.exe"};
    // Keeps the program and adds 8000 arguments, each a single quote character.
    c.resize(8001, "\"");
    return c;
  }();
  const std::string parameters = BuildParameters(command, {});
  // The last argument has no blank after it, hence the minus one: 39999, above the limit of 32766.
  // Unquoted, the same arguments would take 15999 and fit, so the length has to be measured after
  // quoting.
  EXPECT_EQ(parameters.size(), 8000 * 5 - 1u);
  EXPECT_FALSE(FitsCommandLine(command[0].size(), parameters.size()));
}

}  // namespace
}  // namespace common
