// The ANSI code page and UTF-8, through UTF-16 as Windows converts them.
#include <windows.h>

#include <string>

#include "platform/platform.h"

namespace platform {
namespace {

// `text` in code page `from` as UTF-16; nothing where it holds bytes that
// are no character of it.
std::optional<std::wstring> ToWide(UINT from, std::string_view text) {
  if (text.empty()) return std::wstring();
  const int n = static_cast<int>(text.size());
  const int size = ::MultiByteToWideChar(from, MB_ERR_INVALID_CHARS,
                                         text.data(), n, nullptr, 0);
  if (size <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), n, &wide[0],
                        size);
  return wide;
}

// `wide` in code page `to`; nothing where a character has no spelling in
// it (no best fit stands in for one).
std::optional<std::string> FromWide(UINT to, const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int n = static_cast<int>(wide.size());
  const DWORD flags = to == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* asks_default = to == CP_UTF8 ? nullptr : &used_default;
  const int size = ::WideCharToMultiByte(to, flags, wide.data(), n, nullptr, 0,
                                         nullptr, asks_default);
  if (size <= 0 || used_default) return std::nullopt;
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(to, flags, wide.data(), n, &out[0], size, nullptr,
                        nullptr);
  return out;
}

}  // namespace

std::optional<std::string> AnsiToUtf8(std::string_view text) {
  const std::optional<std::wstring> wide = ToWide(CP_ACP, text);
  if (!wide) return std::nullopt;
  return FromWide(CP_UTF8, *wide);
}

std::optional<std::string> Utf8ToAnsi(std::string_view text) {
  const std::optional<std::wstring> wide = ToWide(CP_UTF8, text);
  if (!wide) return std::nullopt;
  std::optional<std::string> ansi = FromWide(CP_ACP, *wide);
  // A character that the code page has no byte for may still come back as
  // a look-alike the flag does not catch: only a round trip proves it.
  if (ansi && ToWide(CP_ACP, *ansi) != wide) return std::nullopt;
  return ansi;
}

std::string AnsiCharsetName() {
  return "code page " + std::to_string(::GetACP());
}

}  // namespace platform
