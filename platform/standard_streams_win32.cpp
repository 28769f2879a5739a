// The standard streams made safe before the first file is opened.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>

#include "platform/platform.h"

namespace platform {
namespace {

// A handle that a parent left out (none, or a value that names nothing in
// this process, which a file opened later could be given).
bool Missing(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return true;
  ::SetLastError(ERROR_SUCCESS);
  return ::GetFileType(handle) == FILE_TYPE_UNKNOWN &&
         ::GetLastError() != ERROR_SUCCESS;
}

}  // namespace

bool OpenMissingStandardStreams() {
  const DWORD kStreams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE,
                            STD_ERROR_HANDLE};
  for (int fd = 0; fd < 3; ++fd) {
    if (!Missing(::GetStdHandle(kStreams[fd]))) continue;
    const HANDLE null_device = ::CreateFileW(
        L"NUL", GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (null_device == INVALID_HANDLE_VALUE) return false;
    ::SetStdHandle(kStreams[fd], null_device);
    // The C runtime took its descriptors' handles before main: its own
    // descriptor over the device replaces the one it took.
    const int opened = ::_open_osfhandle(
        reinterpret_cast<std::intptr_t>(null_device), fd == 0 ? _O_RDONLY : 0);
    if (opened < 0) return false;
    if (opened != fd) {
      const bool moved = ::_dup2(opened, fd) == 0;
      ::close(opened);  // and the handle with it
      if (!moved) return false;
      ::SetStdHandle(kStreams[fd],
                     reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
    }
  }
  return true;
}

}  // namespace platform
