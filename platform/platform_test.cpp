// The platform contract, run against whichever implementation is linked.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/save_file.h"
#include "test_support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

namespace fs = std::filesystem;
using test_support::ListDirectory;
using test_support::ReadFileBytes;
using test_support::SaveFileAtomic;
using test_support::WriteFileBytes;
using Names = std::vector<std::string>;
using test_support::kSeparator;

// Takes its list by value, so the caller's stays as it was. The order is by byte, capitals first:
// "B.TXT" (0x42) comes before "a.txt" (0x61), and lists of expected names must be written that
// way.
Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Googletest builds a new fixture object for each test, so each starts with a directory of its
// own. The tests append names straight to dir_.path(), which therefore has to end in a separator;
// Join() is the other way to form a path.
class PlatformTest : public ::testing::Test {
 protected:
  // Writes `bytes` to `name` in the test directory; returns its path.
  std::string Put(const std::string& name, std::string_view bytes) {
    const std::string path = dir_.Join(name);
    // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot stand in a
    // function that returns a string. A failed write is reported here, and the test goes on with
    // the path.
    EXPECT_TRUE(WriteFileBytes(path, bytes)) << path;
    return path;
  }
  std::string MakeDir(const std::string& name) {
    const std::string path = dir_.Join(name);
    // This overload throws when the directory cannot be made, which googletest reports as a
    // failure of the running test. A directory that is already there is no error.
    fs::create_directory(path);
    return path;
  }

  test_support::TempDir dir_;
};

#ifdef _WIN32
// Sets DOS attributes; false where the file system cannot keep them.
bool SetAttributes(const std::string& path, DWORD attributes) {
  // The call sets the whole attribute set, not one bit more. The bits are then read back, because
  // success alone does not prove that the file system kept them; further bits on the file do not
  // matter.
  return SetFileAttributesA(path.c_str(), attributes) &&
         (GetFileAttributesA(path.c_str()) & attributes) == attributes;
}
#endif

TEST(PlatformBasics, PathStyleMatchesTheBuild) {
#ifdef _WIN32
  EXPECT_TRUE(NativePathStyle().windows);
#else
  EXPECT_FALSE(NativePathStyle().windows);
#endif
}

TEST(PlatformBasics, ProgramPathIsTheRunningFile) {
  const std::string path = ProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(OutputExists(path)) << path;
#ifdef _WIN32
  EXPECT_EQ(path.substr(1, 2), ":\\") << path;
  EXPECT_EQ(path.substr(path.size() - 15), "\\unit_tests.exe") << path;
#else
  EXPECT_EQ(path[0], '/') << path;
  // 11 is the length of "/unit_tests". The slash is part of the comparison, so a program whose
  // name merely ends in these letters does not pass.
  EXPECT_EQ(path.substr(path.size() - 11), "/unit_tests") << path;
#endif
}

TEST(PlatformBasics, ArgumentZeroIsTheProgramPath) {
  char typed[] = "typed-name";
  char blank[] = "a b";
  char empty[] = "";
  // Built like the argv of main: a null pointer ends it, and the count of 3 passed below leaves
  // that out. The first entry is deliberately not a path, so that keeping it would be noticed.
  char* argv[] = {typed, blank, empty, nullptr};
  const Names args = CommandLineArguments(3, argv);
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(args[0], ProgramPath());
#ifdef _WIN32
  // The C runtime's argv is ignored: the rest comes from GetCommandLineA.
  EXPECT_EQ(std::count(args.begin(), args.end(), "a b"), 0);
#else
  // "typed-name" gives way to the program path, while the argument with a blank stays in one piece
  // and the empty one keeps its place instead of being dropped.
  EXPECT_EQ(args, (Names{ProgramPath(), "a b", ""}));
#endif
}

TEST_F(PlatformTest, FindFilesYieldsMatchingPlainFilesWithoutRegardToCase) {
  Put("a.txt", "1");
  Put("B.TXT", "2");
  Put("c.dat", "3");
  // The name matches "*.txt" but is a directory's, so it must be missing from the results below,
  // even when the pattern is exactly "d.txt".
  MakeDir("d.txt");
  const std::string& d = dir_.path();
  const struct {
    std::string pattern;
    Names names;
  } cases[] = {
      {d + "*.txt", {"B.TXT", "a.txt"}},
      {d + "*.TXT", {"B.TXT", "a.txt"}},
      {d + "?.dat", {"c.dat"}},
      {d + "A.TXT", {"a.txt"}},
      {d + "d.txt", {}},
      {d + "none*", {}},
      {d + "missing" + kSeparator + "*", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    // Sorted, since the order of the listing is not what is tested here. "A.TXT" has no wildcard
    // and still has to give "a.txt": the result carries the name as it is on disk, not as the
    // pattern spells it.
    EXPECT_EQ(Sorted(FindFiles(c.pattern)), c.names);
  }
}

TEST_F(PlatformTest, OutputExistsForAnyFileButNotADirectory) {
  const std::string read_only = Put("ro.txt", "x");
  // Taking the write bits away makes the file read-only; on Windows this sets the read-only
  // attribute. Such a file still counts as existing, though a save could not replace it there.
  fs::permissions(
      read_only,
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
      fs::perm_options::remove);
  const struct {
    std::string path;
    bool exists;
  } cases[] = {
      {Put("plain.txt", "x"), true},
      {read_only, true},
      {MakeDir("sub"), false},
      {dir_.Join("missing.txt"), false},
      {dir_.Join("missing") + kSeparator + "a.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(OutputExists(c.path), c.exists);
  }
  // Gives the write permission back so that the temporary directory can be removed: Windows does
  // not delete a read-only file. The checks above are non-fatal, so this line is reached even when
  // one fails.
  fs::permissions(read_only, fs::perms::owner_write, fs::perm_options::add);
}

#ifdef _WIN32
TEST_F(PlatformTest, HiddenAndSystemFilesAreNeitherFoundNorExisting) {
  Put("shown.txt", "x");
  const std::string hidden = Put("hidden.txt", "x");
  const std::string system = Put("system.txt", "x");
  // The rest proves nothing unless both attributes are really on the files, so the test is skipped
  // where they do not stick.
  if (!SetAttributes(hidden, FILE_ATTRIBUTE_HIDDEN) ||
      !SetAttributes(system, FILE_ATTRIBUTE_SYSTEM))
    GTEST_SKIP() << "this file system keeps no DOS attributes";
  EXPECT_EQ(FindFiles(dir_.path() + "*.txt"), Names{"shown.txt"});
  EXPECT_FALSE(OutputExists(hidden));
  EXPECT_FALSE(OutputExists(system));
}
#else
TEST_F(PlatformTest, DotFilesNeedADotPattern) {
  Put(".hidden.txt", "x");
  Put("shown.txt", "x");
  EXPECT_EQ(FindFiles(dir_.path() + "*.txt"), Names{"shown.txt"});
  // A wildcard does not match a leading dot, as in the shell; the dot has to be written in the
  // pattern. The first search therefore leaves .hidden.txt out and this one finds it alone.
  EXPECT_EQ(FindFiles(dir_.path() + ".*.txt"), Names{".hidden.txt"});
}

TEST_F(PlatformTest, SymlinksToFilesAreFoundAndDanglingOnesExist) {
  // The target's name does not match "*.txt", so link.txt can get into the result only as a link
  // that leads to a plain file.
  const std::string target = Put("target.dat", "x");
  fs::create_symlink(target, dir_.Join("link.txt"));
  fs::create_symlink(dir_.Join("nowhere"), dir_.Join("dangling.txt"));
  EXPECT_EQ(FindFiles(dir_.path() + "*.txt"), Names{"link.txt"});
  // The two functions differ here on purpose: a link that leads nowhere gives no input to read, so
  // FindFiles leaves it out, but its name is taken, so OutputExists reports it.
  EXPECT_TRUE(OutputExists(dir_.Join("dangling.txt")));
}
#endif

TEST_F(PlatformTest, StampTellsTheSameFileHoweverItIsSpelled) {
  const std::string path = Put("c.txt", "Mr\n");
  // Same bytes and same size as c.txt, so the identity has to tell the two files apart, not their
  // content.
  Put("d.txt", "Mr\n");
  const auto stamp = StampFile(path);
  ASSERT_TRUE(stamp);
  // Spells the same file as "<dir>/./c.txt". Comparing path strings would call it a different
  // file; the id must not.
  const auto dotted = StampFile(dir_.path() + "." + kSeparator + "c.txt");
  ASSERT_TRUE(dotted);
  EXPECT_EQ(dotted->id, stamp->id);
  EXPECT_EQ(stamp->size, 3u);
  const auto other = StampFile(dir_.Join("d.txt"));
  ASSERT_TRUE(other);
  EXPECT_NE(other->id, stamp->id);
  // Two ids that are both unknown could make a comparison meaningless, so the ones compared above
  // must also be known.
  EXPECT_TRUE(stamp->id.Known());
  EXPECT_TRUE(other->id.Known());
  EXPECT_EQ(StampFile(dir_.Join("missing.txt")), std::nullopt);
}

TEST_F(PlatformTest, StampChangesWithAWriteAndASave) {
  const std::string path = Put("c.txt", "Mr\n");
  const auto before = StampFile(path);
  ASSERT_TRUE(before);
  // Written in place, the file keeps its id. Its size goes from 3 to 4 bytes, so the stamp differs
  // even if both writes fall within one tick of the file system's clock.
  ASSERT_TRUE(WriteFileBytes(path, "Mrs\n"));
  const auto written = StampFile(path);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->id, before->id);
  EXPECT_NE(*written, *before);
  // A save puts a new file in the old one's place.
  ASSERT_TRUE(SaveFileAtomic(path, "Mr.\r\n"));
  const auto saved = StampFile(path);
  ASSERT_TRUE(saved);
  // The new file exists beside the old one until it takes its place, so the two cannot share an
  // id. Code that remembers a file by its id has to take a new stamp after a save.
  EXPECT_NE(saved->id, before->id);
}

#ifdef _WIN32
TEST_F(PlatformTest, StampOfAFileHeldOpenWithoutSharing) {
  const std::string path = Put("held.txt", "x");
  // A share mode of 0 makes another open for reading or writing fail until the handle is closed.
  // StampFile has to manage without such access to the content.
  const HANDLE held =
      CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(StampFile(path));
  // The handle must be closed before the fixture goes, or the temporary directory could not be
  // emptied. The check above is non-fatal for that reason.
  CloseHandle(held);
}
#else
TEST_F(PlatformTest, StampFollowsASymlink) {
  const std::string path = Put("c.txt", "x");
  fs::create_symlink(path, dir_.Join("link.txt"));
  const auto stamp = StampFile(path);
  const auto linked = StampFile(dir_.Join("link.txt"));
  ASSERT_TRUE(stamp && linked);
  // The id is that of the file the link leads to, so a file named once directly and once through a
  // link is known as one file.
  EXPECT_EQ(linked->id, stamp->id);
}
#endif

TEST_F(PlatformTest, LoadFileGivesEveryByte) {
  std::string all;
  // The 256 values include NUL, CR, LF and 0x1A. They come back unchanged only if the file is read
  // in binary and its length is carried apart from the content.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(LoadFile(Put("all.bin", all)), all);
  // An empty file gives an empty string, not nullopt. Callers must test the optional itself, since
  // nullopt is how a failure is told.
  EXPECT_EQ(LoadFile(Put("empty.txt", "")), "");
}

TEST_F(PlatformTest, LoadFileRefusesWhatIsNoPlainFile) {
  EXPECT_EQ(LoadFile(dir_.Join("missing.txt")), std::nullopt);
  EXPECT_EQ(LoadFile(MakeDir("sub")), std::nullopt);
}

TEST_F(PlatformTest, SaveCreatesAndReplacesLeavingNoTemporaryFile) {
  const std::string path = dir_.Join("out.txt");
  // The length 7 is given because a plain literal would end at the NUL: three letters, CR, LF, NUL
  // and x.
  ASSERT_TRUE(SaveFileAtomic(path, std::string("new\r\n\0x", 7)));
  EXPECT_EQ(ReadFileBytes(path), std::string("new\r\n\0x", 7));
  ASSERT_TRUE(SaveFileAtomic(path, "second\r\n"));
  EXPECT_EQ(ReadFileBytes(path), "second\r\n");
  // Saving nothing over a longer file must leave it empty, with no rest of the old content.
  ASSERT_TRUE(SaveFileAtomic(path, ""));
  EXPECT_EQ(ReadFileBytes(path), "");
  EXPECT_EQ(ListDirectory(dir_.path()), Names{"out.txt"});
}

#ifdef _WIN32
// An interrupt finds the temporary files of so many saves; one past them
// is refused rather than left behind on a kill.
TEST_F(PlatformTest, SavePastTheMostUnfinishedIsRefused) {
  std::vector<std::unique_ptr<AtomicSave>> saves;
  for (int i = 0; i < kMostUnfinishedSaves; ++i) {
    saves.push_back(BeginSave(dir_.Join(std::to_string(i) + ".txt")));
    ASSERT_TRUE(saves.back()) << i;
  }
  Error error;
  // The limit is reached by saves that are still open, not by saves made in total. The refusal is
  // a null pointer with kSystem as its kind.
  EXPECT_FALSE(BeginSave(dir_.Join("one more.txt"), &error));
  EXPECT_EQ(error.kind, Error::kSystem);
  // Destroying an uncommitted save removes its temporary file and gives back its place under the
  // limit. The listing below checks the first, the last BeginSave the second.
  saves.clear();
  EXPECT_EQ(ListDirectory(dir_.path()), Names{});
  EXPECT_TRUE(BeginSave(dir_.Join("one more.txt")));
}
#endif

TEST_F(PlatformTest, SaveInPiecesShowsNothingBeforeTheCommit) {
  const std::string fresh = dir_.Join("fresh.txt");
  const std::string old = Put("old.txt", "old\r\n");
  {
    // Dropped before the commit: as if never begun.
    const auto save_fresh = BeginSave(fresh);
    const auto save_old = BeginSave(old);
    ASSERT_TRUE(save_fresh && save_old);
    EXPECT_TRUE(save_fresh->Write("half"));
    EXPECT_TRUE(save_old->Write("half"));
    // Both kinds of save are checked half-written: a new name must not appear yet, and an existing
    // file must still read as before.
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(ReadFileBytes(old), "old\r\n");
  }
  EXPECT_EQ(ListDirectory(dir_.path()), Names{"old.txt"});
  EXPECT_EQ(ReadFileBytes(old), "old\r\n");

  for (const std::string& path : {fresh, old}) {
    const auto save = BeginSave(path);
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->Write("one, "));
    // An empty piece is a valid write: it adds nothing and does not end the save, as the piece
    // after it shows.
    EXPECT_TRUE(save->Write(""));
    EXPECT_TRUE(save->Write("two\r\n"));
    EXPECT_TRUE(save->Commit());
    EXPECT_EQ(ReadFileBytes(path), "one, two\r\n");
  }
  EXPECT_EQ(ListDirectory(dir_.path()), (Names{"fresh.txt", "old.txt"}));
}

// What the work ahead relies on: a save readied on one thread and
// committed on another, what it tells of the path, and identities.
TEST_F(PlatformTest, SaveReadiedOnAnotherThreadAndCommittedLater) {
  const std::string fresh = dir_.Join("fresh.txt");
  const std::string old = Put("old.txt", "old\r\n");
  for (const SaveFrom from : {SaveFrom::kCaller, SaveFrom::kWorker}) {
    SCOPED_TRACE(from == SaveFrom::kWorker ? "worker" : "caller");
    std::error_code ignored;
    // The first round leaves fresh.txt behind, and the second needs it gone to be a new file
    // again. The error_code overload does not throw, and the first round has nothing to remove.
    fs::remove(fresh, ignored);
    // Taken anew in each round, because the commit of the round before put another file, with
    // another id, at this path.
    const auto old_id = StampFile(old)->id;
    std::unique_ptr<AtomicSave> save_fresh, save_old;
    // A fatal assertion in the lambda leaves the lambda only, not the test, so the pointers are
    // checked again after the join. The join also makes what the thread wrote visible here before
    // it is read.
    StartThread([&] {
      save_fresh = BeginSave(fresh, nullptr, from);
      save_old = BeginSave(old, nullptr, from);
      ASSERT_TRUE(save_fresh && save_old);
      EXPECT_TRUE(save_fresh->Write("new\r\n"));
      EXPECT_TRUE(save_old->Write("new\r\n"));
      EXPECT_TRUE(save_fresh->Ready());
      EXPECT_TRUE(save_old->Ready());
      EXPECT_FALSE(save_old->Write("more"));  // readied: complete
    }).join();
    ASSERT_TRUE(save_fresh && save_old);
    EXPECT_FALSE(save_fresh->Replacing());
    EXPECT_TRUE(save_old->Replacing());
    EXPECT_FALSE(save_fresh->Replaces());
    // On Windows the id of the replaced file is checked only for a save begun with kWorker. Code
    // that needs Replaces() there should not count on it from a kCaller save.
    if (from == SaveFrom::kWorker || !NativePathStyle().windows) {
      EXPECT_EQ(save_old->Replaces(), std::optional(old_id));
    }
    EXPECT_TRUE(save_fresh->Unchanged());
    EXPECT_TRUE(save_old->Unchanged());
    // Readied is not committed: nothing shows yet.
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(ReadFileBytes(old), "old\r\n");
    EXPECT_TRUE(save_fresh->Commit());
    EXPECT_TRUE(save_old->Commit());
    EXPECT_EQ(ReadFileBytes(fresh), "new\r\n");
    EXPECT_EQ(ReadFileBytes(old), "new\r\n");
    // The saved files are the ones the saves said they would be.
    EXPECT_EQ(save_fresh->Id(), std::optional(StampFile(fresh)->id));
    EXPECT_EQ(save_old->Id(), std::optional(StampFile(old)->id));
    // Puts the old text back, because the second round again expects to read "old" before its
    // commit.
    WriteFileBytes(old, "old\r\n");
  }
  EXPECT_EQ(ListDirectory(dir_.path()), (Names{"fresh.txt", "old.txt"}));
}

TEST_F(PlatformTest, SaveSeesThePathChangedMeanwhile) {
  // A new file: its commit fails, and what was put there stays.
  const std::string fresh = dir_.Join("fresh.txt");
  {
    const auto save = BeginSave(fresh);
    ASSERT_TRUE(save && save->Write("ours\r\n") && save->Ready());
    // The file appears after the save has found the name free. The commit must notice that by
    // itself, without a call to Unchanged(), and not write over it.
    WriteFileBytes(fresh, "theirs\n");
    EXPECT_FALSE(save->Commit());
  }
  EXPECT_EQ(ReadFileBytes(fresh), "theirs\n");
  // A replaced file that another file took the place of.
  const std::string old = Put("old.txt", "old\r\n");
  {
    const auto save = BeginSave(old, nullptr, SaveFrom::kWorker);
    ASSERT_TRUE(save && save->Write("ours\r\n") && save->Ready());
    EXPECT_TRUE(save->Unchanged());
    const std::string other = Put("other.tmp", "another, longer text\n");
    // The rename puts a file with another id and another length at the path. The save is then
    // dropped without a commit, so the listing below must show neither its temporary file nor
    // other.tmp.
    fs::rename(other, old);
    EXPECT_FALSE(save->Unchanged());
  }
  EXPECT_EQ(ListDirectory(dir_.path()), (Names{"fresh.txt", "old.txt"}));
  EXPECT_EQ(ReadFileBytes(old), "another, longer text\n");
}

TEST_F(PlatformTest, InputTellsItsIdentity) {
  const std::string path = Put("a.txt", "a\n");
  const auto input = OpenInput(path);
  ASSERT_TRUE(input);
  // The id of an open input and that of a stamped path can be compared, which lets a caller see
  // that an input and an output are the same file.
  EXPECT_EQ(input->Id(), std::optional(StampFile(path)->id));
}

TEST(PlatformThreads, CoresAndThreads) {
  EXPECT_GE(UsableCores(), 1);
  bool ran = false;
  // The plain bool needs no lock: join() returns after the thread has ended, so its write comes
  // before the read below.
  StartThread([&ran] { ran = true; }).join();
  EXPECT_TRUE(ran);
}

TEST_F(PlatformTest, SaveRefusesADirectoryAndAMissingDirectory) {
  const std::string sub = MakeDir("sub");
  EXPECT_FALSE(SaveFileAtomic(sub, "x"));
  EXPECT_TRUE(fs::is_directory(sub));
  EXPECT_FALSE(
      SaveFileAtomic(dir_.Join("missing") + kSeparator + "a.txt", "x"));
  // Neither refusal leaves a trace: no temporary file, and the missing parent directory was not
  // created for the save.
  EXPECT_EQ(ListDirectory(dir_.path()), Names{"sub"});
}

#ifdef _WIN32
TEST_F(PlatformTest, SaveRefusesHiddenSystemAndReadOnlyFiles) {
  const struct {
    const char* name;
    DWORD attributes;
  } cases[] = {
      {"hidden.txt", FILE_ATTRIBUTE_HIDDEN},
      {"system.txt", FILE_ATTRIBUTE_SYSTEM},
      {"readonly.txt", FILE_ATTRIBUTE_READONLY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Put(c.name, "old\r\n");
    // Reports the failure and goes on instead of asserting, so that the attributes are still reset
    // at the end of the test. The file is there already, so the listing below holds either way.
    if (!SetAttributes(path, c.attributes)) {
      ADD_FAILURE() << "attribute not kept; cannot test";
      continue;
    }
    EXPECT_FALSE(SaveFileAtomic(path, "new\r\n"));
    EXPECT_EQ(ReadFileBytes(path), "old\r\n");
    // A refused save may not clear the attribute on its way, so the bits are checked along with
    // the content.
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & c.attributes, c.attributes);
  }
  EXPECT_EQ(ListDirectory(dir_.path()),
            (Names{"hidden.txt", "readonly.txt", "system.txt"}));
  // Windows does not delete a read-only file, so the attributes are cleared for the removal of the
  // temporary directory. The listing above has to come first only in that it checks the files as
  // the saves left them.
  for (const auto& c : cases)
    SetFileAttributesA(dir_.Join(c.name).c_str(), FILE_ATTRIBUTE_NORMAL);
}
#else
TEST_F(PlatformTest, SaveKeepsModeBitsAndFollowsSymlinks) {
  const std::string target = Put("target.txt", "old");
  // Sets the mode outright, so that the umask the tests run under has no part in it.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const std::string link = dir_.Join("link.txt");
  fs::create_symlink(target, link);
  ASSERT_TRUE(SaveFileAtomic(link, "new"));
  // Moving a new file onto the link's own name would turn the link into a plain file and leave the
  // target old. The save has to resolve the link and replace what it leads to.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(target), "new");
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // 07777 drops the file type bits from st_mode but keeps setuid, setgid and sticky, so those must
  // not have been added either.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ListDirectory(dir_.path()), (Names{"link.txt", "target.txt"}));
}

TEST_F(PlatformTest, NewFileModeFollowsTheUmask) {
  // The mask belongs to the whole process, so it is put back before an assertion can leave the
  // test. With 027, the usual 0666 for a new file becomes 0666 & ~027 = 0640, not the narrow mode
  // that temporary files often get.
  const mode_t old_mask = ::umask(027);
  const std::string path = dir_.Join("new.txt");
  const bool saved = SaveFileAtomic(path, "new");
  ::umask(old_mask);
  ASSERT_TRUE(saved);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// In a child, as an interrupted run would be.
TEST_F(PlatformTest, InterruptRemovesTheUnfinishedSaveUnlessIgnoredAtStart) {
  const std::string path = Put("old.txt", "old");
  // The child must die of SIGTERM itself, not leave with an exit code, so the cleanup has to let
  // the signal take its effect afterwards. If BeginSave or Write fails, no signal is raised and
  // the check fails.
  EXPECT_EXIT(
      {
        PrepareProcessForSaves();
        const auto save = BeginSave(path);
        if (save && save->Write("half")) ::raise(SIGTERM);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  // Checked in the parent once the child is dead: its temporary file is gone, though a killed
  // process runs no destructors.
  EXPECT_EQ(ListDirectory(dir_.path()), Names{"old.txt"});
  EXPECT_EQ(ReadFileBytes(path), "old");
  // As under nohup: the hangup stays ignored and the save goes on.
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);
        PrepareProcessForSaves();
        const auto save = BeginSave(path);
        if (save && save->Write("new")) ::raise(SIGHUP);
        ::_exit(save && save->Commit() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // In the second child SIGHUP is ignored before PrepareProcessForSaves is called, and that order
  // is what is tested. The child gets past raise() and exits with 0 only after a good commit, so
  // the new text must be here.
  EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST_F(PlatformTest, SaveRefusesADanglingSymlink) {
  const std::string link = dir_.Join("link.txt");
  fs::create_symlink(dir_.Join("nowhere.txt"), link);
  EXPECT_FALSE(SaveFileAtomic(link, "x"));
  // The missing target must not be created through the link. OutputExists reports such a link as
  // existing, so the name is taken and yet cannot be saved to.
  EXPECT_EQ(ListDirectory(dir_.path()), Names{"link.txt"});
}
#endif

TEST(PlatformErrors, OwnCausesHaveTheirTexts) {
  const struct {
    Error::Kind kind;
    const char* text;
  } cases[] = {
      {Error::kNotText, "holds a NUL byte, not a text file"},
      {Error::kChangedSize, "changed size while it was read"},
      {Error::kTooLarge, "too large"},
      {Error::kNotRegularFile, "not a regular file"},
      {Error::kNoOutputDirectory, "output directory does not exist"},
      {Error::kIsDirectory, "is a directory"},
      {Error::kReadOnly, "is read-only"},
      {Error::kHiddenOrSystem, "is hidden or system"},
      {Error::kDanglingLink, "is a symlink that leads to no file"},
      {Error::kForeignLink, "is another user's symlink in a shared directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Only the kind is given and the rest of the Error keeps its defaults, so these texts depend
    // on the kind alone. They are compared in full: a change of wording has to be made here too.
    EXPECT_EQ(ErrorText({c.kind}), c.text);
  }
}

TEST(PlatformErrors, UnspellableNamesTheKeyAndTheCodePage) {
  // The second member carries the number of the key, and 0 means the key without a number. The
  // charset name is asked for at run time, since it depends on the machine.
  EXPECT_EQ(UnspellableText({Error::kUnspellable, 3}),
            "Out3 cannot be written in " + AnsiCharsetName());
  EXPECT_EQ(UnspellableText({Error::kUnspellable, 0}),
            "Out cannot be written in " + AnsiCharsetName());
  // The flag is joined to the number by OR and must be taken off again before printing: 12 with
  // the flag gives "Out12", and the flag changes the charset named to UTF-8.
  EXPECT_EQ(UnspellableText({Error::kUnspellable, 12 | Error::kInUtf8}),
            "Out12 cannot be written in UTF-8");
}

TEST_F(PlatformTest, FailuresSayWhy) {
  const std::string sub = MakeDir("sub");
  const std::string missing_dir = dir_.Join("missing") + kSeparator + "a.txt";
  Error error;
  EXPECT_FALSE(LoadFile(dir_.Join("missing.txt"), &error));
  EXPECT_EQ(error.kind, Error::kSystem);
  // The system's own text, one line with no period at its end.
  const std::string text = ErrorText(error);
  EXPECT_FALSE(text.empty());
  // Windows ends its message texts with a period and a line break. Both must be gone, so that the
  // text can stand within a line of the program's own.
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  EXPECT_NE(text.back(), '.') << text;

  const struct {
    std::string path;
    Error::Kind kind;
  } saves[] = {
      {sub, Error::kIsDirectory},
      {missing_dir, Error::kNoOutputDirectory},
  };
  for (const auto& c : saves) {
    SCOPED_TRACE(c.path);
    // Cleared before each call, so that a kind left from the case before cannot pass for this
    // one's.
    error = {};
    EXPECT_EQ(BeginSave(c.path, &error), nullptr);
    EXPECT_EQ(error.kind, c.kind);
  }
#ifdef _WIN32
  const struct {
    const char* name;
    DWORD attributes;
    Error::Kind kind;
  } attributed[] = {
      {"hidden.txt", FILE_ATTRIBUTE_HIDDEN, Error::kHiddenOrSystem},
      {"system.txt", FILE_ATTRIBUTE_SYSTEM, Error::kHiddenOrSystem},
      {"readonly.txt", FILE_ATTRIBUTE_READONLY, Error::kReadOnly},
  };
  for (const auto& c : attributed) {
    SCOPED_TRACE(c.name);
    const std::string path = Put(c.name, "old\r\n");
    ASSERT_TRUE(SetAttributes(path, c.attributes));
    error = {};
    EXPECT_EQ(BeginSave(path, &error), nullptr);
    EXPECT_EQ(error.kind, c.kind);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
#else
  error = {};
  EXPECT_FALSE(LoadFile(sub, &error));
  // Here a directory has its own kind, also for reading. That is checked on this side only;
  // LoadFileRefusesWhatIsNoPlainFile asks merely for a refusal on both.
  EXPECT_EQ(error.kind, Error::kIsDirectory);
  const std::string link = dir_.Join("link.txt");
  fs::create_symlink(dir_.Join("nowhere.txt"), link);
  error = {};
  EXPECT_EQ(BeginSave(link, &error), nullptr);
  EXPECT_EQ(error.kind, Error::kDanglingLink);
#endif
}

TEST_F(PlatformTest, SaveWouldBeginAsBeginSaveDoesAndMakesNothing) {
  MakeDir("sub");
  Put("old.txt", "old\n");
  // One path that can be saved new, one that can be replaced, and three that are refused: a
  // directory, a missing parent, and a plain file used as a parent.
  std::vector<std::string> paths = {
      dir_.Join("new.txt"), dir_.Join("old.txt"), dir_.Join("sub"),
      dir_.Join("missing") + kSeparator + "a.txt",
      dir_.Join("old.txt") + kSeparator + "a.txt"};
#ifdef _WIN32
  const struct {
    const char* name;
    DWORD attributes;
  } attributed[] = {{"hidden.txt", FILE_ATTRIBUTE_HIDDEN},
                    {"system.txt", FILE_ATTRIBUTE_SYSTEM},
                    {"readonly.txt", FILE_ATTRIBUTE_READONLY}};
  for (const auto& a : attributed) {
    const std::string path = Put(a.name, "old\r\n");
    ASSERT_TRUE(SetAttributes(path, a.attributes));
    paths.push_back(path);
  }
#else
  fs::create_symlink(dir_.Join("nowhere.txt"), dir_.Join("dangling.txt"));
  paths.push_back(dir_.Join("dangling.txt"));
#endif
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const Names before = ListDirectory(dir_.path());
    Error would;
    const bool would_begin = SaveWouldBegin(path, &would);
    // Compared before BeginSave runs, so that a file made by the question itself would show.
    EXPECT_EQ(ListDirectory(dir_.path()), before);
    Error began;
    // The save returned is destroyed at the end of this statement, which removes its temporary
    // file. The next path therefore starts from the same directory content.
    const bool begins = BeginSave(path, &began) != nullptr;
    EXPECT_EQ(would_begin, begins);
    // The two answers are held against each other, not against fixed kinds, so a new reason for
    // refusal must be added to both functions. Where both succeed, the kinds must agree as well.
    EXPECT_EQ(would.kind, began.kind);
  }
#ifdef _WIN32
  for (const auto& a : attributed)
    SetFileAttributesA(dir_.Join(a.name).c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

TEST_F(PlatformTest, AListingTellsAMissingDirectoryAndAFailureFromNoMatch) {
  Put("a.txt", "");
  // Each case has a short name for the trace, because one of the patterns is over 300 characters
  // long.
  struct Case {
    const char* name;
    std::string pattern;
    Error::Kind kind;
  };
  const Case cases[] = {
      {"no match", dir_.Join("*.nomatch"), Error::kNone},
      // No directory is named by a wildcard.
      {"a wildcard directory", dir_.Join("*") + kSeparator + "a.txt",
       Error::kNone},
      {"a one-character wildcard directory",
       dir_.Join("?") + kSeparator + "*.txt", Error::kNone},
      {"a wildcard further up",
       dir_.path() + "*" + kSeparator + "x" + kSeparator + "a.txt",
       Error::kNone},
      {"a missing directory", dir_.Join("missing") + kSeparator + "*.txt",
       Error::kNoDirectory},
      {"a missing directory, no wildcard",
       dir_.Join("missing") + kSeparator + "a.txt", Error::kNoDirectory},
      {"a file in the directory's place",
       dir_.Join("a.txt") + kSeparator + "*.txt", Error::kNoDirectory},
      // A directory name longer than any file system takes.
      {"a name too long",
       dir_.Join(std::string(300, 'd')) + kSeparator + "*.txt", Error::kSystem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Error error;
    // No case finds a name, so the error kind is the sole difference between "nothing matched" and
    // "could not look". A caller that checks just for an empty list cannot tell them apart.
    EXPECT_EQ(FindFiles(c.pattern, &error), Names{});
    EXPECT_EQ(error.kind, c.kind);
  }
}

#ifndef _WIN32
TEST_F(PlatformTest, FindFilesYieldsNamesInByteOrder) {
  for (const char* name : {"b.txt", "a.txt", "B.txt", "\xE4.txt", "a0.txt"})
    Put(name, "");
  // "a.txt" comes before "a0.txt" because '.' is 0x2E and '0' is 0x30. The name with 0xE4 is last
  // only if bytes compare as unsigned: as a signed char it would be -28 and come first.
  EXPECT_EQ(FindFiles(dir_.Join("*.txt")),
            (Names{"B.txt", "a.txt", "a0.txt", "b.txt", "\xE4.txt"}));
}
#endif

// Shared by three tests, so a line added here may change the key list expected below. It holds a
// key and a section that each come twice, differing in case, to show that the first one wins.
constexpr char kProfile[] =
    "[S]\r\n"
    "Plain=  a b  \r\n"
    "Quoted=\"  a \"\r\n"
    "Single='x'\r\n"
    "Inner=\"\"x\"\"\r\n"
    "Unpaired=\"abc'\r\n"
    "Empty=\r\n"
    "Blank=   \r\n"
    ";K=1\r\n"
    "Name=first\r\n"
    "name=second\r\n"
    "[s]\r\n"
    "Other=from the second section\r\n";

TEST_F(PlatformTest, ProfileReadsValuesByTheSystemReadersRules) {
  const auto profile = OpenProfile(Put("opts.ini", kProfile));
  const struct {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"S", "Plain", "a b"},
      {"S", "Quoted", "  a "},
      {"S", "Single", "x"},
      {"S", "Inner", "\"x\""},
      {"S", "Unpaired", "\"abc'"},
      {"S", "Empty", ""},
      {"S", "Blank", ""},
      {"s", "NAME", "first"},
      {"S", "K", std::nullopt},
      {"S", "Other", std::nullopt},
      {"S", "Missing", std::nullopt},
      {"T", "Plain", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    // Blanks around a value go first, then one matching pair of quotes of either kind, whose inner
    // blanks stay. So ""x"" becomes "x" and "abc' is left alone. An empty value is not a missing
    // key: the one reads as "", the other as nullopt.
    EXPECT_EQ(profile->Read(c.section, c.key), c.value);
  }
}

TEST_F(PlatformTest, ProfileListsTheKeysOfASectionAsWritten) {
  const auto profile = OpenProfile(Put("opts.ini", kProfile));
  // Keys come in file order and in their own spelling. The commented line, the repeated "name" and
  // the key of the second [s] are left out, so each key listed is one that Read can find.
  EXPECT_EQ(profile->Keys("s"), (Names{"Plain", "Quoted", "Single", "Inner",
                                       "Unpaired", "Empty", "Blank", "Name"}));
  EXPECT_EQ(profile->Keys("T"), Names{});
  const auto typos =
      OpenProfile(Put("typos.ini", "[R]\r\nIn1=a\r\n  Out 1 = b\r\nstray\r\n"));
  // Blanks around a key are dropped and those inside it stay, and a line without '=' is no key. A
  // mistyped "Out 1" thus remains visible to a caller that looks for unknown keys.
  EXPECT_EQ(typos->Keys("R"), (Names{"In1", "Out 1"}));
}

TEST_F(PlatformTest, ProfileCutsValuesAt2047Bytes) {
  const std::string long_value(3000, 'v');
  const auto profile =
      OpenProfile(Put("long.ini", "[S]\r\nLong=" + long_value + "\r\n"));
  EXPECT_EQ(profile->Read("S", "Long"), long_value.substr(0, 2047));
}

TEST_F(PlatformTest, ProfileCutsQuotedValuesAt2047BytesWhateverTheirLength) {
  // The lengths lie on both sides of 2047 and of about twice that, where a reader working in fixed
  // buffers would slip.
  for (const size_t length :
       {2045u, 2046u, 2047u, 2048u, 2049u, 4094u, 4095u, 4096u, 5000u}) {
    for (const char quote : {'"', '\'', ' '}) {
      const std::string value(length, 'v');
      // A blank stands for "no quotes". Quotes do not count towards the limit: 2047 letters in
      // quotes take 2049 bytes in the file and still come back whole.
      const std::string written = quote == ' ' ? value : quote + value + quote;
      SCOPED_TRACE(std::to_string(length) + " in " + std::string(1, quote));
      const auto profile = OpenProfile(
          Put("long.ini", "[S]\r\nLong=" + written + "\r\nNext=1\r\n"));
      ASSERT_NE(profile, nullptr);
      EXPECT_EQ(profile->Read("S", "Long"), value.substr(0, 2047));
      // The rest of a cut value must be passed over up to the end of its line, or the next key
      // would be lost.
      EXPECT_EQ(profile->Read("S", "Next"), "1");
    }
  }
}

TEST_F(PlatformTest, ProfileOfAFileThatCannotBeReadIsNone) {
  Error error;
  EXPECT_EQ(OpenProfile(dir_.Join("missing.ini"), &error), nullptr);
  EXPECT_EQ(error.kind, Error::kSystem);
  error = {};
  EXPECT_EQ(OpenProfile(MakeDir("sub.ini"), &error), nullptr);
  // Only some error is asked for, since the kind a directory gives is not the same promise on both
  // systems.
  EXPECT_NE(error.kind, Error::kNone);
  // The null device reads as an empty file: taken for one, it would run
  // the whole job with an empty table.
  error = {};
  const char* null_device = NativePathStyle().windows ? "NUL" : "/dev/null";
  EXPECT_EQ(OpenProfile(null_device, &error), nullptr);
  EXPECT_EQ(error.kind, Error::kNotRegularFile);
}

TEST_F(PlatformTest, ProfileSkipsAUtf8ByteOrderMark) {
  const auto profile = OpenProfile(Put(
      "bom.ini", "\xEF\xBB\xBF[OPTIONS]\r\nCase=1\r\n[REPLACE]\r\nIn1=a\r\n"));
  ASSERT_NE(profile, nullptr);
  // The first section header directly follows the mark. If the mark were taken as part of that
  // line, [OPTIONS] would not be found, while [REPLACE] still would.
  EXPECT_EQ(profile->Read("OPTIONS", "Case"), "1");
  EXPECT_EQ(profile->Read("REPLACE", "In1"), "a");
  EXPECT_EQ(profile->Read("REPLACE", "In2"), std::nullopt);
}

// UTF-16 in the byte order `big_endian`, a mark first.
std::string Utf16Of(std::u16string_view text, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t u : text) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u);
    // The braces matter: they make a string of the two bytes, while parentheses would mean a count
    // and a fill character. U+00E9 gives E9 00 in little endian. A surrogate pair keeps its order,
    // and just the bytes within each unit swap.
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

TEST_F(PlatformTest, ProfileIsReadInTheFilesOwnEncoding) {
  const struct {
    const char* name;
    std::string bytes;
    const char* value;
    bool utf8;
  } cases[] = {
      {"ansi", "[REPLACE]\r\nIn1=caf\xE9\r\n", "caf\xE9", false},
      {"ascii", "[REPLACE]\r\nIn1=cafe\r\n", "cafe", false},
      {"utf-8", "[REPLACE]\r\nIn1=caf\xC3\xA9\r\n", "caf\xC3\xA9", true},
      {"utf-8 mark", "\xEF\xBB\xBF[REPLACE]\r\nIn1=cafe\r\n", "cafe", true},
      {"utf-16 le", Utf16Of(u"[REPLACE]\r\nIn1=caf\u00e9\U0001F600\r\n", false),
       "caf\xC3\xA9\xF0\x9F\x98\x80", true},
      {"utf-16 be", Utf16Of(u"[REPLACE]\nIn1=\u65e5\u672c\n", true),
       "\xE6\x97\xA5\xE6\x9C\xAC", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto profile = OpenProfile(Put("enc.ini", c.bytes));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->Read("REPLACE", "In1"), c.value);
    // Utf8() tells the caller how to take the values. Plain ASCII without a mark counts as ANSI,
    // the same text with a mark as UTF-8, and UTF-16 is converted, so it counts as UTF-8 too. The
    // lone 0xE9 is not valid UTF-8 and stays one ANSI byte.
    EXPECT_EQ(profile->Utf8(), c.utf8);
  }
  Error error;
  // The mark takes 2 bytes, the nine characters 18, and "x" makes 21: half a unit is left over.
  // The whole file is refused instead of being read without its last byte.
  EXPECT_EQ(
      OpenProfile(Put("odd.ini", Utf16Of(u"[REPLACE]", false) + "x"), &error),
      nullptr);
  EXPECT_EQ(error.kind, Error::kOddUtf16);
}

// The cut at 2047 bytes counts a UTF-8 or UTF-16 file's value in UTF-8
// and ends at the last whole character within them.
TEST_F(PlatformTest, ProfileCutsALongValueAtACharacterBoundary) {
  const auto times = [](std::string_view piece, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
  };
  const auto times16 = [](std::u16string_view piece, int n) {
    std::u16string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
  };
  const std::string u_umlaut = "\xC3\xBC", sun = "\xE6\x97\xA5",
                    smile = "\xF0\x9F\x98\x80";
  // 2047 bytes hold 1023 characters of two bytes (2046), 682 of three (2046) or 511 of four
  // (2044). The UTF-16 values have at most 2047 units, so a limit counted in units would not cut
  // them. In the last case 2046 + 2 = 2048, and the two-byte character goes as a whole.
  const struct {
    const char* name;
    std::string bytes;
    std::string value;
  } cases[] = {
      {"utf-8, two bytes", "[R]\nOut1=" + times(u_umlaut, 1100) + "\n",
       times(u_umlaut, 1023)},
      {"utf-8, three bytes, quoted", "[R]\nOut1=\"" + times(sun, 700) + "\"\n",
       times(sun, 682)},
      {"utf-16, three bytes",
       Utf16Of(u"[R]\nOut1=" + times16(u"\u65e5", 700) + u"\n", false),
       times(sun, 682)},
      {"utf-16, surrogate pairs",
       Utf16Of(u"[R]\nOut1=" + times16(u"\U0001F600", 600) + u"\n", true),
       times(smile, 511)},
      {"utf-16, one byte over",
       Utf16Of(u"[R]\nOut1=" + times16(u"a", 2046) + u"\u00fc\n", false),
       std::string(2046, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto profile = OpenProfile(Put("long.ini", c.bytes));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->Read("R", "Out1"), c.value);
  }
}

TEST(PlatformCharset, CodePage1252BothWaysAndWhatItCannotSpell) {
  // The bytes below have these meanings in code page 1252 alone, so the test is skipped on a
  // machine set to another.
  if (AnsiCharsetName() != "code page 1252")
    GTEST_SKIP() << "the ANSI code page is " << AnsiCharsetName();
  EXPECT_EQ(AnsiToUtf8("caf\xE9 \x80\x9F"), "caf\xC3\xA9 \xE2\x82\xAC\xC5\xB8");
  EXPECT_EQ(Utf8ToAnsi("caf\xC3\xA9 \xE2\x82\xAC\xC5\xB8"), "caf\xE9 \x80\x9F");
  EXPECT_EQ(AnsiToUtf8(""), "");
  // Every byte comes back as itself.
  std::string all;
  // NUL is left out. The range does include the few bytes to which code page 1252 assigns no
  // printable character, and these must survive the way there and back as well.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::optional<std::string> utf8 = AnsiToUtf8(all);
  ASSERT_TRUE(utf8);
  EXPECT_EQ(Utf8ToAnsi(*utf8), all);
  // Japanese, the Kelvin sign and Greek have no byte in it; neither has
  // what is no UTF-8.
  EXPECT_EQ(Utf8ToAnsi("\xE6\x97\xA5"), std::nullopt);
  // The Kelvin sign looks like a K, but a near match would silently change the text, so the
  // conversion has to fail as a whole.
  EXPECT_EQ(Utf8ToAnsi("K\xE2\x84\xAA"), std::nullopt);
  EXPECT_EQ(Utf8ToAnsi("\xCE\xB1"), std::nullopt);
  // 0xE9 opens a three-byte sequence in UTF-8 and nothing follows it, so the input is malformed.
  EXPECT_EQ(Utf8ToAnsi("\xE9"), std::nullopt);
}

TEST_F(PlatformTest, InputReadsAgainFromItsStart) {
  const auto input = OpenInput(Put("again.txt", "abcdef"));
  ASSERT_NE(input, nullptr);
  char buf[8];
  // Stops four bytes into six, so that without the rewind the second read would give just the last
  // two.
  ASSERT_EQ(input->Read(buf, 4), 4);
  ASSERT_TRUE(input->Rewind());
  ASSERT_EQ(input->Read(buf, sizeof buf), 6);
  EXPECT_EQ(std::string(buf, 6), "abcdef");
}

TEST_F(PlatformTest, ProfileWithABareNameIsReadFromTheCurrentDirectory) {
  Put("bare-name.ini", kProfile);
  const fs::path old_cwd = fs::current_path();
  // The system's own profile functions on Windows look for a bare name in the Windows directory,
  // so the current directory has to be applied to the name first.
  fs::current_path(dir_.path());
  const auto profile = OpenProfile("bare-name.ini");
  // The current directory belongs to the whole process, and Windows does not remove one that is in
  // use. It is put back before the value is read, so Read must not depend on it.
  fs::current_path(old_cwd);
  EXPECT_EQ(profile->Read("S", "Plain"), "a b");
}

TEST(PlatformUpperCase, MapsAsciiLettersAndKeepsTheLength) {
  // The signs chosen are the neighbours of the letter ranges: '@' and '[' around A to Z, '`' and
  // '{' around a to z. The length 23 takes in the inner NUL and the literal's closing one; the q
  // between them shows that the length rules, not the first NUL.
  std::string text("abc xyz {}@`[] AZ 09\0q", 23);
  UpperCaseInPlace(&text[0], text.size());
  EXPECT_EQ(text, std::string("ABC XYZ {}@`[] AZ 09\0Q", 23));
  // An empty range may come with a null pointer, which must then not be read or written.
  UpperCaseInPlace(nullptr, 0);
}

#ifndef _WIN32
TEST(PlatformUpperCase, LeavesBytesAbove127Alone) {
  std::string text;
  // The 128 bytes from 0x80 up could be letters of some charset or parts of UTF-8 characters;
  // changing one alone would spoil the text.
  for (int b = 0x80; b < 0x100; ++b) text.push_back(static_cast<char>(b));
  const std::string before = text;
  UpperCaseInPlace(&text[0], text.size());
  EXPECT_EQ(text, before);
}

TEST(PlatformLeadBytes, NoneOnPosix) {
  const common::LeadBytes lead = ReadLeadBytes();
  // With no lead byte set, code that uses this table treats each byte on its own and does not skip
  // a second one.
  EXPECT_EQ(std::count(lead.begin(), lead.end(), true), 0);
}
#endif

}  // namespace
}  // namespace platform
