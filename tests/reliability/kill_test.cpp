// SIGKILL at several moments of an in-place rewrite of a large file, and
// the interrupts that remove what the save in progress left.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/reliability/fixture.h"

namespace reliability {
namespace {

using Clock = std::chrono::steady_clock;

// Size of the largest hidden entry of `dir` (the save's temporary file)
// whose name begins with `prefix`, or -1 when there is none.
long long TempFileSize(const std::string& dir,
                       const std::string& prefix = ".") {
  long long size = -1;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return size;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (!name.starts_with(prefix) || name == "." || name == "..") continue;
    struct stat st;
    if (::stat((dir + name).c_str(), &st) == 0 && st.st_size > size)
      size = st.st_size;
  }
  ::closedir(d);
  return size;
}

// Size of the largest file `child` has open without a name (Linux writes a
// save there, O_TMPFILE, until it is whole), or -1 when there is none.
long long UnnamedFileSize(const Child& child) {
  const std::string fds = "/proc/" + std::to_string(child.Id()) + "/fd/";
  long long size = -1;
  DIR* d = ::opendir(fds.c_str());
  if (d == nullptr) return size;
  while (const dirent* e = ::readdir(d)) {
    char link[4096];
    const ssize_t len =
        ::readlink((fds + e->d_name).c_str(), link, sizeof link - 1);
    if (len <= 0) continue;
    const std::string target(link, static_cast<size_t>(len));
    if (target.find("/#") == std::string::npos ||
        !target.ends_with(" (deleted)"))
      continue;
    struct stat st;
    if (::stat((fds + e->d_name).c_str(), &st) == 0 && st.st_size > size)
      size = st.st_size;
  }
  ::closedir(d);
  return size;
}

// Size of the file the save in progress writes, named or not.
long long SaveSize(const Child& child, const std::string& dir,
                   const std::string& prefix = ".") {
  return std::max(TempFileSize(dir, prefix), UnnamedFileSize(child));
}

class KillTest : public ReliabilityTest {
 protected:
  void SetUp() override {
    opts_ = Options("[REPLACE]\nIn1=cat\nOut1=dog\n");
    for (int i = 0; i < 1200000; ++i)
      old_ += "the cat sat on the mat, line " + std::to_string(i) + "\n";
    MakeDir("work");
  }

  Launch InPlace() const {
    Launch l;
    l.program = TEXTSWAPC_PATH;
    l.args = {"-y", "-s", "work/big.txt", "work", opts_};
    l.working_dir = dir_.path();
    return l;
  }

  // The file is wholly the old or wholly the new text.
  void ExpectWhole(const char* moment) {
    const std::string now = Read("work/big.txt");
    const bool whole = now == old_ || now == new_;
    EXPECT_TRUE(whole) << moment << ": " << now.size()
                       << " bytes, neither the old " << old_.size()
                       << " nor the new " << new_.size();
  }

  std::string opts_, old_, new_;
};

TEST_F(KillTest, FileIsWhollyOldOrWhollyNew) {
  // One run to the end gives the new text and the run's length.
  Write("work/big.txt", old_);
  const auto start = Clock::now();
  const Outcome full = Run(InPlace().args, "");
  const auto length = Clock::now() - start;
  ASSERT_EQ(full.exit_code, 0) << full.err;
  new_ = Read("work/big.txt");
  ASSERT_NE(new_, old_);

  const double fractions[] = {0.05, 0.2, 0.4, 0.6, 0.75, 0.9, 0.97};
  for (double f : fractions) {
    Write("work/big.txt", old_);
    Child child(InPlace());
    std::this_thread::sleep_for(
        std::chrono::duration_cast<Clock::duration>(length * f));
    child.Kill();
    ExpectWhole(("at " + std::to_string(f) + " of the run").c_str());
  }

  // The moments of the save itself: as soon as the temporary file is
  // there, and when half the new text is in it.
  const long long half = static_cast<long long>(new_.size() / 2);
  for (long long threshold : {0LL, half}) {
    Write("work/big.txt", old_);
    Child child(InPlace());
    bool seen = false;
    while (child.Running()) {
      if (SaveSize(child, Path("work/")) >= threshold) {
        seen = true;
        break;
      }
    }
    child.Kill();
    EXPECT_TRUE(seen) << "the run ended before its temporary file reached "
                      << threshold << " bytes";
    ExpectWhole(threshold == 0 ? "when the temporary file appeared"
                               : "with half the text written");
  }
}

// SIGINT, SIGTERM and SIGHUP while the large file is replaced: its
// temporary file goes, the process ends by the signal (a shell reports
// 128 + its number), the file before it stays finished and the large one
// stays old.
TEST_F(KillTest, InterruptRemovesTheTemporaryFileOfTheSaveInProgress) {
  const std::string before = "the cat came first\n";
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    Write("work/a.txt", before);
    Write("work/big.txt", old_);
    Launch launch = InPlace();
    launch.args[2] = "work/a.txt;work/big.txt";
    Child child(launch);
    bool seen = false;
    // Past the size of a.txt: the save of big.txt.
    while (!seen && child.Running())
      seen = SaveSize(child, Path("work/"), ".big.txt.") > 1 << 20;
    ASSERT_TRUE(seen) << "the run ended before its temporary file appeared";
    child.Signal(sig);
    const Outcome o = child.Wait();
    EXPECT_EQ(o.signal, sig);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(TempFileSize(Path("work/")), -1) << "the temporary file stayed";
    EXPECT_EQ(Entries("work"), (std::vector<std::string>{"a.txt", "big.txt"}));
    EXPECT_EQ(Read("work/a.txt"), "the dog came first\r\n");
    EXPECT_TRUE(Read("work/big.txt") == old_) << "the large file was changed";
  }
}

// A second interrupt right behind the first (`timeout` signals the child
// and then its process group; Ctrl-C pressed twice) must not end the run
// before the first one's handler has removed the temporary file. The
// window is a few instructions wide, so the pair is sent many times.
TEST_F(KillTest, InterruptSentTwiceAtOnceStillRemovesTheTemporaryFile) {
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    for (int attempt = 0; attempt < 20; ++attempt) {
      SCOPED_TRACE("attempt " + std::to_string(attempt));
      Write("work/big.txt", old_);
      Child child(InPlace());
      bool seen = false;
      while (!seen && child.Running())
        seen = SaveSize(child, Path("work/"), ".big.txt.") >= 0;
      ASSERT_TRUE(seen) << "the run ended before its temporary file appeared";
      child.Signal(sig);
      child.Signal(sig);
      const Outcome o = child.Wait();
      EXPECT_EQ(o.signal, sig);
      ASSERT_EQ(TempFileSize(Path("work/")), -1) << "the temporary file stayed";
      ASSERT_TRUE(Read("work/big.txt") == old_) << "the large file was changed";
    }
  }
}

// An interrupt while the files of one pattern are rewritten ahead on
// worker threads: no temporary file stays, each file is wholly old or new,
// and the new ones are the first in the order the run takes them (byte
// order of the names): later files are never committed before earlier.
TEST_F(KillTest, InterruptWhileFilesAreDoneAheadLeavesThemInOrder) {
  // Files of 8 MB, so that the bytes allowed ahead hold only a third of
  // them: the run is still under way when the first one is seen replaced.
  std::string old;
  for (int i = 0; i < 240000; ++i)
    old += "the cat sat on the mat, line " + std::to_string(i) + "\n";
  std::string fresh;
  for (size_t at = 0; at < old.size();) {
    const size_t end = old.find('\n', at);
    std::string line = old.substr(at, end - at);
    line.replace(line.find("cat"), 3, "dog");
    fresh += line + "\r\n";
    at = end + 1;
  }
  std::vector<std::string> names;
  for (int i = 0; i < 24; ++i)
    names.push_back("f" + std::to_string(10 + i) + ".txt");
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    for (const std::string& name : names) Write("work/" + name, old);
    Launch launch = InPlace();
    launch.args[2] = "work/*.txt";
    Child child(launch);
    // Seen by its size, which a rename puts there whole: under the
    // sanitizers a read of 8 MB takes long enough for the run to end first.
    bool under_way = false;
    struct stat st;
    while (!under_way && child.Running())
      under_way = ::stat(Path("work/" + names[0]).c_str(), &st) == 0 &&
                  static_cast<size_t>(st.st_size) == fresh.size();
    ASSERT_TRUE(under_way) << "the run ended before it was interrupted";
    child.Signal(sig);
    const Outcome o = child.Wait();
    EXPECT_EQ(o.signal, sig);
    EXPECT_EQ(TempFileSize(Path("work/")), -1) << "a temporary file stayed";
    EXPECT_EQ(Entries("work"), names);
    bool old_seen = false;
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const std::string now = Read("work/" + name);
      EXPECT_TRUE(now == old || now == fresh) << "neither old nor new";
      if (now == old) old_seen = true;
      EXPECT_FALSE(old_seen && now == fresh) << "committed after a later one";
    }
  }
}

}  // namespace
}  // namespace reliability
