// Saves onto a filesystem that fills up in the middle of the write.
#include <string>

#include "tests/reliability/fixture.h"
#include "tests/reliability/small_filesystem.h"

namespace reliability {
namespace {

constexpr char kOptions[] = "[REPLACE]\nIn1=cat\nOut1=dog\n";

std::string Lines(const std::string& line, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += line;
  return text;
}

class DiskFullTest : public ReliabilityTest {
 protected:
  // Mounts a tmpfs of `bytes` on the directory "full"; skips the test,
  // saying why, where no mount can be made.
  void MountSmall(size_t bytes) {
    MakeDir("full");
    fs_ = std::make_unique<SmallFilesystem>(Path("full"), bytes);
    if (!fs_->mounted()) {
      GTEST_SKIP() << "no small filesystem can be mounted here (" << fs_->why()
                   << "); the disk-full tests need root or "
                   << "user namespaces";
    }
  }
  ~DiskFullTest() override { fs_.reset(); }  // unmount before the removal

  std::unique_ptr<SmallFilesystem> fs_;
};

struct Mode {
  const char* name;
  std::vector<std::string> switches;
  std::string answers;
  bool old_output;  // an output file is there before the run
  bool question;    // the save-failure question is asked
  int exit_code;
};

TEST_F(DiskFullTest, FailedSaveLeavesTheOldOutputAndRollsBackTheCounters) {
  const Mode modes[] = {
      {"answer Y goes on", {}, "y\ny\n", true, true, 1},
      {"answer N stops", {}, "y\nn\n", true, true, 2},
      {"-y goes on", {"-y"}, "", true, false, 1},
      {"-s goes on", {"-s"}, "", false, false, 1},
      {"new file, answer Y", {}, "y\n", false, true, 1},
  };
  MountSmall(256 * 1024);
  const std::string opts = Options(kOptions);
  MakeDir("in");
  Write("in/a.txt", "cat cat\n");
  // Larger than the whole filesystem once written.
  Write("in/big.txt", Lines("the cat sat on the mat\n", 40000));
  const std::string old_output = "the old output, byte for byte\r\n";
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.name);
    std::remove(Path("full/a.txt").c_str());
    std::remove(Path("full/big.txt").c_str());
    if (m.old_output) Write("full/big.txt", old_output);

    std::vector<std::string> args = m.switches;
    args.insert(args.end(), {"in/a.txt;in/big.txt", "full", opts});
    const Outcome o = Run(args, m.answers);
    EXPECT_EXIT_SAYING(o, m.exit_code,
                       "textswapc: full/big.txt: No space left on device\n");

    EXPECT_EQ(Read("full/a.txt"), "dog dog\r\n");
    if (m.old_output) {
      EXPECT_EQ(Read("full/big.txt"), old_output);
      EXPECT_EQ(Entries("full"),
                (std::vector<std::string>{"a.txt", "big.txt"}));
    } else {
      EXPECT_EQ(Entries("full"), std::vector<std::string>{"a.txt"});
    }
    const std::string question = SaveFailureQuestion("full/big.txt");
    EXPECT_EQ(o.out.find(question) != std::string::npos, m.question) << o.out;
    if (m.switches != std::vector<std::string>{"-s"}) {
      // a.txt's two changes stay; big.txt's 40000 are taken back.
      EXPECT_NE(o.out.find(Summary(1, 2)), std::string::npos) << o.out;
    } else {
      EXPECT_EQ(o.out, "");
    }
  }
}

TEST_F(DiskFullTest, FailedSaveInPlaceLeavesTheInput) {
  MountSmall(512 * 1024);
  const std::string opts = Options(kOptions);
  // About 300 KiB, and more once every line ends in CR LF.
  const std::string input = Lines("cat\n", 75000);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string answers;
    int exit_code;
  };
  const Case cases[] = {
      {"-y", {"-y", "full/in.txt", "full", opts}, "", 1},
      {"answers Y, Y", {"full/in.txt", "full", opts}, "y\ny\n", 1},
      {"answers Y, N", {"full/in.txt", "full", opts}, "y\nn\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("full/in.txt", input);
    const unsigned long long free_before = fs_->FreeBytes();
    const Outcome o = Run(c.args, c.answers);
    EXPECT_EXIT_SAYING(o, c.exit_code,
                       "textswapc: full/in.txt: No space left on device\n");
    EXPECT_TRUE(Read("full/in.txt") == input) << "the input was damaged";
    EXPECT_EQ(Entries("full"), std::vector<std::string>{"in.txt"});
    EXPECT_EQ(fs_->FreeBytes(), free_before) << "space of a temporary file";
    EXPECT_NE(o.out.find(Summary(0, 0)), std::string::npos) << o.out;
  }
}

// A file size limit (ulimit -f) below an output's size: the write fails as
// on a full disk, instead of the run dying of SIGXFSZ with its temporary
// file left and the later files not done.
TEST_F(DiskFullTest, FileSizeLimitFailsTheSaveAndTheRunGoesOn) {
  const std::string opts = Options(kOptions);
  MakeDir("in");
  const std::string big = Lines("the cat sat on the mat\n", 40000);
  Write("in/big.txt", big);
  Write("in/z.txt", "cat\n");
  const struct {
    const char* name;
    std::string output_dir;
  } cases[] = {{"into another directory", "out"}, {"in place", "in"}};
  MakeDir("out");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch;
    launch.program = TEXTSWAPC_PATH;
    launch.args = {"-y", "in/big.txt;in/z.txt", c.output_dir, opts};
    launch.working_dir = dir_.path();
    launch.file_size_limit = 256 * 1024;
    const Outcome o = test_support::Run(launch);
    EXPECT_EXIT_SAYING(o, 1,
                       "textswapc: " + c.output_dir +
                           "/big.txt: File too large\n");
    EXPECT_TRUE(Read("in/big.txt") == big) << "the input was damaged";
    EXPECT_EQ(Read(c.output_dir + "/z.txt"), "dog\r\n");
    EXPECT_EQ(Entries(c.output_dir).size(), c.output_dir == "in" ? 2u : 1u)
        << "a temporary file or a cut output";
    EXPECT_NE(o.out.find(Summary(1, 1)), std::string::npos) << o.out;
  }
}

}  // namespace
}  // namespace reliability
