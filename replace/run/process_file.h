// One input file turned into one output file, with the console questions.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "replace/engine/rewrite.h"
#include "replace/run/rewrite_file.h"
#include "replace/run/run_state.h"
#include "replace/run/text_tables.h"

namespace textswap {

// Memory ran out while the lines of `path` were replaced; nothing was
// written. Not a question: the run ends.
class RewriteFailure : public std::runtime_error {
 public:
  explicit RewriteFailure(const std::string& path) : std::runtime_error(path) {}
};

// Loads `source_path`, asks before replacing an existing `output_path`
// (a file this run has written is not replaced: its save fails),
// applies every pair of the table to every line and saves the result
// atomically, then reports. A file that cannot be loaded or saved gets one
// line on standard error with the reason, then its question. Returns
// ResultYes when the run is to go on, ResultNo or ResultCancel when it is
// to stop. In a dry run (DryRun) nothing is written and no overwrite
// question is asked: the file takes the real run's course as if every
// such question were answered y (with -s an existing output is left
// alone), with its changes shown as a diff where the save would be, then
// counted and reported as if written; a save that would be refused is the
// real run's failed save.
// Reads RewriteAll, Silent, DryRun, DiffColour; writes FileChanges,
// TotalChanges, FileCount, Failures and (answer A) RewriteAll. Throws
// RewriteFailure. `saved_to`, where given, takes the identity of the file
// written, where its save could tell it.
int ProcessFile(const std::string& source_path, const std::string& output_path,
                const TextTables& tables, RunState& state, Context& context,
                std::optional<platform::FileId>* saved_to = nullptr);

// ProcessFile for a file not yet taken in this run (TakenBefore), however
// its path is spelled; a file taken before, or written by this run, passes
// over without a word. Also writes TakenNames, TakenInputs and
// WrittenFiles.
int ProcessOnce(const std::string& source_path, const std::string& output_path,
                const TextTables& tables, RunState& state, Context& context);

// Whether `input` was taken before under the name that `input_key` names
// (its InputKey), or to the output that `output_key` names (the OutputKey
// of the output's FinalPath), or written by this run: the one test of
// "processed once", for both routes. A name is taken once whatever output
// it had (with -r a file under two patterns' trees has two); another name
// of the file (a link) has an output of its own.
bool TakenBefore(const platform::FileId& input, const std::string& input_key,
                 const std::string& output_key, const RunState& state);
// Notes `input` as taken under `input_key` to `output_key`.
void NoteTaken(const platform::FileId& input, std::string input_key,
               std::string output_key, RunState& state);

// How the run names an input: its path with its directory resolved, as
// an OutputKey, so that each spelling of one name gives one key.
std::string InputKey(const std::string& source_path, platform::PathStyle style);
// InputKey of paths that come a directory at a time, on one thread: each
// directory is resolved once for the names after it in it.
class InputKeys {
 public:
  std::string Of(const std::string& source_path, platform::PathStyle style);

 private:
  std::string dir_;       // of the last path, as given
  std::string resolved_;  // its ResolvedDirectory
  bool any_ = false;
};

// How the run's sets of outputs name a path: platform::NameKey (Win32:
// upper-cased by its characters, as names match without regard to case).
// TakenInputs takes the FinalPath of the output a save reaches.
std::string OutputKey(const std::string& path);

// The parts of ProcessFile that the work ahead (work_ahead.h) shares.

// The file written at `output_path` from `input` (at `source_path`) is no
// input from now on, and no later input overwrites it, unless it is the
// input itself: a dry run leaves a file rewritten in place as it was, and
// its other names (hard links) are still inputs too. `saved`: its identity
// where its save told it; otherwise it is looked up.
void NoteWritten(const std::string& source_path, const std::string& output_path,
                 std::optional<platform::FileId> saved,
                 const std::optional<platform::FileId>& input, RunState& state);

// Where every course through a file ends: a file written with `changes`
// replacements is counted and reported, a failure told on standard error
// and asked about. Returns ResultYes when the run is to go on.
int Conclude(const Ending& ending, const std::string& source_path,
             const std::string& output_path, std::int64_t changes,
             RunState& state, Context& context);

// While it lives, a save of ProcessFile that finds the disk full calls
// `make_room` (which drops the saves held for later files; false where
// there were none left) and, where it made room, tries once more, as a run
// of one file at a time would have the room.
class RoomForNow {
 public:
  RoomForNow(Context& context, std::function<bool()> make_room);
  ~RoomForNow();
  RoomForNow(const RoomForNow&) = delete;
  RoomForNow& operator=(const RoomForNow&) = delete;

 private:
  Context& context_;
  std::function<bool()> before_;
};

}  // namespace textswap
