// What the reliability tests share: a temporary directory with helpers
// for files, the options file and the texts textswapc prints.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support/child_process.h"
#include "test_support/expected_texts.h"
#include "test_support/temp_dir.h"

namespace reliability {

using test_support::Child;
using test_support::Launch;
using test_support::LoadFailureQuestion;
using test_support::Outcome;
using test_support::OverwriteQuestion;
using test_support::Report;
using test_support::SaveFailureQuestion;
using test_support::Summary;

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
    launch.program = TEXTSWAPC_PATH;
    launch.args = std::move(args);
    launch.input = std::move(input);
    launch.working_dir = dir_.path();
    return test_support::Run(launch);
  }

  test_support::TempDir dir_;
};

// A run that ended by itself, with exactly `errors` on standard error
// (a sanitizer report would land there too).
#define EXPECT_EXIT_SAYING(outcome, code, errors)            \
  do {                                                       \
    EXPECT_FALSE((outcome).timed_out) << "hung";             \
    EXPECT_EQ((outcome).signal, 0);                          \
    EXPECT_EQ((outcome).exit_code, (code)) << (outcome).out; \
    EXPECT_EQ((outcome).err, (errors));                      \
  } while (0)

// A run that ended by itself, with nothing on standard error.
#define EXPECT_CLEAN_EXIT(outcome, code) EXPECT_EXIT_SAYING(outcome, code, "")

}  // namespace reliability
