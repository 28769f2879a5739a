// What a replacement in one line gave, as the engine's tests compare it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace test_support {

struct ReplaceOutcome {
  std::string line;
  std::int64_t count;
  bool operator==(const ReplaceOutcome& o) const {
    return line == o.line && count == o.count;
  }
};

inline std::ostream& operator<<(std::ostream& os, const ReplaceOutcome& o) {
  return os << "'" << o.line << "' (" << o.count << ")";
}

}  // namespace test_support
