#include <windows.h>

#include <string_view>

#include "platform/directory_entries_win32.h"
#include "platform/full_path_win32.h"
#include "platform/platform.h"
#include "platform/wide_text_win32.h"

namespace platform {
namespace {

// A walk enters none of these: a link or junction may lead back up the
// tree, and hidden and system folders are the system's or a tool's own.
constexpr DWORD kUnwalkedAttributes = FILE_ATTRIBUTE_REPARSE_POINT |
                                      FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Where the part of `path` that names a directory to make begins: after
// "C:", "C:\" or "\" at its start, and after "\\server\share\".
std::size_t RootLength(std::string_view path) {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    std::size_t seps = 0;
    for (std::size_t i = 2; i < path.size(); ++i)
      if (IsSeparator(path[i]) && ++seps == 2) return i + 1;
    return path.size();
  }
  std::size_t root = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  if (root < path.size() && IsSeparator(path[root])) ++root;
  return root;
}

}  // namespace

bool DirectoryExists(const std::string& path) {
  const std::optional<std::wstring> wide = WideFromUtf8(path);
  if (!wide) return false;
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string ResolvedDirectory(const std::string& dir) {
  const std::optional<std::wstring> wide =
      WideFromUtf8(dir.empty() ? "." : dir);
  if (!wide) return dir;
  std::string path = Utf8FromWide(FullPath(*wide));
  if (path.empty()) return dir;
  if (path.back() != '\\') path += '\\';
  return path;
}

std::vector<std::string> FindSubdirectories(const std::string& dir,
                                            Error* error) {
  std::vector<std::string> names;
  const std::optional<std::wstring> search = WideText(dir + "*", error);
  if (!search) return names;
  // The limit is the full path's: a relative one under it may still be
  // too long, and the search would then find nothing rather than fail.
  const std::wstring full = FullPath(*search);
  if (search->size() > kPathMax || full.empty() || full.size() > kPathMax) {
    Report(error, {Error::kSystem, ERROR_FILENAME_EXCED_RANGE});
    return names;
  }
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW(search->c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    // One that vanished since it was listed holds nothing to walk.
    const DWORD code = ::GetLastError();
    if (code != ERROR_PATH_NOT_FOUND && code != ERROR_FILE_NOT_FOUND &&
        code != ERROR_DIRECTORY)
      Report(error, {Error::kSystem, code});
    return names;
  }
  if (!EachFound(find, data, [&names](const WIN32_FIND_DATAW& found) {
        const std::wstring_view name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            (found.dwFileAttributes & kUnwalkedAttributes) == 0 &&
            name != L"." && name != L"..")
          names.push_back(Utf8FromWide(name));
      }))
    Report(error, LastSystemError());
  return names;
}

bool MakeDirectories(const std::string& dir, std::vector<std::string>& made,
                     Error* error) {
  // The path is UTF-8, in which no byte of a character is a separator.
  const auto without_final_separators = [](std::string path) {
    const std::size_t root = RootLength(path);
    while (path.size() > root && IsSeparator(path.back())) path.pop_back();
    return path;
  };
  // The missing ones, innermost first.
  std::vector<std::string> missing;
  for (std::string path = without_final_separators(dir);
       path.size() > RootLength(path) && !DirectoryExists(path);) {
    missing.push_back(path);
    const std::size_t sep = path.find_last_of("\\/");
    if (sep == std::string::npos || sep < RootLength(path)) break;
    path = without_final_separators(path.substr(0, sep));
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const std::optional<std::wstring> wide = WidePath(*it, error);
    if (!wide) return false;
    if (::CreateDirectoryW(wide->c_str(), nullptr)) {
      made.push_back(*it);
    } else if (::GetLastError() != ERROR_ALREADY_EXISTS ||
               !DirectoryExists(*it)) {
      Report(error, LastSystemError());
      return false;
    }
  }
  return true;
}

bool RemoveEmptyDirectory(const std::string& dir) {
  const std::optional<std::wstring> wide = WideFromUtf8(dir);
  return wide && ::RemoveDirectoryW(wide->c_str()) != 0;
}

}  // namespace platform
