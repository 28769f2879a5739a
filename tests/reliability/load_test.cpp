// Many files, and a large table, in one run.
#include <sys/resource.h>

#include <cstdio>

#include "tests/reliability/fixture.h"

namespace reliability {
namespace {

using LoadTest = ReliabilityTest;

TEST_F(LoadTest, TenThousandSmallFiles) {
  constexpr int kFiles = 10000;
  MakeDir("in");
  MakeDir("out");
  char name[32];
  // Each file holds its own number, so an output written under another file's name is noticed.
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(name, sizeof name, "in/f%05d.txt", i);
    Write(name, "cat " + std::to_string(i) + "\n");
  }
  const Outcome o =
      Run({"in/*.txt", "out", Options("[REPLACE]\nIn1=cat\nOut1=dog\n")});
  EXPECT_CLEAN_EXIT(o, 0);
  EXPECT_NE(o.out.find(Summary(kFiles, kFiles)), std::string::npos);
  ASSERT_EQ(Entries("out").size(), static_cast<size_t>(kFiles));
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(name, sizeof name, "out/f%05d.txt", i);
    // ASSERT ends the test at the first bad file, where EXPECT could print thousands of failures.
    ASSERT_EQ(Read(name), "dog " + std::to_string(i) + "\r\n") << name;
  }
}

// Few descriptors: the files done ahead never take the ones a file done
// in turn needs, so no file fails for want of one.
TEST_F(LoadTest, FewDescriptorsInPlace) {
  constexpr int kFiles = 300;
  MakeDir("in");
  char name[32];
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(name, sizeof name, "in/f%05d.txt", i);
    Write(name, "cat " + std::to_string(i) + "\n");
  }
  const std::string options = Options("[REPLACE]\nIn1=cat\nOut1=dog\n");
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  for (const rlim_t allowed : {16, 24, 32, 64}) {
    SCOPED_TRACE(allowed);
    struct rlimit few = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without privilege.
    few.rlim_cur = allowed;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    // The child inherits the limit.
    const Outcome o = Run({"-y", "-s", "in/*.txt", "in", options});
    // The limit holds for the test process too, so it is restored before the checks, which open
    // files themselves.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
    EXPECT_CLEAN_EXIT(o, 0);
    for (int i = 0; i < kFiles; ++i) {
      std::snprintf(name, sizeof name, "in/f%05d.txt", i);
      ASSERT_EQ(Read(name), "dog " + std::to_string(i) + "\r\n") << name;
      // Puts the old text back for the next limit. Without this the next run would find dog
      // already there, and the check above would pass with nothing replaced.
      Write(name, "cat " + std::to_string(i) + "\n");
    }
  }
}

// The closing letter keeps numbers apart, as k1q does not occur in k10q. Word 1 is replaced twice:
// pair 1 turns k1q into v1w, and pair 1001 turns that into last.
TEST_F(LoadTest, ThousandPairTable) {
  constexpr int kPairs = 1000;
  std::string options = "[OPTIONS]\nCase=1\n[REPLACE]\n";
  std::string line, expected;
  for (int n = 1; n <= kPairs; ++n) {
    const std::string k = std::to_string(n);
    options += "In" + k + "=k" + k + "q\nOut" + k + "=v" + k + "w\n";
    line += "k" + k + "q ";
    expected += (n == 1 ? "last" : "v" + k + "w") + std::string(" ");
  }
  // A later pair works on what the earlier ones left.
  options += "In1001=v1w\nOut1001=last\n";
  MakeDir("in");
  MakeDir("out");
  // The third line has no line end, yet its output must get CR LF like the others.
  Write("in/a.txt", line + "\n" + line + "\n" + line);
  const Outcome o = Run({"-y", "in/a.txt", "out", Options(options)});
  EXPECT_CLEAN_EXIT(o, 0);
  EXPECT_EQ(Read("out/a.txt"),
            expected + "\r\n" + expected + "\r\n" + expected + "\r\n");
  // Each of the three lines counts 1000 replacements plus the second one of word 1: 3 * 1001 =
  // 3003.
  EXPECT_NE(o.out.find(Summary(1, 3 * (kPairs + 1))), std::string::npos)
      << o.out.substr(0, 300);
}

}  // namespace
}  // namespace reliability
