// The entries of a directory, one at a time.
#pragma once

#include <dirent.h>
#include <errno.h>

namespace platform {

// Calls `each(entry)` for every entry of the open directory `dir`. False
// when reading it failed (errno says why).
template <typename Each>
bool EachEntry(DIR* dir, Each each) {
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) return errno == 0;
    each(*entry);
  }
}

}  // namespace platform
