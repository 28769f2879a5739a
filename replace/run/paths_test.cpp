/*
 * Checks the path helpers on literal paths in both styles, whatever system the tests run on, since
 * the style is an argument and no file is touched.
 */
#include "replace/run/paths.h"

#include <gtest/gtest.h>

namespace textswap {
namespace {

constexpr platform::PathStyle kWindows{true};
constexpr platform::PathStyle kPosix{false};

TEST(DriveAndDirectory, Cases) {
  struct Case {
    const char* path;
    platform::PathStyle style;
    const char* expected;
  };
  // The same text can split differently: a backslash or a drive colon means nothing in the POSIX
  // style, so "a\\b.txt" has no directory there.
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
  // The separator after the 300 letters is the 304th character, past the 260 looked at, so only
  // the root is found.
  const std::string deep = "C:\\" + std::string(300, 'd') + "\\x.txt";
  EXPECT_EQ(DriveAndDirectory(deep, kWindows), "C:\\");
}

TEST(OutputDirectory, Cases) {
  struct Case {
    const char* outdir;
    platform::PathStyle style;
    const char* expected;
  };
  // A "/" at the end does not count as the joining separator on Windows, nor a "\\" on POSIX, so
  // each gets the style's own one added.
  const Case cases[] = {
      {"out", kWindows, "out\\"},
      {"C:\\Tmp\\", kWindows, "C:\\Tmp\\"},
      {"C:/Tmp/", kWindows, "C:/Tmp/\\"},
      {"", kWindows, "\\"},
      {"out", kPosix, "out/"},
      {"/tmp/", kPosix, "/tmp/"},
      {"", kPosix, "/"},
      {"a\\", kPosix, "a\\/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outdir);
    EXPECT_EQ(OutputDirectory(c.outdir, c.style), c.expected);
  }
}

// Names are UTF-8 on Windows, and Windows counts a path's characters in
// UTF-16 units: a cut by bytes would take a directory higher up.
TEST(DriveAndDirectory, CutsAWindowsPathAtItsCharactersNotItsBytes) {
  const auto repeated = [](const char* text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
  };
  // 3 + 200 + 1 makes 204 units but 604 bytes, so a cut at 260 bytes would lose the last separator
  // and give "C:\\".
  const std::string cjk = "C:\\" + repeated("\xE6\x97\xA5", 200) + "\\";
  EXPECT_EQ(DriveAndDirectory(cjk + "a.txt", kWindows), cjk);
  // An emoji is two units: 3 + 256 + 1 units are within 260, 262 are not.
  const std::string emoji = "C:\\" + repeated("\xF0\x9F\x98\x80", 128) + "\\";
  EXPECT_EQ(DriveAndDirectory(emoji + "a.txt", kWindows), emoji);
  // One more emoji puts the last separator at unit 262, which leaves the one after the drive.
  EXPECT_EQ(DriveAndDirectory("C:\\\xF0\x9F\x98\x80" + emoji.substr(3) + "a",
                              kWindows),
            "C:\\");
  // A character whose code page bytes would end in 0x5C is no separator.
  EXPECT_EQ(DriveAndDirectory("d\\\xE3\x82\xBD\\a.txt", kWindows),
            "d\\\xE3\x82\xBD\\");
}

TEST(TakePattern, SplitsAtSemicolons) {
  std::string remaining = "a.txt;;b.txt;";
  std::vector<std::string> patterns;
  while (!remaining.empty()) patterns.push_back(TakePattern(remaining));
  // The doubled ";" yields an empty pattern, but the final one does not, because nothing remains
  // after it and the loop stops.
  EXPECT_EQ(patterns, (std::vector<std::string>{"a.txt", "", "b.txt"}));
}

}  // namespace
}  // namespace textswap
