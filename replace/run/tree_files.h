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
// (tree_walk.h), a few hundred at a time and more where one directory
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

// Makes the missing output directories of `files` below `output_dir`, when
// that is a directory; none is made above it. A directory that cannot be
// made gets one line on standard error; the saves into it then fail. Returns
// the directories made, outermost first.
std::vector<std::string> MakeOutputDirectories(
    const std::vector<FilePair>& files, const std::string& output_dir,
    Context& context);

// Removes those of `made` that are still empty, innermost first: none is
// left that no file was written into.
void RemoveUnusedDirectories(const std::vector<std::string>& made);

// In a dry run: shows a line for each directory below `output_dir` that
// the real run would make for `output_path`, the first time it would, and
// notes it in ShownDirectories.
void ShowNewDirectories(const std::string& output_path,
                        const std::string& output_dir, RunState& state,
                        Context& context);

}  // namespace textswap
