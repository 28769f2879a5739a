/*
 * Splits and joins path strings byte by byte, with the separators that the given style calls for.
 */
#include "replace/run/paths.h"

#include <algorithm>

#include "common/utf16.h"

namespace textswap {
namespace {

constexpr size_t kWindowsPathMax = 260;

}  // namespace

std::string DriveAndDirectory(std::string_view path,
                              platform::PathStyle style) {
  if (!style.windows) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos
               ? std::string()
               : std::string(path.substr(0, slash + 1));
  }
  // The cut comes before the search, so a separator beyond the limit is not seen and the result
  // ends at an earlier one.
  path = path.substr(0, common::BytesOfUtf16Units(path, kWindowsPathMax));
  const size_t drive = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  const size_t sep = path.find_last_of("\\/");
  if (sep == std::string_view::npos || sep < drive)
    return std::string(path.substr(0, drive));
  return std::string(path.substr(0, sep + 1));
}

std::string OutputDirectory(std::string_view outdir,
                            platform::PathStyle style) {
  const char join = style.windows ? '\\' : '/';
  std::string dir(outdir);
  if (dir.empty() || dir.back() != join) dir.push_back(join);
  return dir;
}

std::string TakePattern(std::string& remaining) {
  const size_t i = std::min(remaining.find(';'), remaining.size());
  std::string pattern = remaining.substr(0, i);
  // The ";" goes too, so "a;b" leaves "b". Without one everything is taken, so a loop that runs
  // until `remaining` is empty ends.
  remaining.erase(0, i < remaining.size() ? i + 1 : i);
  return pattern;
}

}  // namespace textswap
