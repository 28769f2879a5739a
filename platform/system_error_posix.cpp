// The system's error codes; a file of its own, so that a program that only
// reports them links nothing else of the platform.
#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace platform {

Error LastSystemError() {
  return {Error::kSystem, static_cast<std::uint32_t>(errno)};
}

bool IsOutOfSpace(const Error& error) {
  return error.kind == Error::kSystem &&
         (error.code == ENOSPC || error.code == EDQUOT);
}

std::string SystemErrorText(std::uint32_t code) {
  return std::strerror(static_cast<int>(code));
}

}  // namespace platform
