// The upper-casing of a code page with no letters beyond ASCII, as the
// tests hand it to CaseMap in place of the system's.
#pragma once

#include <cstddef>

namespace test_support {

inline void AsciiUpper(char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    if (data[i] >= 'a' && data[i] <= 'z') data[i] -= 'a' - 'A';
}

}  // namespace test_support
