#include "platform/platform.h"

namespace platform {

std::string ErrorText(const Error& error) {
  switch (error.kind) {
    case Error::kNone:
      break;
    case Error::kSystem:
      return SystemErrorText(error.code);
    case Error::kNotText:
      return "holds a NUL byte, not a text file";
    case Error::kChangedSize:
      return "changed size while it was read";
    case Error::kTooLarge:
      return "too large";
    case Error::kNotRegularFile:
      return "not a regular file";
    case Error::kNoOutputDirectory:
      return "output directory does not exist";
    case Error::kNoDirectory:
      return "directory does not exist";
    case Error::kIsDirectory:
      return "is a directory";
    case Error::kReadOnly:
      return "is read-only";
    case Error::kHiddenOrSystem:
      return "is hidden or system";
    case Error::kDanglingLink:
      return "is a symlink that leads to no file";
    case Error::kForeignLink:
      return "is another user's symlink in a shared directory";
    case Error::kOddUtf16:
      return "UTF-16 of an odd number of bytes, not a text file";
    case Error::kUnspellable:
      // textswapc names the key and the code page (its code page functions
      // stay out of quietrun).
      return "a replacement cannot be written in the file's encoding";
  }
  return "failed";
}

}  // namespace platform
