// The walk's part of the platform contract, run against whichever
// implementation is linked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "test_support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using test_support::kSeparator;

// Paths from MakeDir carry no final separator; tests add kSeparator where one is wanted.
class TreeTest : public ::testing::Test {
 protected:
  std::string MakeDir(const std::string& name) {
    const std::string path = dir_.Join(name);
    fs::create_directory(path);
    return path;
  }

  test_support::TempDir dir_;
};

TEST_F(TreeTest, SubdirectoriesLeaveOutFilesLinksAndHiddenOnes) {
  MakeDir("b");
  MakeDir("a");
  // Made out of order, so a result of a, a0, b does not merely echo the order of creation.
  MakeDir("a0");
  EXPECT_TRUE(test_support::WriteFileBytes(dir_.Join("file"), "x"));
#ifdef _WIN32
  const std::string hidden = MakeDir("hidden");
  const std::string system = MakeDir("system");
  // Without these attributes the two folders would be listed like plain ones, so the test is
  // skipped rather than failed.
  if (!SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN) ||
      !SetFileAttributesA(system.c_str(), FILE_ATTRIBUTE_SYSTEM))
    GTEST_SKIP() << "this file system keeps no DOS attributes";
#else
  MakeDir(".git");
  // A link to a real directory is left out because the entry itself is judged, never its target;
  // the dangling one has no target to judge.
  fs::create_directory_symlink(dir_.Join("a"), dir_.Join("link"));
  fs::create_symlink(dir_.Join("nowhere"), dir_.Join("dangling"));
#endif
  Error error;
  Names found = FindSubdirectories(dir_.path(), &error);
#ifdef _WIN32
  // The Windows search gives names in whatever order the file system keeps them; the POSIX one
  // sorts them itself.
  std::sort(found.begin(), found.end());
#endif
  EXPECT_EQ(found, (Names{"a", "a0", "b"}));
  EXPECT_EQ(error.kind, Error::kNone);
}

TEST_F(TreeTest, AMissingDirectoryHasNoSubdirectoriesAndNoFailure) {
  Error error;
  // FindSubdirectories appends names or "*" straight to the directory, so the separator has to be
  // there already.
  EXPECT_EQ(FindSubdirectories(dir_.Join("gone") + kSeparator, &error),
            Names{});
  EXPECT_EQ(error.kind, Error::kNone);
  // 300 letters exceed the usual limit of 255 for one name. That is an error of its own, not a
  // directory that vanished, so it is reported.
  EXPECT_EQ(
      FindSubdirectories(dir_.Join(std::string(300, 'd')) + kSeparator, &error),
      Names{});
  EXPECT_EQ(error.kind, Error::kSystem);
}

TEST_F(TreeTest, MakeDirectoriesMakesTheMissingOnesOutermostFirst) {
  MakeDir("have");
  const std::string a = dir_.Join("have") + kSeparator + "a";
  const std::string b = a + kSeparator + "b";
  std::vector<std::string> made;
  Error error;
  // The final separator is dropped before anything is recorded, so made holds a and b as spelled
  // here. The search climbs from b to "have", which exists, then creates in reverse.
  ASSERT_TRUE(MakeDirectories(b + kSeparator, made, &error));
  EXPECT_EQ(made, (Names{a, b}));
  EXPECT_TRUE(fs::is_directory(b));
  made.clear();
  // MakeDirectories appends to made and does not empty it, hence the clear before this call.
  EXPECT_TRUE(MakeDirectories(b, made, &error));
  EXPECT_EQ(made, Names{});

  // Still holds b, so the removal is refused; directories must go innermost first.
  EXPECT_FALSE(RemoveEmptyDirectory(a));
  EXPECT_TRUE(RemoveEmptyDirectory(b + kSeparator));
  EXPECT_TRUE(RemoveEmptyDirectory(a));
  EXPECT_FALSE(fs::exists(a));
}

TEST_F(TreeTest, MakeDirectoriesStopsAtAFileInTheWay) {
  const std::string a = MakeDir("a");
  const std::string file = a + kSeparator + "file";
  EXPECT_TRUE(test_support::WriteFileBytes(file, "x"));
  std::vector<std::string> made;
  Error error;
  // The file is no directory, so it counts as missing with b and c. Being outermost it is tried
  // first and fails, before anything is made.
  EXPECT_FALSE(MakeDirectories(
      file + kSeparator + "b" + kSeparator + "c" + kSeparator, made, &error));
  EXPECT_EQ(error.kind, Error::kSystem);
  EXPECT_EQ(made, Names{});
  EXPECT_EQ(test_support::ReadFileBytes(file), "x");
}

}  // namespace
}  // namespace platform
