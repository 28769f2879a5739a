// File-name wildcards for platforms whose file search has none.
#pragma once

#include <string_view>

namespace platform {

// Whether `name` matches `pattern`: "*" any run of bytes, "?" one byte,
// ASCII letters without regard to case, every other byte exactly.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace platform
