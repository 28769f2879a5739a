// Standard streams closed by the caller: no file the run opens takes their
// descriptors, so nothing meant for them lands in an output.
#include <filesystem>
#include <string>

#include "tests/reliability/fixture.h"

namespace reliability {
namespace {

TEST_F(ReliabilityTest, ClosedStandardStreamsWriteNowhereNeverIntoAnOutput) {
  Write("opts.ini", "[REPLACE]\nIn1=cat\nOut1=dog\n");
  MakeDir("in");
  // Many files, so that saves wait ahead on workers while the reason of a
  // failed one and the reports are written.
  const std::string filler(20000, 'c');
  for (int i = 10; i < 90; ++i)
    Write("in/f" + std::to_string(i) + ".txt", filler + " cat\n");
  for (const char* closing : {"2>&-", ">&-", "<&- >&- 2>&-"}) {
    SCOPED_TRACE(closing);
    std::filesystem::remove_all(Path("out"));
    MakeDir("out");
    MakeDir("out/f30.txt");
    Launch launch;
    launch.program = "/bin/sh";
    launch.args = {
        "-c", std::string("exec \"$0\" -y 'in/*.txt' out opts.ini ") + closing,
        TEXTSWAPC_PATH};
    launch.working_dir = dir_.path();
    const Outcome run = test_support::Run(launch);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    for (int i = 10; i < 90; ++i) {
      if (i == 30) continue;
      const std::string name = "out/f" + std::to_string(i) + ".txt";
      ASSERT_EQ(Read(name), filler + " dog\r\n") << name;
    }
  }
}

}  // namespace
}  // namespace reliability
