/*
 * Pins down how paths are split and joined under Windows and POSIX rules, and how a
 * semicolon-separated list gives up its patterns one by one.
 */
#include "replace/paths.h"

#include <gtest/gtest.h>

namespace textswap {
namespace {

constexpr platform::PathStyle kWindows{true};
constexpr platform::PathStyle kPosix{false};

// The result keeps its last separator. Backslash and colon separate only in the Windows style, so
// "C:x/y" is cut after the slash on POSIX.
TEST(DriveAndDirectory, Cases) {
  struct Case {
    const char* path;
    platform::PathStyle style;
    const char* expected;
  };
  const Case cases[] = {
      {"C:\\Tools\\textswapc.exe", kWindows, "C:\\Tools\\"},
      {"C:a.txt", kWindows, "C:"},
      {"*.txt", kWindows, ""},
      {"src/sub\\*.c", kWindows, "src/sub\\"},
      {"src/*.c", kWindows, "src/"},
      {"/usr/bin/textswapc", kPosix, "/usr/bin/"},
      {"a\\b.txt", kPosix, ""},
      {"C:x/y", kPosix, "C:x/"},
      {"*.txt", kPosix, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DriveAndDirectory(c.path, c.style), c.expected);
  }
  // A directory part this long is dropped and only the drive root stays.
  const std::string deep = "C:\\" + std::string(300, 'd') + "\\x.txt";
  EXPECT_EQ(DriveAndDirectory(deep, kWindows), "C:\\");
}

// Only a backslash counts as a closing separator in the Windows style, so "C:/Tmp/" still gets
// one; an empty name becomes the separator alone.
TEST(OutputDirectory, Cases) {
  struct Case {
    const char* outdir;
    platform::PathStyle style;
    const char* expected;
  };
  const Case cases[] = {
      {"out", kWindows, "out\\"},      {"C:\\Tmp\\", kWindows, "C:\\Tmp\\"},
      {"C:/Tmp/", kWindows, "C:/Tmp/\\"}, {"", kWindows, "\\"},
      {"out", kPosix, "out/"},         {"/tmp/", kPosix, "/tmp/"},
      {"", kPosix, "/"},               {"a\\", kPosix, "a\\/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outdir);
    EXPECT_EQ(OutputDirectory(c.outdir, c.style), c.expected);
  }
}

// TakePattern shortens `remaining`, which ends the loop. The double semicolon yields an empty
// pattern, the final one yields none.
TEST(TakePattern, SplitsAtSemicolons) {
  std::string remaining = "a.txt;;b.txt;";
  std::vector<std::string> patterns;
  while (!remaining.empty()) patterns.push_back(TakePattern(remaining, {}));
  EXPECT_EQ(patterns, (std::vector<std::string>{"a.txt", "", "b.txt"}));
}

TEST(TakePattern, SecondByteIsNoSeparator) {
  platform::LeadByteSet lead{};
  // 0x81 takes the following ';' as its second byte, so the split comes at the next ';'.
  lead[0x81] = true;
  std::string remaining = "\x81;x;y";
  EXPECT_EQ(TakePattern(remaining, lead), "\x81;x");
  EXPECT_EQ(remaining, "y");
}

}  // namespace
}  // namespace textswap
