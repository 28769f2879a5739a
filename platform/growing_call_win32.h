// A Win32 call that fills a caller's buffer, retried with a larger one
// until the result fits.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// Calls `fill(buffer, size)`, a function that returns the length written
// or, when the buffer is too small, at least `size`; grows until it fits.
template <typename Fill>
std::wstring GrowingCall(DWORD start_size, Fill fill) {
  std::wstring buf(start_size, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(buf.size());
    const DWORD len = fill(&buf[0], size);
    if (len < size) {
      buf.resize(len);
      return buf;
    }
    if (size >= 0x100000) return std::wstring();
    buf.resize(size * 2);
  }
}

}  // namespace platform
