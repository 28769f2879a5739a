/*
 * Builds directory trees in a temporary directory, walks them with TreeWalk and checks which
 * relative paths come out and in what order. Walk drains a walk that must meet no error; the tests
 * that change the tree midway or expect a failed listing call Next themselves. Native spells
 * expected paths for the platform, because the walk joins names with kJoin.
 */
#include "replace/run/tree_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/temp_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace textswap {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

#ifdef _WIN32
constexpr char kJoin = '\\';
#else
constexpr char kJoin = '/';
#endif

// `path` spelled with the platform's separator.
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '/', kJoin);
  return path;
}

Names Walk(TreeWalk& walk) {
  Names taken;
  std::string relative;
  platform::Error error;
  while (walk.Next(relative, error)) {
    EXPECT_EQ(error.kind, platform::Error::kNone) << relative;
    taken.push_back(relative);
  }
  return taken;
}

class TreeWalkTest : public ::testing::Test {
 protected:
  void MakeDirs(std::initializer_list<const char*> paths) {
    for (const char* path : paths) fs::create_directories(dir_.Join(path));
  }

  test_support::TempDir dir_;
};

TEST_F(TreeWalkTest, EachDirectoryComesBeforeWhatIsBelowItDepthFirst) {
  MakeDirs({"a/b", "a/c/d", "a0", "B"});
  TreeWalk walk(dir_.path(), kJoin, [](std::string_view) { return true; });
  const Names taken = Walk(walk);
#ifdef _WIN32
  // The file system's order of names; depth first all the same.
  EXPECT_EQ(taken.size(), 7u);
  EXPECT_EQ(taken.front(), "");
  const auto at = [&taken](const char* path) {
    return std::find(taken.begin(), taken.end(), Native(path)) - taken.begin();
  };
  // The subtree of "a/c/" must stay whole on either side of "a/b/": with "c" first the order is
  // a/, a/c/, a/c/d/, a/b/, three places apart; otherwise "a/b/" follows "a/" directly.
  EXPECT_EQ(at("a/b/") - at("a/"), at("a/c/") < at("a/b/") ? 3 : 1);
  EXPECT_EQ(at("a/c/d/"), at("a/c/") + 1);
#else
  EXPECT_EQ(taken, (Names{"", "B/", "a/", "a/b/", "a/c/", "a/c/d/", "a0/"}));
#endif
}

TEST_F(TreeWalkTest, ADirectoryLeftOutTakesEverythingBelowItAlong) {
  MakeDirs({"out/deeper", "src"});
  TreeWalk walk(dir_.path(), kJoin, [](std::string_view relative) {
    // The predicate gets the path with its closing separator, so the comparison needs "out/". On
    // false the walk does not list that directory, so "out/deeper" is not even offered.
    return relative != Native("out/");
  });
  EXPECT_EQ(Walk(walk), (Names{"", Native("src/")}));
}

TEST_F(TreeWalkTest, DirectoriesThatComeAndGoDuringTheWalk) {
  MakeDirs({"a/gone", "b"});
  TreeWalk walk(dir_.path(), kJoin, [](std::string_view) { return true; });
  std::string relative;
  platform::Error error;
  ASSERT_TRUE(walk.Next(relative, error));  // the top, "a" and "b" listed
  fs::remove_all(dir_.Join("a"));
  fs::create_directories(dir_.Join(Native("b/new")));
  Names rest;
  while (walk.Next(relative, error)) {
    EXPECT_EQ(error.kind, platform::Error::kNone) << relative;
    rest.push_back(relative);
  }
  // "a" went with what was below it; "b" is listed as it is when it is
  // taken.
  EXPECT_EQ(rest, (Names{Native("a/"), Native("b/"), Native("b/new/")}));
}

TEST_F(TreeWalkTest, TenThousandSideBySide) {
  for (int i = 0; i < 10000; ++i)
    fs::create_directory(dir_.Join("d" + std::to_string(i)));
  TreeWalk walk(dir_.path(), kJoin, [](std::string_view) { return true; });
  // The top itself is taken too: 10000 + 1.
  EXPECT_EQ(Walk(walk).size(), 10001u);
}

#ifndef _WIN32
// Deeper than any path the system takes: made and removed a level at a
// time through descriptors, as no path names the bottom.
TEST_F(TreeWalkTest, TenThousandDeepEndsAtThePathLimitWithAReason) {
  constexpr int kDepth = 10000;
  int fd = ::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY);
  // Each step opens the new level relative to its parent, then closes the parent, so the depth
  // does not use up descriptors. A failed openat ends the loop, and the assertion after it reports
  // that.
  for (int i = 0; i < kDepth && fd >= 0; ++i) {
    ASSERT_EQ(::mkdirat(fd, "d", 0777), 0);
    const int below = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = below;
  }
  ASSERT_GE(fd, 0);
  ::close(fd);

  TreeWalk walk(dir_.path(), kJoin, [](std::string_view) { return true; });
  std::string relative;
  platform::Error error;
  std::size_t taken = 0;
  bool told = false;
  while (walk.Next(relative, error)) {
    ++taken;
    if (error.kind != platform::Error::kNone) {
      EXPECT_EQ(error.code, static_cast<std::uint32_t>(ENAMETOOLONG));
      told = true;
    }
  }
  EXPECT_TRUE(told);
  // Each level adds the two bytes "d/", so more than 1000 directories, the top included, means
  // relative paths of at least 2000 bytes were reached.
  EXPECT_GT(taken, 1000u);

  // Down to the bottom, then up, removing each level on the way.
  fd = ::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < kDepth; ++i) {
    const int below = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = below;
  }
  // unlinkat with AT_REMOVEDIR takes only an empty directory, so removal runs from the bottom up.
  for (int i = 0; i < kDepth; ++i) {
    const int above = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = above;
    ASSERT_EQ(::unlinkat(fd, "d", AT_REMOVEDIR), 0);
  }
  ::close(fd);
}
#endif

}  // namespace
}  // namespace textswap
