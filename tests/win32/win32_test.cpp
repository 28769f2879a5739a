// What only the Windows build can show: the raw command line, the system
// profile reader, share modes between processes, DOS attributes and the
// ANSI code page, on the platform functions and on textswapc.exe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/platform.h"
#include "platform/std_console.h"
#include "test_support/child_process.h"
#include "test_support/expected_texts.h"
#include "test_support/save_file.h"
#include "test_support/temp_dir.h"
#include "tests/win32/child_process.h"

namespace win32_test {
namespace {

namespace fs = std::filesystem;
using test_support::BuiltProgram;
using test_support::ListDirectory;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;
using Names = std::vector<std::string>;

// The arguments that show_args.exe reports for a raw command line.
Names ShownArguments(const std::string& command_line) {
  const Outcome run = RunRaw(BuiltProgram("show_args"), command_line);
  EXPECT_EQ(run.exit_code, 0) << command_line;
  Names args;
  size_t start = 0;
  for (size_t end; (end = run.output.find('\0', start)) != std::string::npos;
       start = end + 1)
    args.push_back(run.output.substr(start, end - start));
  return args;
}

// The arguments that should follow argv[0], given in the ANSI code page of
// the command line; the program holds them in UTF-8.
void ExpectArguments(const std::string& command_line, Names rest) {
  SCOPED_TRACE(command_line);
  for (std::string& arg : rest) arg = test_support::ProgramTextOfAnsi(arg);
  rest.insert(rest.begin(), BuiltProgram("show_args"));
  EXPECT_EQ(ShownArguments(command_line), rest);
}

fs::path Utf8Path(const std::string& path) {
  return fs::path(std::u8string(path.begin(), path.end()));
}

bool SetAttributes(const std::string& path, DWORD attributes) {
  return SetFileAttributesA(path.c_str(), attributes) &&
         (GetFileAttributesA(path.c_str()) & attributes) == attributes;
}

TEST(RawCommandLine, SplitsByTheSystemsOwnRules) {
  const struct {
    const char* command_line;
    Names rest;
  } cases[] = {
      {"p", {}},
      {"p a b", {"a", "b"}},
      {"p  \"a b\"  c ", {"a b", "c"}},
      {"p\ta\tb", {"a", "b"}},
      {"p \"\"", {""}},
      {"p a \"\" b", {"a", "", "b"}},
      {"p ab\"c d\"ef", {"abc def"}},
      {"p \"open to the end", {"open to the end"}},
      {"p a\\\"b", {"a\"b"}},
      {"p \"a\\\" b\"", {"a\" b"}},
      {"p a\\\\b \\\\\\\\server", {"a\\\\b", "\\\\\\\\server"}},
      {"p a\\\\\"b c\"", {"a\\\"b", "c"}},
      {"p C:\\dir\\", {"C:\\dir\\"}},
      {"p \"C:\\dir\\\" next", {"C:\\dir\" next"}},
  };
  for (const auto& c : cases) ExpectArguments(c.command_line, c.rest);
}

TEST(RawCommandLine, ArgumentZeroIsTheProgramFileWhateverWasTyped) {
  ExpectArguments("whatever.exe x", {"x"});
  ExpectArguments("\"C:\\some dir\\other name.exe\"x y", {"x", "y"});
  ExpectArguments("\"unclosed program word", {});
}

class Win32Files : public ::testing::Test {
 protected:
  std::string Put(const std::string& name, std::string_view bytes) {
    const std::string path = dir_.Join(name);
    EXPECT_TRUE(WriteFileBytes(path, bytes)) << path;
    return path;
  }
  test_support::TempDir dir_;
};

TEST_F(Win32Files, ProfileTellsSentinelLookalikeValuesFromAbsentKeys) {
  const auto profile =
      platform::OpenProfile(Put("s.ini", "[S]\r\nOne=\x01\r\nTwo=\x02\r\n"));
  EXPECT_EQ(profile->Read("S", "One"), "\x01");
  EXPECT_EQ(profile->Read("S", "Two"), "\x02");
  EXPECT_EQ(profile->Read("S", "Three"), std::nullopt);
}

TEST_F(Win32Files, ProfileWithABareNameIgnoresTheWindowsDirectory) {
  char windows_dir[MAX_PATH];
  ASSERT_NE(GetWindowsDirectoryA(windows_dir, MAX_PATH), 0u);
  const std::string name =
      "textswap-bare-" + std::to_string(GetCurrentProcessId()) + ".ini";
  const std::string decoy = std::string(windows_dir) + "\\" + name;
  if (!WriteFileBytes(decoy, "[S]\r\nWhere=windows\r\n"))
    GTEST_SKIP() << "the Windows directory is not writable";
  Put(name, "[S]\r\nWhere=current\r\n");
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir_.path());
  const auto profile = platform::OpenProfile(name);
  fs::current_path(old_cwd);
  EXPECT_EQ(profile->Read("S", "Where"), "current");
  DeleteFileA(decoy.c_str());
}

TEST_F(Win32Files, LoadRefusesFilesOfTwoGibibytesAndMore) {
  const std::string path = Put("big.txt", "");
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  size.QuadPart = 0x80000000LL;  // sparse on the host: no disk space used
  const bool sized =
      SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  ASSERT_TRUE(sized);
  EXPECT_EQ(platform::LoadFile(path), std::nullopt);
}

// Share modes hold between processes only: the holder is another process.
TEST_F(Win32Files, LoadFailsWhileAnotherProcessWritesTheFile) {
  const std::string path = Put("in.txt", "text\r\n");
  {
    HeldFile writer('w', path);
    ASSERT_TRUE(writer.held());
    EXPECT_EQ(platform::LoadFile(path), std::nullopt);
  }
  {
    HeldFile reader('r', path);
    ASSERT_TRUE(reader.held());
    EXPECT_EQ(platform::LoadFile(path), "text\r\n");
  }
}

TEST_F(Win32Files, SaveFailsWhileAnotherProcessHoldsTheFile) {
  const std::string path = Put("out.txt", "old\r\n");
  for (const char mode : {'r', 'w', 'x'}) {
    SCOPED_TRACE(std::string("held with mode ") + mode);
    HeldFile holder(mode, path);
    ASSERT_TRUE(holder.held());
    EXPECT_FALSE(test_support::SaveFileAtomic(path, "new\r\n"));
    EXPECT_EQ(ListDirectory(dir_.path()), Names{"out.txt"});
  }
  EXPECT_EQ(ReadFileBytes(path), "old\r\n");
}

// Makes the directory `path`, whatever its length (the ANSI functions stop
// short of the system's limit, the wide ones with \\?\ do not).
bool MakeLongDirectory(const std::string& path) {
  const std::wstring wide = L"\\\\?\\" + std::wstring(path.begin(), path.end());
  return CreateDirectoryW(wide.c_str(), nullptr) ||
         GetLastError() == ERROR_ALREADY_EXISTS;
}

// An absolute directory under `base` (absolute, ending in "\\") whose path
// is exactly `length` characters, made with its parents.
std::string LongDirectory(const std::string& base, size_t length) {
  std::string path = base.substr(0, base.size() - 1);
  while (path.size() < length) {
    const size_t part = std::min<size_t>(length - path.size() - 1, 200);
    path += "\\" + std::string(part, 'd');
    if (!MakeLongDirectory(path)) return std::string();
  }
  return path;
}

TEST_F(Win32Files, SavesNearThePathLimitLeaveNoTemporaryFile) {
  // An output path of 256 to 259 characters: under the system's limit, and
  // too long for a temporary file of the system's own naming.
  for (size_t length = 250; length <= 253; ++length) {
    SCOPED_TRACE(length);
    const std::string dir = LongDirectory(dir_.path(), length);
    ASSERT_EQ(dir.size(), length);
    const std::string path = dir + "\\a.txt";
    EXPECT_TRUE(test_support::SaveFileAtomic(path, "new\r\n"));
    EXPECT_EQ(platform::FindFiles(dir + "\\*"), Names{"a.txt"});
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
    {
      HeldFile holder('x', path);
      ASSERT_TRUE(holder.held());
      EXPECT_FALSE(test_support::SaveFileAtomic(path, "newer\r\n"));
    }
    EXPECT_EQ(platform::FindFiles(dir + "\\*"), Names{"a.txt"});
    EXPECT_EQ(ReadFileBytes(path), "new\r\n");
  }
}

TEST_F(Win32Files, SaveTriesAnotherTemporaryNameWhenOneIsTaken) {
  // One character of room at the limit: the temporary name is one of 0-9
  // and a-z, all taken but "q" (the output "a" among them).
  const std::string dir = LongDirectory(dir_.path(), 257);
  ASSERT_EQ(dir.size(), 257u);
  Names taken;
  for (const char c : std::string("0123456789abcdefghijklmnoprstuvwxyz")) {
    taken.push_back(std::string(1, c));
    ASSERT_TRUE(WriteFileBytes(dir + "\\" + c, "old"));
  }
  const std::string path = dir + "\\a";
  EXPECT_TRUE(test_support::SaveFileAtomic(path, "new"));
  EXPECT_EQ(ReadFileBytes(path), "new");
  std::sort(taken.begin(), taken.end());
  Names listed = platform::FindFiles(dir + "\\*");
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, taken);
  // With "q" taken too, no name is left: the save fails and changes nothing.
  ASSERT_TRUE(WriteFileBytes(dir + "\\q", "old"));
  EXPECT_FALSE(test_support::SaveFileAtomic(path, "newer"));
  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_EQ(platform::FindFiles(dir + "\\*").size(), 36u);
}

// End-to-end runs of textswapc.exe in a temporary directory: sources in
// in\, outputs in out\, the options in opts.ini, all relative to it.
class Textswapc : public Win32Files {
 protected:
  void SetUp() override {
    program_ = BuiltProgram("textswapc");
    if (!FileExists(program_)) GTEST_SKIP() << program_ << " not built";
    fs::create_directory(dir_.Join("in"));
    fs::create_directory(dir_.Join("out"));
    Options("[OPTIONS]\r\nCase=1\r\n[REPLACE]\r\nIn1=a\r\nOut1=b\r\n");
  }
  void Options(std::string_view text) { Put("opts.ini", text); }
  // Whether a file named `name` can be made and found here: Wine stores
  // names in the host's charset, taken from the host locale that LC_ALL
  // names, and a host without it garbles them.
  bool StoresName(const std::string& name) {
    const std::string probe = name + ".probe";
    WriteFileBytes(dir_.Join(probe), "");
    const bool found =
        platform::FindFiles(dir_.Join("*.probe")) == Names{probe};
    fs::remove(Utf8Path(dir_.Join(probe)));
    return found;
  }
  Outcome Run(const std::string& arguments, const std::string& input = "") {
    return RunLine(program_, "textswapc " + arguments, input, dir_.path());
  }
  std::string program_;
};

TEST_F(Textswapc, InputHeldForWritingIsALoadFailure) {
  const std::string input = Put("in\\a.txt", "a\r\n");
  HeldFile writer('w', input);
  ASSERT_TRUE(writer.held());
  const struct {
    const char* answer;
    int exit_code;
  } cases[] = {{"y\n", 1}, {"n\n", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const Outcome run = Run("-s in\\a.txt out opts.ini", c.answer);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    EXPECT_EQ(ListDirectory(dir_.Join("out")), Names{});
  }
}

// The profile reader would give every key its default: a whole run with
// an empty table. Held with no sharing, the file is one that is missing.
TEST_F(Textswapc, OptionsFileThatCannotBeReadShowsTheUsageScreen) {
  Put("in\\a.txt", "a\r\n");
  const std::string options = dir_.Join("opts.ini");
  const std::string reason =
      "textswapc: opts.ini: " +
      platform::ErrorText({platform::Error::kSystem, ERROR_SHARING_VIOLATION}) +
      "\r\n";
  {
    HeldFile holder('x', options);
    ASSERT_TRUE(holder.held());
    const Outcome run = Run("-y in\\a.txt out opts.ini", "\n");
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_NE(run.output.find(reason), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" Replace strings in text files:"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(ListDirectory(dir_.Join("out")), Names{});
  }
  // Held by a writer that lets others read, it is read as the reader would.
  HeldFile writer('w', options);
  ASSERT_TRUE(writer.held());
  const Outcome run = Run("-y -s in\\a.txt out opts.ini");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(dir_.Join("out\\a.txt")), "b\r\n");
}

TEST_F(Textswapc, OutputHeldOpenIsASaveFailureThatLeavesItUnchanged) {
  Put("in\\a.txt", "a\r\n");
  const std::string output = Put("out\\a.txt", "old\r\n");
  for (const char mode : {'r', 'x'}) {
    SCOPED_TRACE(std::string("held with mode ") + mode);
    HeldFile holder(mode, output);
    ASSERT_TRUE(holder.held());
    const Outcome run = Run("-y -s in\\a.txt out opts.ini");
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_EQ(ListDirectory(dir_.Join("out")), Names{"a.txt"});
  }
  EXPECT_EQ(ReadFileBytes(output), "old\r\n");
}

// What is written to a standard handle the parent left out goes nowhere,
// never into a file opened later (here the saves waiting ahead while the
// reason of a failed one is written).
TEST_F(Textswapc, MissingStandardHandlesWriteNowhereNeverIntoAFile) {
  const std::string filler(20000, 'c');
  for (int i = 10; i < 50; ++i)
    Put("in\\f" + std::to_string(i) + ".txt", filler + " a\r\n");
  fs::create_directory(dir_.Join("out\\f30.txt"));
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  const HANDLE null_input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ,
                                        &inherited, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(null_input, INVALID_HANDLE_VALUE);
  const HANDLE console_like =
      CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherited,
                  OPEN_EXISTING, 0, nullptr);
  const struct {
    const char* name;
    HANDLE out, err;
  } cases[] = {{"no standard output", nullptr, console_like},
               {"no standard error", console_like, nullptr},
               {"neither", nullptr, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunWithHandles(program_, "textswapc -y in\\*.txt out opts.ini",
                             dir_.path(), null_input, c.out, c.err),
              1);
    for (int i = 10; i < 50; ++i) {
      if (i == 30) continue;
      const std::string name = "out\\f" + std::to_string(i) + ".txt";
      ASSERT_EQ(ReadFileBytes(dir_.Join(name)), filler + " b\r\n") << name;
      fs::remove(dir_.Join(name));
    }
  }
  CloseHandle(null_input);
  CloseHandle(console_like);
}

TEST_F(Textswapc, OutputDirectoryNearThePathLimitIsSavedTo) {
  Put("in\\a.txt", "a\r\n");
  for (size_t length = 250; length <= 253; ++length) {
    SCOPED_TRACE(length);
    const std::string dir = LongDirectory(dir_.path(), length);
    ASSERT_EQ(dir.size(), length);
    const Outcome run = Run("-s in\\a.txt " + dir + " opts.ini");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(platform::FindFiles(dir + "\\*"), Names{"a.txt"});
    EXPECT_EQ(ReadFileBytes(dir + "\\a.txt"), "b\r\n");
  }
}

TEST_F(Textswapc, QuotedSearchStringOf2047BytesIsReadWhole) {
  const std::string search(2047, 'a');
  Options("[OPTIONS]\r\nCase=1\r\n[REPLACE]\r\nIn1=\"" + search +
          "\"\r\nOut1=b\r\n");
  Put("in\\a.txt", search + "\r\n" + search.substr(1) + "\r\n");
  const Outcome run = Run("-s in\\a.txt out opts.ini");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(dir_.Join("out\\a.txt")),
            "b\r\n" + search.substr(1) + "\r\n");
}

TEST_F(Textswapc, HiddenOrSystemOutputIsNotAskedAboutAndFailsToSave) {
  Put("in\\a.txt", "a\r\n");
  Put("in\\b.txt", "a\r\n");
  const std::string output = Put("out\\a.txt", "old\r\n");
  // One file alone, and two, where the work ahead begins a.txt without a
  // look (the listing of out passes over the hidden file) and its move
  // finds the name taken.
  for (const char* inputs : {"in\\a.txt", "in\\*.txt"}) {
    for (const DWORD attributes :
         {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
      SCOPED_TRACE(std::string(inputs) + " " + std::to_string(attributes));
      std::filesystem::remove(dir_.Join("out\\b.txt"));
      if (!SetAttributes(output, attributes))
        GTEST_SKIP() << "this file system keeps no DOS attributes";
      // No -y: an overwrite question would wait for an answer that never
      // comes.
      const Outcome run = Run("-s " + std::string(inputs) + " out opts.ini");
      EXPECT_EQ(run.exit_code, 1) << run.output;
      EXPECT_EQ(ReadFileBytes(output), "old\r\n");
      EXPECT_EQ(GetFileAttributesA(output.c_str()) & attributes, attributes);
      const bool both = std::string(inputs) == "in\\*.txt";
      const Names expected = both ? Names{"a.txt", "b.txt"} : Names{"a.txt"};
      EXPECT_EQ(ListDirectory(dir_.Join("out")), expected);
    }
  }
  SetFileAttributesA(output.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Textswapc, HiddenAndSystemInputsArePassedOver) {
  const std::string hidden = Put("in\\hidden.txt", "a\r\n");
  const std::string system = Put("in\\system.txt", "a\r\n");
  Put("in\\shown.txt", "a\r\n");
  if (!SetAttributes(hidden, FILE_ATTRIBUTE_HIDDEN) ||
      !SetAttributes(system, FILE_ATTRIBUTE_SYSTEM))
    GTEST_SKIP() << "this file system keeps no DOS attributes";
  const Outcome run = Run("-s in\\*.txt out opts.ini");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ListDirectory(dir_.Join("out")), Names{"shown.txt"});
  EXPECT_EQ(ReadFileBytes(dir_.Join("out\\shown.txt")), "b\r\n");
}

TEST_F(Textswapc, DryRunThroughAPipeShowsPlainTextAndWritesNothing) {
  Put("in\\a.txt", "a\r\nxyz\n");
  Put("out\\a.txt", "old\r\n");
  const Outcome run = Run("-n in\\a.txt out opts.ini");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // Standard output in text mode: every line feed goes out as CR LF.
  EXPECT_EQ(run.output.rfind("\r\n--- in\\a.txt\r\n+++ out\\a.txt\r\n"
                             "@@ -1,2 +1,2 @@\r\n-a\r\n+b\r\n xyz\r\n"
                             "\r\n out\\a.txt\r\n",
                             0),
            0u)
      << run.output;
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(ReadFileBytes(dir_.Join("out\\a.txt")), "old\r\n");
  EXPECT_EQ(ListDirectory(dir_.Join("out")), Names{"a.txt"});
}

TEST_F(Textswapc, DefaultReplacementKeepsItsTrailingBlanks) {
  // Out1 is absent, so its default, the value of Out, is used as it is,
  // although the system reader would strip a default's trailing blanks.
  Options("[OPTIONS]\r\nCase=1\r\n[REPLACE]\r\nOut=\"x  \"\r\nIn1=a\r\n");
  Put("in\\a.txt", "a|\r\n");
  const Outcome run = Run("-s in\\a.txt out opts.ini");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(dir_.Join("out\\a.txt")), "x  |\r\n");
}

// Code page tests run only under the code page they name; CTest starts
// them with LC_ALL set, from which Wine takes the ANSI code page.
#define REQUIRE_CODE_PAGE(cp) \
  if (GetACP() != (cp))       \
  GTEST_SKIP() << "ANSI code page is " << GetACP() << ", not " << (cp)

common::LeadBytes LeadBytesIn(
    std::initializer_list<std::pair<int, int>> ranges) {
  common::LeadBytes set{};
  for (const auto& [first, last] : ranges)
    for (int b = first; b <= last; ++b) set[b] = true;
  return set;
}

std::string UpperCased(std::string text) {
  platform::UpperCaseInPlace(&text[0], text.size());
  return text;
}

// The same byte under two code pages: 0x82 0x61 is one character in 932.
constexpr char kDoubleByteLine[] = "\x82\x61\r\n";

TEST(CodePage1252, UpperCasesTheUpperHalf) {
  REQUIRE_CODE_PAGE(1252u);
  std::string bytes;
  std::string expected;
  for (int b = 0x80; b < 0x100; ++b) {
    bytes.push_back(static_cast<char>(b));
    int upper = b;
    if (b == 0x9A || b == 0x9C || b == 0x9E) upper = b - 0x10;
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) upper = b - 0x20;
    if (b == 0xFF) upper = 0x9F;
    expected.push_back(static_cast<char>(upper));
  }
  EXPECT_EQ(UpperCased(bytes), expected);
  EXPECT_EQ(platform::ReadLeadBytes(), common::LeadBytes{});
}

TEST(CodePage1252, CommandLineTakesEveryByteAlone) {
  REQUIRE_CODE_PAGE(1252u);
  ExpectArguments("p \x83\\\"a b\"", {"\x83\"a", "b"});
}

TEST_F(Textswapc, CodePage1252MatchesAccentedLettersWithoutRegardToCase) {
  REQUIRE_CODE_PAGE(1252u);
  Options("[OPTIONS]\r\nCase=0\r\n[REPLACE]\r\nIn1=\xE9\r\nOut1=x\r\n");
  Put("in\\a.txt", "\xC9t\xE9\r\n");
  const Outcome run = Run("-s in\\a.txt out opts.ini");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(dir_.Join("out\\a.txt")), "xtx\r\n");
}

TEST_F(Textswapc, CodePage1252FindsTheByteAfter0x82) {
  REQUIRE_CODE_PAGE(1252u);
  Put("in\\b.txt", kDoubleByteLine);
  const Outcome run = Run("-s in\\b.txt out opts.ini");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(dir_.Join("out\\b.txt")),
            "\x82"
            "b\r\n");
}

TEST(CodePage932, LeadBytesAreThoseOfShiftJis) {
  REQUIRE_CODE_PAGE(932u);
  EXPECT_EQ(platform::ReadLeadBytes(),
            LeadBytesIn({{0x81, 0x9F}, {0xE0, 0xFC}}));
}

TEST(CodePage932, UpperCasingKeepsDoubleByteCharacters) {
  REQUIRE_CODE_PAGE(932u);
  // 82 81 is a full-width small a; 83 5C has a backslash as second byte.
  EXPECT_EQ(UpperCased("a\x82\x81z\x83\x5C\x82\x61"),
            "A\x82\x60Z\x83\x5C\x82\x61");
}

TEST(CodePage932, CommandLineTakesALeadByteWithTheNextByte) {
  REQUIRE_CODE_PAGE(932u);
  // The backslash in 83 5C is a second byte, so the quote opens a section.
  ExpectArguments("p \x83\\\"a b\"", {"\x83\\a b"});
}

TEST_F(Textswapc, CodePage932PassesOverASecondByte) {
  REQUIRE_CODE_PAGE(932u);
  Put("in\\b.txt", kDoubleByteLine);
  const Outcome run = Run("-s in\\b.txt out opts.ini");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(dir_.Join("out\\b.txt")), kDoubleByteLine);
}

// A value over the length limit is cut before a double-byte character,
// never between its two bytes.
TEST_F(Textswapc, CodePage932CutsALongValueBetweenCharacters) {
  REQUIRE_CODE_PAGE(932u);
  // 82 A0 and 82 A2: hiragana a and i.
  std::string long_a, cut_a, long_i, cut_i;
  for (int i = 0; i < 1100; ++i) long_a += "\x82\xA0", long_i += "\x82\xA2";
  for (int i = 0; i < 1023; ++i) cut_a += "\x82\xA0", cut_i += "\x82\xA2";
  Options("[REPLACE]\r\nIn1=x\r\nOut1=" + long_a + "\r\nIn2=" + long_i +
          "\r\nOut2=y\r\n");
  Put("in\\a.txt", "x\r\n" + cut_i + "\r\n");
  const Outcome run = Run("-s in\\a.txt out opts.ini");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(dir_.Join("out\\a.txt")), cut_a + "\r\ny\r\n");
}

// Double-byte names: run under code pages 932 and 936, where 95 5C (932:
// 表) and 83 5C (932: ソ) are characters whose second byte is a backslash.
#define REQUIRE_DOUBLE_BYTE_CODE_PAGE()     \
  if (GetACP() != 932u && GetACP() != 936u) \
  GTEST_SKIP() << "ANSI code page is " << GetACP() << ", not 932 or 936"

// In UTF-8, as the programs and the tests hold names.
const std::string kHyou =
    test_support::ProgramTextOfAnsi("\x95\\");  // 表 in 932
const std::string kSo = test_support::ProgramTextOfAnsi("\x83\\");  // ソ in 932

// The plain files in `dir`, by the system's own search.
Names FilesIn(const std::string& dir) {
  Names names = platform::FindFiles(dir + "\\*");
  std::sort(names.begin(), names.end());
  return names;
}

class DoubleByteNames : public Textswapc {
 protected:
  void SetUp() override {
    Textswapc::SetUp();
    if (IsSkipped()) return;
    REQUIRE_DOUBLE_BYTE_CODE_PAGE();
    if (!StoresName(kHyou))
      GTEST_SKIP() << "Wine maps no double-byte file names on this host";
  }
  void MakeDirectory(const std::string& name) {
    ASSERT_TRUE(fs::create_directory(Utf8Path(dir_.Join(name)))) << name;
  }
};

TEST_F(DoubleByteNames, OutputDirectoryEndingInSuchACharacterGetsASeparator) {
  Put("in\\a.txt", "a\r\n");
  MakeDirectory(kSo);
  const Outcome run = Run(std::string("-s in\\a.txt ") + kSo + " opts.ini");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(FilesIn(dir_.Join(kSo)), Names{"a.txt"});
  EXPECT_EQ(ReadFileBytes(dir_.Join(kSo) + "\\a.txt"), "b\r\n");
  EXPECT_EQ(FilesIn(dir_.path()), Names{"opts.ini"});
}

TEST_F(DoubleByteNames, PatternDirectoryIsNotCutInsideACharacter) {
  MakeDirectory(std::string("in\\") + kSo);
  Put(std::string("in\\") + kSo + "\\" + kSo + "a.txt", "a\r\n");
  Put(std::string("in\\") + kSo + "\\" + kHyou + ".txt", "a\r\n");
  const std::string sub = std::string("in\\") + kSo + "\\";
  const Outcome run =
      Run("-s \"" + sub + kSo + "*.txt;" + sub + kHyou + ".txt\" out opts.ini");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const Names expected = {std::string(kSo) + "a.txt",
                          std::string(kHyou) + ".txt"};
  Names sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(FilesIn(dir_.Join("out")), sorted);
  for (const std::string& name : expected)
    EXPECT_EQ(ReadFileBytes(dir_.Join("out\\") + name), "b\r\n") << name;
}

TEST_F(DoubleByteNames, OutputFileWithSuchACharacterIsSaved) {
  const std::string name = std::string(kHyou) + ".txt";
  Put("in\\" + name, "a\r\n");
  const Outcome run = Run("-s in\\*.txt out opts.ini");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(FilesIn(dir_.Join("out")), Names{name});
  EXPECT_EQ(ReadFileBytes(dir_.Join("out\\") + name), "b\r\n");
}

TEST_F(DoubleByteNames, OptionsFileWithSuchANameIsRead) {
  const std::string ini = std::string(kHyou) + ".ini";
  Put(ini, "[OPTIONS]\r\nCase=1\r\n[REPLACE]\r\nIn1=a\r\nOut1=c\r\n");
  Put("in\\a.txt", "a\r\n");
  const Outcome run = Run("-s in\\a.txt out " + ini);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(dir_.Join("out\\a.txt")), "c\r\n");
}

TEST_F(DoubleByteNames, ProgramFileWithSuchANameFindsTheOptionsBesideIt) {
  MakeDirectory("bin");
  const std::string program = dir_.Join("bin\\") + kHyou + ".exe";
  fs::copy_file(Utf8Path(program_), Utf8Path(program));
  Put("bin\\textswap.ini",
      "[OPTIONS]\r\nCase=1\r\n[REPLACE]\r\nIn1=a\r\nOut1=d\r\n");
  Put("in\\a.txt", "a\r\n");
  const Outcome run = RunLine(program, "t -s in\\a.txt out", "", dir_.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(dir_.Join("out\\a.txt")), "d\r\n");
}

// Names of every script, in UTF-8, and the bytes a pipe gets for each in
// the ANSI code pages 1252, 1251 and 932: the ANSI name where the code
// page spells it, its default character for each character it cannot
// (each half of the emoji's surrogate pair), never a look-alike.
struct ScriptName {
  const char* script;
  const char* name;
  const char* ansi_1252;
  const char* ansi_1251;
  const char* ansi_932;
};
constexpr ScriptName kScriptNames[] = {
    {"accented Latin", "\xC3\x84rger", "\xC4rger", "?rger", "?rger"},
    {"Greek", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1", "??????",
     "??????", "\x83\xA3\x83\xC9\x83\xC9?\x83\xC2\x83\xBF"},
    {"Cyrillic", "\xD0\x92\xD1\x8B\xD0\xB2\xD0\xBE\xD0\xB4", "?????",
     "\xC2\xFB\xE2\xEE\xE4", "\x84\x42\x84\x8D\x84\x72\x84\x80\x84\x74"},
    {"CJK", "\xE6\x97\xA5\xE6\x9C\xAC", "??", "??", "\x93\xFA\x96\x7B"},
    {"emoji", "\xF0\x9F\x98\x80", "??", "??", "??"},
};

// What a pipe gets in text mode: every line feed as CR LF.
std::string AsPiped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// Run under code pages 1252, 1251 and 932, each by its LC_ALL.
class ScriptNames : public Textswapc {
 protected:
  void SetUp() override {
    Textswapc::SetUp();
    if (IsSkipped()) return;
    if (GetACP() != 1252u && GetACP() != 1251u && GetACP() != 932u)
      GTEST_SKIP() << "ANSI code page is " << GetACP();
    if (!StoresName(std::string(kScriptNames[3].name) + kScriptNames[4].name))
      GTEST_SKIP() << "Wine maps no Unicode file names on this host";
  }
  static const char* Ansi(const ScriptName& n) {
    return GetACP() == 1252u   ? n.ansi_1252
           : GetACP() == 1251u ? n.ansi_1251
                               : n.ansi_932;
  }
};

// Each name as an input, its pattern's directory, the output directory
// and the options file, in a dry run, a real run and a run that asks.
TEST_F(ScriptNames, EveryNameIsFoundReadWrittenAndReportedInTheCodePage) {
  for (const ScriptName& n : kScriptNames) {
    SCOPED_TRACE(n.script);
    const std::string name = n.name;
    const std::string ansi = Ansi(n);
    const std::string src = "src " + name, out = "out " + name;
    ASSERT_TRUE(fs::create_directory(Utf8Path(dir_.Join(src))));
    ASSERT_TRUE(fs::create_directory(Utf8Path(dir_.Join(out))));
    Put(src + "\\" + name + ".txt", "a\r\n");
    Put(name + ".ini",
        "[OPTIONS]\r\nCase=1\r\n[REPLACE]\r\nIn1=a\r\nOut1=b\r\n");
    const std::string args =
        "\"" + src + "\\*.txt\" \"" + out + "\" \"" + name + ".ini\"";
    const std::string shown_in = "src " + ansi + "\\" + ansi + ".txt";
    const std::string shown_out = "out " + ansi + "\\" + ansi + ".txt";

    const Outcome dry = Run("-n " + args);
    EXPECT_EQ(dry.exit_code, 0) << dry.output;
    EXPECT_EQ(
        dry.output,
        AsPiped("\n--- " + shown_in + "\n+++ " + shown_out +
                "\n@@ -1 +1 @@\n-a\n+b\n" + test_support::Report(shown_out, 1) +
                test_support::Summary(1, 1) + test_support::kPressEnter));
    EXPECT_EQ(ListDirectory(dir_.Join(out)), Names{});

    const Outcome run = Run(args);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output,
              AsPiped(test_support::Report(shown_out, 1) +
                      test_support::Summary(1, 1) + test_support::kPressEnter));
    EXPECT_EQ(ListDirectory(dir_.Join(out)), Names{name + ".txt"});
    EXPECT_EQ(ReadFileBytes(dir_.Join(out + "\\" + name + ".txt")), "b\r\n");

    // The question names the file too; the reason of a missing one also.
    const Outcome asked =
        Run("\"" + src + "\\*.txt;" + src + "\\" + name + ".none\" \"" + out +
                "\" \"" + name + ".ini\"",
            "n\n");
    EXPECT_EQ(asked.exit_code, 0) << asked.output;
    EXPECT_EQ(asked.output,
              AsPiped(test_support::OverwriteQuestion(shown_out) +
                      "textswapc: src " + ansi + "\\" + ansi + ".none: " +
                      // The system's text, in the code page too.
                      platform::BytesForFile(
                          platform::ErrorText(
                              {platform::Error::kSystem, ERROR_FILE_NOT_FOUND}),
                          common::TextEncoding::kProgram) +
                      "\n" + test_support::Summary(0, 0) +
                      test_support::kPressEnter));
  }
}

// -r walks folders of every script and makes them below the output
// directory.
TEST_F(ScriptNames, TreesOfEveryScriptAreWalkedAndMirrored) {
  std::string tree = "src";
  ASSERT_TRUE(fs::create_directory(Utf8Path(dir_.Join(tree))));
  for (const ScriptName& n : kScriptNames) {
    tree += std::string("\\") + n.name;
    ASSERT_TRUE(fs::create_directory(Utf8Path(dir_.Join(tree))));
    Put(tree + "\\" + n.name + ".txt", "a\r\n");
  }
  const Outcome run = Run("-r -s src\\*.txt out opts.ini");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  std::string dir = "out";
  for (const ScriptName& n : kScriptNames) {
    SCOPED_TRACE(n.script);
    dir += std::string("\\") + n.name;
    EXPECT_EQ(ReadFileBytes(dir_.Join(dir + "\\" + n.name + ".txt")), "b\r\n");
  }
}

// Names match without regard to case by their characters, in every code
// page: the run's sets of outputs hold them so.
TEST_F(ScriptNames, NameKeysFoldTheCaseOfEveryScript) {
  const struct {
    const char* one;
    const char* other;
    bool same;
  } cases[] = {
      {"\xC3\x84rger.txt", "\xC3\xA4RGER.TXT", true},
      {"\xCE\x95\xCE\xBB\xCE\xAC", "\xCE\xB5\xCE\x9B\xCE\x86", true},
      {"\xD0\x92\xD1\x8B", "\xD0\xB2\xD0\xAB", true},
      {"\xE6\x97\xA5\xF0\x9F\x98\x80", "\xE6\x97\xA5\xF0\x9F\x98\x80", true},
      {"\xC3\xA9", "\xC3\xAA", false},
      {"\xC4\x81.", "\xC4\x82.", false},
      {"a\xE3\x82\xBD", "a\xE3\x82\xBE", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.one) + " " + c.other);
    EXPECT_EQ(platform::NameKey(c.one) == platform::NameKey(c.other), c.same);
  }
}

// The choice between the two writers, by the handle that a stream writes
// to: a console gets characters, whatever the code page; a file gets the
// bytes of the code page. A console is needed, which a test run under
// CTest lacks: tests/win32/console_screen.py runs this in one, in code
// page 1252.
TEST(ConsoleOrFile, EachStreamGetsTheWriterOfWhatItIs) {
  if (!platform::IsConsole(platform::StandardStream::kInput))
    GTEST_SKIP() << "no console";
  REQUIRE_CODE_PAGE(1252u);
  const HANDLE screen = CreateConsoleScreenBuffer(
      GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_NE(screen, INVALID_HANDLE_VALUE);
  test_support::TempDir dir;
  const std::string file = dir.Join("stdout");
  const int file_fd = _wopen(Utf8Path(file).c_str(),
                             _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
  ASSERT_GE(file_fd, 0);
  // Standard output is each in turn; what is found is checked once it is
  // back, where a failure can be told.
  std::fflush(stdout);
  const int saved = _dup(1);
  ASSERT_GE(saved, 0);
  struct Seen {
    bool console;
    int error;
  };
  const auto write_all = [] {
    platform::StdConsole console;
    console.Write(
        "\xC3\x84rger \xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 ");
    console.WriteFileText("\xC4", common::TextEncoding::kAnsi);
    console.WriteFileText(" \xF0\x9F\x98\x80", common::TextEncoding::kUtf8);
    return Seen{platform::IsConsole(platform::StandardStream::kOutput),
                console.FinishOutput()};
  };
  _dup2(_open_osfhandle(reinterpret_cast<intptr_t>(screen), 0), 1);
  const Seen on_screen = write_all();
  _dup2(file_fd, 1);
  _close(file_fd);
  const Seen in_file = write_all();
  _dup2(saved, 1);
  _close(saved);

  EXPECT_TRUE(on_screen.console);
  EXPECT_EQ(on_screen.error, 0);
  const std::wstring expected =
      L"\u00C4rger \u0395\u03BB\u03BB\u03AC\u03B4\u03B1 \u00C4 \U0001F600";
  std::wstring shown(expected.size(), L'\0');
  DWORD got = 0;
  EXPECT_TRUE(ReadConsoleOutputCharacterW(
      screen, &shown[0], static_cast<DWORD>(shown.size()), COORD{0, 0}, &got));
  EXPECT_TRUE(shown == expected);
  EXPECT_FALSE(in_file.console);
  EXPECT_EQ(in_file.error, 0);
  // No look-alike for what the code page cannot spell: not "????da".
  EXPECT_EQ(ReadFileBytes(file), "\xC4rger ?????? \xC4 \xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace win32_test
