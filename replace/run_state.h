// The state of one textswapc run, owned by the driver and passed by
// reference to the parts that read and update it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "replace/engine.h"

namespace textswap {

// Result codes of ProcessFile and its questions.
constexpr int ResultYes = 6;
constexpr int ResultNo = 7;
constexpr int ResultCancel = 2;

struct RunState {
  std::string OptionsPath;
  // Bytes that separate words; the options' value followed by " \n\r".
  std::string Dividers;
  int IgnoreCase = 0;
  std::int32_t WordsOnly = 0;  // non-zero: whole words only
  int RewriteAll = 0;          // -y, or the answer A
  int Silent = 0;              // -s
  std::int64_t FileCount = 0;  // output files written
  std::int64_t FileChanges = 0;   // replacements in the current file
  std::int64_t TotalChanges = 0;  // replacements in files written
  int RunResult = 0;              // 2 once the run is stopped
  // Files that could not be loaded or saved while the run went on; they
  // turn a complete run's exit code from 0 into 1.
  int FailedFiles = 0;
  // The replacement table: pair i is (SearchList[i], ReplaceList[i]).
  // Search strings are never empty and, with IgnoreCase, upper-cased.
  std::vector<std::string> SearchList;
  std::vector<std::string> ReplaceList;
  // The files this run has taken as input or written: none is taken
  // (again) as input.
  std::set<platform::FileId> SeenFiles;
  // IgnoreCase, WordsOnly and Dividers prepared for the engine; made once
  // the options are read.
  MatchRules Rules;
};

}  // namespace textswap
