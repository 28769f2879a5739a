#include "replace/run/tree_files.h"

#include <string_view>

#include "replace/run/ask_user.h"
#include "replace/run/paths.h"
#include "replace/run/process_file.h"
#include "replace/run/tree_walk.h"

namespace textswap {
namespace {

// Files held at once, so that memory stays small however large the tree;
// enough that the work ahead runs on across many small directories.
constexpr std::size_t kBatchFiles = 4096;

std::string OutputDirectoryOf(const std::string& path, const Context& context) {
  return DriveAndDirectory(path, context.path_style);
}

// The directory above `dir` (which ends in a separator).
std::string Parent(const std::string& dir, const Context& context) {
  return OutputDirectoryOf(dir.substr(0, dir.size() - 1), context);
}

// The output directory's path relative to the top of the tree, as
// OutputKey names it, when it lies below the top; empty otherwise.
std::string OutputInsideTree(const std::string& source_dir,
                             const std::string& output_dir) {
  const std::string top = OutputKey(platform::ResolvedDirectory(source_dir));
  const std::string out = OutputKey(platform::ResolvedDirectory(output_dir));
  if (out.size() <= top.size() || !out.starts_with(top)) return std::string();
  return out.substr(top.size());
}

}  // namespace

std::size_t ForEachFileOfTree(
    const std::string& pattern, const std::string& source_dir,
    const std::string& output_dir, RunState& state, Context& context,
    const std::function<bool(std::vector<FilePair>&)>& process,
    platform::Error& top_error) {
  const std::string name_pattern = pattern.substr(source_dir.size());
  const std::string left_out = OutputInsideTree(source_dir, output_dir);
  TreeWalk walk(source_dir, context.path_style.windows ? '\\' : '/',
                [&left_out](std::string_view relative) {
                  return left_out.empty() ||
                         OutputKey(std::string(relative)) != left_out;
                });
  std::vector<FilePair> files;
  std::size_t found = 0;
  std::string relative;
  platform::Error error;
  while (walk.Next(relative, error)) {
    const std::string dir = source_dir + relative;
    std::vector<std::string> names;
    if (error.kind == platform::Error::kNone)
      names = platform::FindFiles(dir + name_pattern, &error);
    if (relative.empty() && error.kind != platform::Error::kNone) {
      top_error = error;
      return 0;
    }
    // One that vanished since it was listed holds nothing.
    if (error.kind != platform::Error::kNone &&
        error.kind != platform::Error::kNoDirectory) {
      // Told in its place among the files.
      if (!files.empty() && !process(files)) return found;
      files.clear();
      Complain(context.console, dir, platform::ErrorText(error));
      ++state.Failures;
    }
    for (const std::string& name : names)
      files.push_back({dir + name, output_dir + relative + name});
    found += names.size();
    if (files.size() >= kBatchFiles) {
      if (!process(files)) return found;
      files.clear();
    }
  }
  if (!files.empty()) process(files);
  return found;
}

OutputDirectories::OutputDirectories(const std::string& output_dir,
                                     Context& context)
    : output_dir_(output_dir),
      context_(context),
      output_dir_exists_(platform::DirectoryExists(output_dir)) {}

OutputDirectories::~OutputDirectories() {
  for (auto it = made_.rbegin(); it != made_.rend(); ++it)
    platform::RemoveEmptyDirectory(*it);
}

void OutputDirectories::MakeFor(const FilePair& file) {
  if (!output_dir_exists_) return;
  std::string dir = OutputDirectoryOf(file.output, context_);
  if (dir == last_ || dir.size() <= output_dir_.size()) return;
  last_ = dir;
  platform::Error error;
  if (!platform::DirectoryExists(dir) &&
      !platform::MakeDirectories(dir, made_, &error))
    Complain(context_.console, dir, platform::ErrorText(error));
}

void NoteNewDirectories(const std::string& output_path,
                        const std::string& output_dir, RunState& state,
                        Context& context) {
  std::vector<std::string>& missing = state.DirectoriesToShow;
  missing.clear();
  for (std::string dir = OutputDirectoryOf(output_path, context);
       dir.size() > output_dir.size() &&
       !state.ShownDirectories.contains(OutputKey(dir)) &&
       !platform::DirectoryExists(dir);
       dir = Parent(dir, context)) {
    // Something else in the way: the real run's save fails, and so does
    // the dry run's.
    if (platform::OutputExists(dir.substr(0, dir.size() - 1))) {
      missing.clear();
      return;
    }
    missing.insert(missing.begin(), dir);
  }
  if (!platform::DirectoryExists(output_dir)) missing.clear();
}

}  // namespace textswap
