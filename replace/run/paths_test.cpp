#include "replace/run/paths.h"

#include <gtest/gtest.h>

#include "test_support/lead_bytes.h"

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
    EXPECT_EQ(DriveAndDirectory(c.path, c.style, {}), c.expected);
  }
  const std::string deep = "C:\\" + std::string(300, 'd') + "\\x.txt";
  EXPECT_EQ(DriveAndDirectory(deep, kWindows, {}), "C:\\");
}

TEST(OutputDirectory, Cases) {
  struct Case {
    const char* outdir;
    platform::PathStyle style;
    const char* expected;
  };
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
    EXPECT_EQ(OutputDirectory(c.outdir, c.style, {}), c.expected);
  }
}

// 0x83 leads, as in code page 932, where 83 5C is a character whose second
// byte is a backslash.
common::LeadBytes FakeLeadBytes() { return test_support::LeadBytesOf({0x83}); }

TEST(DriveAndDirectory, SecondByteIsNoSeparator) {
  struct Case {
    const char* path;
    platform::PathStyle style;
    const char* expected;
  };
  const Case cases[] = {
      {"\x83\\*.txt", kWindows, ""},
      {"\x83\\\\*.txt", kWindows, "\x83\\\\"},
      {"d\\\x83\\.ini", kWindows, "d\\"},
      {"C:\\x\\\x83\\.exe", kWindows, "C:\\x\\"},
      {"\x83:x", kWindows, ""},
      {"d/\x83/", kPosix, "d/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DriveAndDirectory(c.path, c.style, FakeLeadBytes()), c.expected);
  }
}

TEST(OutputDirectory, SecondByteIsNoSeparator) {
  EXPECT_EQ(OutputDirectory("\x83\\", kWindows, FakeLeadBytes()), "\x83\\\\");
  EXPECT_EQ(OutputDirectory("\x83\\\\", kWindows, FakeLeadBytes()), "\x83\\\\");
  EXPECT_EQ(OutputDirectory("\x83\\", kWindows, {}), "\x83\\");
}

TEST(TakePattern, SplitsAtSemicolons) {
  std::string remaining = "a.txt;;b.txt;";
  std::vector<std::string> patterns;
  while (!remaining.empty()) patterns.push_back(TakePattern(remaining, {}));
  EXPECT_EQ(patterns, (std::vector<std::string>{"a.txt", "", "b.txt"}));
}

TEST(TakePattern, SecondByteIsNoSeparator) {
  common::LeadBytes lead{};
  lead[0x81] = true;
  std::string remaining = "\x81;x;y";
  EXPECT_EQ(TakePattern(remaining, lead), "\x81;x");
  EXPECT_EQ(remaining, "y");
}

}  // namespace
}  // namespace textswap
