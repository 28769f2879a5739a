#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "platform/directory_entries_posix.h"
#include "platform/platform.h"

namespace platform {
namespace {

// `dir` without the separators at its end; "/" stays the root.
std::string WithoutFinalSlashes(const std::string& dir) {
  std::string path = dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ResolvedDirectory(const std::string& dir) {
  char resolved[PATH_MAX];
  if (::realpath(dir.empty() ? "." : dir.c_str(), resolved) == nullptr)
    return dir;
  std::string path = resolved;
  if (path.back() != '/') path += '/';
  return path;
}

std::vector<std::string> FindSubdirectories(const std::string& dir,
                                            Error* error) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> d(
      ::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
  if (d == nullptr) {
    // One that vanished since it was listed holds nothing to walk.
    if (errno != ENOENT && errno != ENOTDIR) Report(error, LastSystemError());
    return names;
  }
  const bool complete = EachEntry(d.get(), [&](const dirent& e) {
    // Hidden ones, "." and ".." begin with a dot.
    if (e.d_name[0] == '.') return;
    if (e.d_type != DT_DIR) {
      // A link is never entered: lstat, not stat. Only an unknown type
      // needs the look.
      struct stat st;
      if (e.d_type != DT_UNKNOWN ||
          ::lstat((dir + e.d_name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    }
    names.emplace_back(e.d_name);
  });
  if (!complete) Report(error, LastSystemError());
  std::sort(names.begin(), names.end());
  return names;
}

bool MakeDirectories(const std::string& dir, std::vector<std::string>& made,
                     Error* error) {
  // The missing ones, innermost first.
  std::vector<std::string> missing;
  for (std::string path = WithoutFinalSlashes(dir);
       !path.empty() && path != "/" && !DirectoryExists(path);) {
    missing.push_back(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) break;
    path = WithoutFinalSlashes(path.substr(0, slash + 1));
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0777) == 0) {
      made.push_back(*it);
    } else if (errno != EEXIST || !DirectoryExists(*it)) {
      // Something else in the way says ENOTDIR, not "File exists".
      Report(error, errno == EEXIST ? Error{Error::kSystem, ENOTDIR}
                                    : LastSystemError());
      return false;
    }
  }
  return true;
}

bool RemoveEmptyDirectory(const std::string& dir) {
  return ::rmdir(WithoutFinalSlashes(dir).c_str()) == 0;
}

}  // namespace platform
