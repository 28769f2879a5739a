// The system's error codes; a file of its own, so that a program that only
// reports them links nothing else of the platform.
#include <windows.h>

#include "platform/platform.h"
#include "platform/wide_text_win32.h"

namespace platform {

Error LastSystemError() { return {Error::kSystem, ::GetLastError()}; }

bool IsOutOfSpace(const Error& error) {
  return error.kind == Error::kSystem && (error.code == ERROR_DISK_FULL ||
                                          error.code == ERROR_HANDLE_DISK_FULL);
}

// In UTF-8, as the program's own texts are: a console shows it in the
// user's language whatever its code page.
std::string SystemErrorText(std::uint32_t code) {
  wchar_t* text = nullptr;
  const DWORD len = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string result =
      len != 0 ? Utf8FromWide(std::wstring_view(text, len)) : std::string();
  if (text != nullptr) ::LocalFree(text);
  while (!result.empty() && (result.back() == '\r' || result.back() == '\n' ||
                             result.back() == ' ' || result.back() == '.'))
    result.pop_back();
  if (result.empty()) result = "error " + std::to_string(code);
  return result;
}

}  // namespace platform
