#pragma once

#include <string>

namespace platform {

// Asks for huge pages behind a large buffer that is about to be filled, so
// that a file of hundreds of megabytes does not pay a page fault every
// 4 KB. Only a hint: where it is refused or unknown, nothing changes.
void AdviseHugePages(std::string& buffer);

}  // namespace platform
