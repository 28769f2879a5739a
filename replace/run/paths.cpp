#include "replace/run/paths.h"

#include "common/characters.h"
#include "common/utf16.h"

namespace textswap {
namespace {

constexpr size_t kWindowsPathMax = 260;

}  // namespace

std::string DriveAndDirectory(std::string_view path, platform::PathStyle style,
                              const common::LeadBytes& lead_bytes) {
  if (!style.windows) {
    const size_t slash = common::FindLastCharacterOf(path, "/", lead_bytes);
    return slash == std::string_view::npos
               ? std::string()
               : std::string(path.substr(0, slash + 1));
  }
  path = path.substr(0, common::BytesOfUtf16Units(path, kWindowsPathMax));
  const size_t drive =
      (path.size() >= 2 && common::CharacterLength(path, 0, lead_bytes) == 1 &&
       path[1] == ':')
          ? 2
          : 0;
  const size_t sep = common::FindLastCharacterOf(path, "\\/", lead_bytes);
  if (sep == std::string_view::npos || sep < drive)
    return std::string(path.substr(0, drive));
  return std::string(path.substr(0, sep + 1));
}

std::string OutputDirectory(std::string_view outdir, platform::PathStyle style,
                            const common::LeadBytes& lead_bytes) {
  const char join = style.windows ? '\\' : '/';
  std::string dir(outdir);
  if (!common::EndsWithCharacter(dir, join, lead_bytes)) dir.push_back(join);
  return dir;
}

std::string TakePattern(std::string& remaining,
                        const common::LeadBytes& lead_bytes) {
  size_t i = 0;
  while (i < remaining.size() && remaining[i] != ';') {
    i += common::CharacterLength(remaining, i, lead_bytes);
  }
  std::string pattern = remaining.substr(0, i);
  remaining.erase(0, i < remaining.size() ? i + 1 : i);
  return pattern;
}

}  // namespace textswap
