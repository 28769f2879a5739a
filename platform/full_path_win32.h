// Full paths as the file functions make them, and how long they may be.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "platform/growing_call_win32.h"

namespace platform {

// The longest path the file functions take without the "\\?\" prefix, its
// NUL not counted, in UTF-16 units: the limit of the ANSI functions too,
// which translate a path to UTF-16 first.
constexpr std::size_t kPathMax = MAX_PATH - 1;

// `path` made full against the current directory; empty when the system
// cannot.
inline std::wstring FullPath(const std::wstring& path) {
  return GrowingCall(MAX_PATH, [&path](wchar_t* buf, DWORD size) {
    return ::GetFullPathNameW(path.c_str(), size, buf, nullptr);
  });
}

}  // namespace platform
