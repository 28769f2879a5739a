#include "platform/platform.h"

namespace platform {

// Large pages need a privilege that users do not hold; the heap's pages are
// used as they come.
void AdviseHugePages(std::string&) {}

}  // namespace platform
