// What is not a regular file, symlinks, mode bits and hard links.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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
  const std::string missing = std::strerror(ENOENT);
  const struct {
    const char* name;
    std::string why;
  } cases[] = {
      {"fifo.txt", "not a regular file"},
      {"sock.txt", std::strerror(ENXIO)},  // a socket cannot be opened
      {"dev.txt", has_device_ ? "not a regular file" : missing},
      {"null.txt", "not a regular file"},
      {"dir.txt", "is a directory"},
      {"dangling.txt", missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = Run({"-y", std::string("in/") + c.name, "out", opts_});
    // Passed over by the search, as on Windows; the line says why.
    EXPECT_EXIT_SAYING(
        o, 0, std::string("textswapc: in/") + c.name + ": " + c.why + "\n");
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
  // In name order, each with why it was not written through.
  std::string errors =
      "textswapc: out/dangling.txt: is a symlink that leads to no file\n";
  if (has_device_) errors += "textswapc: out/dev.txt: not a regular file\n";
  errors +=
      "textswapc: out/dir.txt: is a directory\n"
      "textswapc: out/fifo.txt: not a regular file\n"
      "textswapc: out/null.txt: not a regular file\n"
      "textswapc: out/sock.txt: not a regular file\n";
  EXPECT_EXIT_SAYING(o, 1, errors);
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

// A link in a sticky world-writable directory (like /tmp) is followed only
// when it belongs to the caller or to the directory's owner, the rule the
// kernel applies to its own lookups (fs.protected_symlinks).
TEST_F(FileKindsTest, SharedDirectoryLinksOfOthersAreNotFollowed) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root: a link of another owner is made by lchown";
  constexpr uid_t kOther = 65534;  // nobody
  const struct {
    const char* name;
    mode_t dir_mode;
    uid_t dir_owner;
    uid_t link_owner;
    uid_t first_link_owner;  // of a link to the link; -1: none
    bool followed;
  } cases[] = {
      {"another user's link, sticky shared", 01777, 0, kOther, uid_t(-1),
       false},
      {"our own link, sticky shared", 01777, 0, 0, uid_t(-1), true},
      {"the directory owner's link", 01777, kOther, kOther, uid_t(-1), true},
      {"not sticky", 0777, 0, kOther, uid_t(-1), true},
      {"sticky, not world-writable", 01775, 0, kOther, uid_t(-1), true},
      {"another user's link behind ours", 01777, 0, kOther, 0, false},
  };
  MakeDir("in");
  Write("in/f.txt", "cat\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeDir("shared");
    Write("secret.txt", "the old secret\n");
    ASSERT_EQ(::chmod(Path("secret.txt").c_str(), 0600), 0);
    const std::string link = Path(
        c.first_link_owner == uid_t(-1) ? "shared/f.txt" : "shared/second");
    ASSERT_EQ(::symlink("../secret.txt", link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, -1), 0);
    if (c.first_link_owner != uid_t(-1)) {
      ASSERT_EQ(::symlink("second", Path("shared/f.txt").c_str()), 0);
      ASSERT_EQ(::lchown(Path("shared/f.txt").c_str(), c.first_link_owner, -1),
                0);
    }
    ASSERT_EQ(::chown(Path("shared").c_str(), c.dir_owner, -1), 0);
    ASSERT_EQ(::chmod(Path("shared").c_str(), c.dir_mode), 0);

    // The link counts as an existing output: Y there, Y to go on.
    const Outcome o = Run({"in/f.txt", "shared", opts_}, "y\ny\n");
    EXPECT_EXIT_SAYING(o, c.followed ? 0 : 1,
                       c.followed ? ""
                                  : "textswapc: shared/f.txt: is another "
                                    "user's symlink in a shared directory\n");
    EXPECT_EQ(Read("secret.txt"), c.followed ? "dog\r\n" : "the old secret\n");
    EXPECT_EQ(
        o.out.find(SaveFailureQuestion("shared/f.txt")) != std::string::npos,
        !c.followed)
        << o.out;
    EXPECT_EQ(LinkTarget(link), "../secret.txt");
    EXPECT_EQ(Entries("shared").size(),
              c.first_link_owner == uid_t(-1) ? 1u : 2u)
        << "a temporary file";
    std::filesystem::remove_all(Path("shared"));
  }
}

// Runs a shell command line; true when it exits with 0.
bool Shell(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// The ACL of `path` in getfacl's words, or "" where it cannot be read.
std::string AclOf(const std::string& path) {
  std::string text;
  if (FILE* p =
          ::popen(("getfacl -cp '" + path + "' 2>/dev/null").c_str(), "r")) {
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
      text.append(buf, n);
    ::pclose(p);
  }
  return text;
}

// A replaced file keeps its ACL and its extended attributes, as with
// `sed -i`; it never gains an entry from the directory's default ACL, so
// it grants no more than the old file did.
TEST_F(FileKindsTest, AclAndExtendedAttributesAreKept) {
  MakeDir("in");
  Write("in/probe", "");
  if (!Shell("setfacl -m u:nobody:r '" + Path("in/probe") + "'"))
    GTEST_SKIP() << "setfacl is missing or this file system has no ACLs";
  const std::string file = Path("in/f.txt");
  const struct {
    const char* name;
    mode_t mode;
    const char* acl;          // for the file; "" none
    const char* default_acl;  // for the directory; "" none
  } cases[] = {
      {"named user, no group access", 0640, "u:nobody:rw,g::-", ""},
      {"set-gid bit and a named group", 02750, "g:nogroup:rx", ""},
      {"no ACL, the directory has a default one", 0640, "",
       "u:nobody:rwx,g::rwx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Shell("setfacl -k '" + Path("in") + "'"));
    Write("in/f.txt", "cat\n");
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    if (*c.acl) {
      ASSERT_TRUE(
          Shell("setfacl -m " + std::string(c.acl) + " '" + file + "'"));
    }
    if (*c.default_acl) {
      ASSERT_TRUE(Shell("setfacl -d -m " + std::string(c.default_acl) + " '" +
                        Path("in") + "'"));
    }
    ASSERT_EQ(::setxattr(file.c_str(), "user.origin", "kept", 4, 0), 0);
    const std::string acl = AclOf(file);
    const mode_t mode = ModeOf(file) & 07777;

    const Outcome o = Run({"-y", "-s", "in/f.txt", "in", opts_});
    EXPECT_CLEAN_EXIT(o, 0);
    EXPECT_EQ(Read("in/f.txt"), "dog\r\n");
    EXPECT_EQ(AclOf(file), acl);
    EXPECT_EQ(ModeOf(file) & 07777, mode);
    char value[16] = {};
    EXPECT_EQ(::getxattr(file.c_str(), "user.origin", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
  }
}

// A new output file gets what any new file in its directory gets: there,
// the directory's default ACL instead of the umask.
TEST_F(FileKindsTest, NewOutputTakesTheDirectorysDefaultAcl) {
  MakeDir("in");
  MakeDir("out");
  Write("in/f.txt", "cat\n");
  if (!Shell("setfacl -d -m u:nobody:rw '" + Path("out") + "'"))
    GTEST_SKIP() << "setfacl is missing or this file system has no ACLs";
  const mode_t old_mask = ::umask(077);
  const Outcome o = Run({"-s", "in/f.txt", "out", opts_});
  ::umask(old_mask);
  EXPECT_CLEAN_EXIT(o, 0);
  EXPECT_NE(AclOf(Path("out/f.txt")).find("user:nobody:rw-"), std::string::npos)
      << AclOf(Path("out/f.txt"));
}

}  // namespace
}  // namespace reliability
