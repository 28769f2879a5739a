// The files of a pattern and every directory below its own (-r), and the
// output directories they need, mirrored under the output directory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "replace/run/run_state.h"
#include "replace/run/work_ahead.h"

namespace textswap {

// Hands the files that `pattern` matches in `source_dir` (its drive and
// directory part) and below it to `process`, in the walk's order
// (tree_walk.h), a few thousand at a time and more where one directory
// holds more: each with its output at the same path relative to
// `output_dir`. The walk leaves out the output directory when it lies
// below `source_dir`. A directory below that cannot be listed gets one
// line on standard error and counts in Failures, after the files before
// it are processed; one that vanished during the walk is passed over.
// Stops when `process` returns false. Returns how many files were found;
// where `source_dir` itself cannot be listed, none, and `top_error` says
// why, untold.
std::size_t ForEachFileOfTree(
    const std::string& pattern, const std::string& source_dir,
    const std::string& output_dir, RunState& state, Context& context,
    const std::function<bool(std::vector<FilePair>&)>& process,
    platform::Error& top_error);

// The directories below an output directory that the outputs of a tree
// need, made as their files come near (the work ahead begins a save only in
// a directory that is there), and removed again, innermost first, where
// no file went into them: when the files are done, the run stopped or
// failed. None is made above the output directory, nor when it is not a
// directory. One that cannot be made gets one line on standard error; the
// saves into it then fail.
class OutputDirectories {
 public:
  OutputDirectories(const std::string& output_dir, Context& context);
  ~OutputDirectories();
  OutputDirectories(const OutputDirectories&) = delete;
  OutputDirectories& operator=(const OutputDirectories&) = delete;

  // Makes what the output of `file` needs.
  void MakeFor(const FilePair& file);

 private:
  const std::string& output_dir_;
  Context& context_;
  const bool output_dir_exists_;
  std::string last_;               // the directory of the last output
  std::vector<std::string> made_;  // outermost first
};

// In a dry run: puts into DirectoriesToShow each directory below
// `output_dir` that the real run would make for `output_path` and that no
// file before has gone into.
void NoteNewDirectories(const std::string& output_path,
                        const std::string& output_dir, RunState& state,
                        Context& context);

}  // namespace textswap
