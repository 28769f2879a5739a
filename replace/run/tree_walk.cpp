#include "replace/run/tree_walk.h"

#include <utility>

namespace textswap {

TreeWalk::TreeWalk(std::string top, char join,
                   std::function<bool(std::string_view)> enters)
    : top_(std::move(top)), join_(join), enters_(std::move(enters)) {}

void TreeWalk::Enter(platform::Error& error) {
  error = {};
  std::vector<std::string> names =
      platform::FindSubdirectories(top_ + path_, &error);
  // What a failed listing found is not walked: the directory is told as
  // one that could not be listed, not as a part of it.
  if (error.kind != platform::Error::kNone) names.clear();
  levels_.push_back({path_.size(), std::move(names)});
}

bool TreeWalk::Next(std::string& relative, platform::Error& error) {
  if (!started_) {
    started_ = true;
    Enter(error);
    relative = path_;
    return true;
  }
  while (!levels_.empty()) {
    Level& level = levels_.back();
    if (level.next == level.names.size()) {
      levels_.pop_back();
      continue;
    }
    path_.resize(level.path_length);
    path_ += level.names[level.next];
    path_ += join_;
    // Each name is needed once: its memory goes back as it is taken.
    std::string().swap(level.names[level.next++]);
    if (!enters_(path_)) continue;
    Enter(error);
    relative = path_;
    return true;
  }
  return false;
}

}  // namespace textswap
