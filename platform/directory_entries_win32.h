// The entries of a directory search, one at a time.
#pragma once

#include <windows.h>

namespace platform {

// Calls `each(data)` for every entry of the search `find` began with
// `data`, then closes it, also when `each` throws. False when the search
// ended on a failure rather than its last entry (GetLastError says which).
template <typename Each>
bool EachFound(HANDLE find, WIN32_FIND_DATAW& data, Each each) {
  try {
    do {
      each(data);
    } while (::FindNextFileW(find, &data));
  } catch (...) {
    ::FindClose(find);
    throw;
  }
  const bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
  ::FindClose(find);
  return complete;
}

}  // namespace platform
