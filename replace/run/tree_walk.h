// The directories of a tree in the order a run takes them: a directory,
// then each of its subdirectories with everything below it, in the order
// platform::FindSubdirectories gives them (depth first). The walk keeps
// its place in a list on the heap, never on the stack, so that depth costs
// memory (the names still to be walked at each level), not stack.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace textswap {

class TreeWalk {
 public:
  // A walk of `top` (ending in a separator, or empty: the current
  // directory). `enters(relative)` tells whether a subdirectory, by its
  // path relative to `top` (ending in `join`), is walked with everything
  // below it.
  TreeWalk(std::string top, char join,
           std::function<bool(std::string_view)> enters);

  // Takes the next directory: `relative` becomes its path relative to top
  // ("" for top itself, otherwise ending in `join`), and its subdirectories
  // are listed. False when none is left. Where they cannot be listed,
  // `error` says why, and nothing below that directory is walked;
  // otherwise `error` is kNone. A directory that vanished since its parent
  // was listed is taken as an empty one.
  bool Next(std::string& relative, platform::Error& error);

 private:
  struct Level {
    std::size_t path_length;  // of the directory's own relative path
    std::vector<std::string> names;
    std::size_t next = 0;
  };

  // Lists the subdirectories of path_ as the next level.
  void Enter(platform::Error& error);

  const std::string top_;
  const char join_;
  const std::function<bool(std::string_view)> enters_;
  std::string path_;  // of the directory taken last, relative to top_
  std::vector<Level> levels_;
  bool started_ = false;
};

}  // namespace textswap
