// What the reliability tests share: a temporary directory with helpers
// for files, the options file and the texts textswapc prints.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support/temp_dir.h"
#include "tests/reliability/child_process.h"

namespace reliability {

inline std::string Summary(int files, long long changes) {
  char text[128];
  std::snprintf(text, sizeof text,
                "\n%5d file(s) processed.\n%5lld change(s) made.\n", files,
                changes);
  return text;
}

inline std::string Report(const std::string& output_path, int changes) {
  char count[64];
  std::snprintf(count, sizeof count, "    ^---->  %5d change(s)\n", changes);
  return "\n " + output_path + "\n --------------------------\n" + count;
}

inline std::string OverwriteQuestion(const std::string& output_path) {
  return "\n File \"" + output_path +
         "\" already exists.\n Rewrite it (y-Yes, a-All, n-No, c-Cancel)?\n ";
}

inline std::string LoadFailureQuestion(const std::string& source_path) {
  return " File " + source_path + "\nnot open. Continue (Y/N)?\n ";
}

inline std::string SaveFailureQuestion(const std::string& output_path) {
  return " File " + output_path + "\n not created. Continue (N/Y)?\n ";
}

inline bool IsFifo(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

class ReliabilityTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.Join(name); }
  void Write(const std::string& name, std::string_view bytes) {
    ASSERT_TRUE(test_support::WriteFileBytes(Path(name), bytes)) << name;
  }
  std::string Read(const std::string& name) const {
    return test_support::ReadFileBytes(Path(name));
  }
  void MakeDir(const std::string& name) {
    ASSERT_EQ(::mkdir(Path(name).c_str(), 0755), 0) << name;
  }
  std::vector<std::string> Entries(const std::string& name) const {
    return test_support::ListDirectory(Path(name));
  }
  // Writes the options file "opts.ini" and returns its path.
  std::string Options(std::string_view content) {
    Write("opts.ini", content);
    return Path("opts.ini");
  }
  // Runs textswapc in the temporary directory.
  Outcome Run(std::vector<std::string> args,
              std::optional<std::string> input = std::string()) {
    Launch launch;
    launch.args = std::move(args);
    launch.input = std::move(input);
    launch.working_dir = dir_.path();
    return reliability::Run(launch);
  }

  test_support::TempDir dir_;
};

// A run that ended by itself, with nothing on standard error (a sanitizer
// report would land there).
#define EXPECT_CLEAN_EXIT(outcome, code)                     \
  do {                                                       \
    EXPECT_FALSE((outcome).timed_out) << "hung";             \
    EXPECT_EQ((outcome).signal, 0);                          \
    EXPECT_EQ((outcome).exit_code, (code)) << (outcome).out; \
    EXPECT_EQ((outcome).err, "");                            \
  } while (0)

}  // namespace reliability
