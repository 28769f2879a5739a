// The reason of a replacement that a file's encoding cannot spell; apart
// from ErrorText so that quietrun links no code page function.
#include <string>

#include "platform/platform.h"

namespace platform {

std::string UnspellableText(const Error& error) {
  const std::uint32_t key = error.code & ~Error::kInUtf8;
  return (key == 0 ? std::string("Out") : "Out" + std::to_string(key)) +
         " cannot be written in " +
         (error.code & Error::kInUtf8 ? "UTF-8" : AnsiCharsetName());
}

}  // namespace platform
