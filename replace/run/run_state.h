// The state of one textswapc run, owned by the driver and passed by
// reference to the parts that read and update it, and what the run takes
// from its surroundings. The table the run applies is apart from both, in
// replace_table.h: it never changes once it is read.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/console.h"
#include "platform/platform.h"
#include "replace/engine/case_map.h"

namespace textswap {

// Result codes of ProcessFile and its questions.
constexpr int ResultYes = 6;
constexpr int ResultNo = 7;
constexpr int ResultCancel = 2;

struct RunState {
  std::string OptionsPath;
  bool RewriteAll = false;        // -y, or the answer A
  bool Silent = false;            // -s
  bool DryRun = false;            // -n: changes are shown, nothing written
  bool Recursive = false;         // -r: every directory below a pattern's
  bool DiffColour = false;        // the dry run's diff carries colours
  std::int64_t FileCount = 0;     // output files written
  std::int64_t FileChanges = 0;   // replacements in the file last written
  std::int64_t TotalChanges = 0;  // replacements in files written
  int RunResult = 0;              // 2 once the run is stopped
  // Failures the run went on past: files that could not be loaded or
  // saved, patterns whose directory could not be listed. They turn a
  // complete run's exit code from 0 into 1.
  int Failures = 0;
  // The names this run has taken as input (InputKey), the files it has
  // taken, each with the output it went to, and the files it has written,
  // each with the input it was written from. A name is not taken again,
  // nor a file for the same output; a file written is no input, and no
  // later input overwrites it; another name of a file (a link) still has
  // an output of its own.
  std::set<std::string> TakenNames;
  std::set<std::pair<platform::FileId, std::string>> TakenInputs;
  std::map<platform::FileId, std::string> WrittenFiles;
  // A dry run's outputs that a real run would have written by now (Win32:
  // upper-cased), each with the input it would be written from, so that a
  // later input of the same name fails as in a real run.
  std::map<std::string, std::string> PreviewedOutputs;
  // A dry run's output directories (as OutputKey names them) that a real
  // run would have made by now; a save into one would begin.
  std::set<std::string> ShownDirectories;
  // The directories, outermost first, that a real run would make for the
  // file at hand and has not yet: a dry run shows them just before the
  // file's changes, once its save would begin, as a real run keeps no
  // directory that no file goes into.
  std::vector<std::string> DirectoriesToShow;
};

// What the run takes from its surroundings, and what it keeps from file
// to file.
struct Context {
  common::Console& console;
  const CaseMap& case_map;
  common::LeadBytes lead_bytes;
  platform::PathStyle path_style;
  // Where input is read.
  std::string input_buffer{};
  // Asked once, by a dry run: whether its diff may carry colours. Null:
  // never.
  bool (*colour_wanted)() = nullptr;
  // Threads that rewrite files ahead where no question can come; 0: one
  // file at a time.
  int workers = 0;
  // Set by a RoomForNow (process_file.h) while it lives; null otherwise.
  std::function<bool()> make_room{};
};

}  // namespace textswap
