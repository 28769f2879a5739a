// The system's error codes; a file of its own, so that a program that only
// reports them links nothing else of the platform.
#include <windows.h>

#include "platform/platform.h"

namespace platform {

Error LastSystemError() { return {Error::kSystem, ::GetLastError()}; }

bool IsOutOfSpace(const Error& error) {
  return error.kind == Error::kSystem && (error.code == ERROR_DISK_FULL ||
                                          error.code == ERROR_HANDLE_DISK_FULL);
}

std::string SystemErrorText(std::uint32_t code) {
  char* text = nullptr;
  const DWORD len = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = len != 0 ? std::string(text, len) : std::string();
  if (text != nullptr) ::LocalFree(text);
  while (!result.empty() && (result.back() == '\r' || result.back() == '\n' ||
                             result.back() == ' ' || result.back() == '.'))
    result.pop_back();
  if (result.empty()) result = "error " + std::to_string(code);
  return result;
}

}  // namespace platform
