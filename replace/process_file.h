// One input file turned into one output file, with the console questions.
#pragma once

#include <stdexcept>
#include <string>

#include "replace/run_state.h"

namespace textswap {

// Memory ran out while the lines of `path` were replaced; nothing was
// written. Not a question: the run ends.
class RewriteFailure : public std::runtime_error {
 public:
  explicit RewriteFailure(const std::string& path) : std::runtime_error(path) {}
};

// Loads `source_path`, asks before replacing an existing `output_path`,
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
// Reads RewriteAll, Silent, DryRun, DiffColour, SearchList, ReplaceList,
// Rules; writes
// FileChanges, TotalChanges, FileCount, Failures and (answer A)
// RewriteAll. Throws RewriteFailure.
int ProcessFile(const std::string& source_path, const std::string& output_path,
                RunState& state, Context& context);

}  // namespace textswap
