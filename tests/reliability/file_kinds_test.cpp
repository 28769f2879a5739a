// What is not a regular file, symlinks, mode bits and hard links.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "tests/reliability/fixture.h"

namespace reliability {
namespace {

constexpr char kOptions[] = "[REPLACE]\nIn1=cat\nOut1=dog\n";

// Binds a Unix socket at `path`; the descriptor is closed, the entry stays.
bool MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const bool ok =
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

std::string LinkTarget(const std::string& path) {
  char buf[4096];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
  return n < 0 ? "<not a link>" : std::string(buf, n);
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode;
}

class FileKindsTest : public ReliabilityTest {
 protected:
  // Short paths: a socket's path must fit sockaddr_un.
  void SetUp() override { opts_ = Options(kOptions); }

  // A FIFO, a socket, a device node (where this user may make one), a
  // link to a device, a directory, a dangling symlink, a symlink to a
  // regular file and a regular file, all named *.txt in `dir`.
  void MakeZoo(const std::string& dir) {
    MakeDir(dir);
    ASSERT_EQ(::mkfifo(Path(dir + "/fifo.txt").c_str(), 0644), 0);
    ASSERT_TRUE(MakeSocket(Path(dir + "/sock.txt")));
    has_device_ = ::mknod(Path(dir + "/dev.txt").c_str(), S_IFCHR | 0666,
                          makedev(1, 3)) == 0;  // as /dev/null
    ASSERT_EQ(::symlink("/dev/null", Path(dir + "/null.txt").c_str()), 0);
    MakeDir(dir + "/dir.txt");
    ASSERT_EQ(::symlink("nowhere", Path(dir + "/dangling.txt").c_str()), 0);
    Write(dir + "/target.dat", "a cat\n");
    ASSERT_EQ(::symlink("target.dat", Path(dir + "/link.txt").c_str()), 0);
    Write(dir + "/plain.txt", "cat\n");
  }

  std::string opts_;
  bool has_device_ = false;
};

TEST_F(FileKindsTest, OnlyRegularFilesAreRewrittenInPlace) {
  MakeZoo("in");
  if (!has_device_) std::puts("note: mknod refused; no device node tested");
  const Outcome o = Run({"-y", "in/*.txt", "in", opts_});
  EXPECT_CLEAN_EXIT(o, 0);
  EXPECT_EQ(Read("in/plain.txt"), "dog\r\n");
  // The link's target is rewritten and the link stays a link.
  EXPECT_EQ(LinkTarget(Path("in/link.txt")), "target.dat");
  EXPECT_EQ(Read("in/target.dat"), "a dog\r\n");
  EXPECT_TRUE(IsFifo(Path("in/fifo.txt")));
  EXPECT_TRUE(S_ISSOCK(ModeOf(Path("in/sock.txt"))));
  if (has_device_) {
    EXPECT_TRUE(S_ISCHR(ModeOf(Path("in/dev.txt"))));
  }
  EXPECT_EQ(LinkTarget(Path("in/null.txt")), "/dev/null");
  EXPECT_EQ(LinkTarget(Path("in/dangling.txt")), "nowhere");
  EXPECT_EQ(Read("in/nowhere"), "<missing>");
  EXPECT_TRUE(S_ISDIR(ModeOf(Path("in/dir.txt"))));
  EXPECT_NE(o.out.find(Summary(2, 2)), std::string::npos) << o.out;
  EXPECT_EQ(Entries("in").size(), has_device_ ? 9u : 8u) << "a temp file";
}

TEST_F(FileKindsTest, SpecialFilesNamedWithoutWildcardsArePassedOver) {
  MakeZoo("in");
  MakeDir("out");
  for (const char* name : {"fifo.txt", "sock.txt", "dev.txt", "null.txt",
                           "dir.txt", "dangling.txt"}) {
    SCOPED_TRACE(name);
    const Outcome o = Run({"-y", std::string("in/") + name, "out", opts_});
    EXPECT_CLEAN_EXIT(o, 0);
    EXPECT_NE(o.out.find(Summary(0, 0)), std::string::npos) << o.out;
    EXPECT_TRUE(Entries("out").empty());
  }
}

TEST_F(FileKindsTest, SpecialFilesAtTheOutputPathAreNotWrittenThrough) {
  MakeZoo("out");
  MakeDir("in");
  for (const char* name : {"fifo.txt", "sock.txt", "dev.txt", "null.txt",
                           "dir.txt", "dangling.txt"}) {
    if (has_device_ || std::strcmp(name, "dev.txt") != 0)
      Write(std::string("in/") + name, "cat\n");
  }
  const Outcome o = Run({"-y", "in/*.txt", "out", opts_});
  EXPECT_CLEAN_EXIT(o, 1);
  EXPECT_NE(o.out.find(Summary(0, 0)), std::string::npos) << o.out;
  EXPECT_TRUE(IsFifo(Path("out/fifo.txt")));
  EXPECT_TRUE(S_ISSOCK(ModeOf(Path("out/sock.txt"))));
  EXPECT_TRUE(S_ISDIR(ModeOf(Path("out/dir.txt"))));
  EXPECT_EQ(LinkTarget(Path("out/null.txt")), "/dev/null");
  // Nothing is created through a dangling link.
  EXPECT_EQ(LinkTarget(Path("out/dangling.txt")), "nowhere");
  EXPECT_EQ(Read("out/nowhere"), "<missing>");
  EXPECT_EQ(Entries("out").size(), has_device_ ? 9u : 8u) << "a temp file";
}

TEST_F(FileKindsTest, ModeBitsAndOwnerAreKept) {
  MakeDir("in");
  for (mode_t mode : {0640, 0755, 0600, 0604, 02750}) {
    SCOPED_TRACE(mode);
    Write("in/f.txt", "cat\n");
    // chown first: it clears the set-id bits. Only root may give away.
    const bool given_away = ::chown(Path("in/f.txt").c_str(), 1234, 4321) == 0;
    ASSERT_EQ(::chmod(Path("in/f.txt").c_str(), mode), 0);
    const Outcome o = Run({"-y", "-s", "in/f.txt", "in", opts_});
    EXPECT_CLEAN_EXIT(o, 0);
    EXPECT_EQ(Read("in/f.txt"), "dog\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(Path("in/f.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    if (given_away) {
      EXPECT_EQ(st.st_uid, 1234u);
      EXPECT_EQ(st.st_gid, 4321u);
    }
  }
}

TEST_F(FileKindsTest, NewOutputTakesTheUmask) {
  MakeDir("in");
  MakeDir("out");
  Write("in/f.txt", "cat\n");
  const mode_t old_mask = ::umask(027);
  const Outcome o = Run({"-s", "in/f.txt", "out", opts_});
  ::umask(old_mask);
  EXPECT_CLEAN_EXIT(o, 0);
  EXPECT_EQ(ModeOf(Path("out/f.txt")) & 07777, 0640u);
}

TEST_F(FileKindsTest, HardLinkedOutputIsReplacedAsANewFile) {
  MakeDir("in");
  Write("in/f.txt", "cat\n");
  ASSERT_EQ(::link(Path("in/f.txt").c_str(), Path("other.txt").c_str()), 0);
  const Outcome o = Run({"-y", "-s", "in/f.txt", "in", opts_});
  EXPECT_CLEAN_EXIT(o, 0);
  EXPECT_EQ(Read("in/f.txt"), "dog\r\n");
  EXPECT_EQ(Read("other.txt"), "cat\n");  // the other name keeps the old text
  struct stat a {
  }, b{};
  ASSERT_EQ(::stat(Path("in/f.txt").c_str(), &a), 0);
  ASSERT_EQ(::stat(Path("other.txt").c_str(), &b), 0);
  EXPECT_NE(a.st_ino, b.st_ino);
  EXPECT_EQ(a.st_nlink, 1u);
  EXPECT_EQ(b.st_nlink, 1u);
}

}  // namespace
}  // namespace reliability
