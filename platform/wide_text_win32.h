// The program's UTF-8 and the UTF-16 of the wide Win32 calls, converted
// here and nowhere else (common/utf16.h has the rules).
#pragma once

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "common/utf16.h"
#include "platform/platform.h"

namespace platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::string Utf8FromWide(std::wstring_view text) {
  return common::Utf8FromUtf16(std::u16string(text.begin(), text.end()));
}

// Nothing when `text` is not UTF-8.
inline std::optional<std::wstring> WideFromUtf8(std::string_view text) {
  const std::optional<std::u16string> wide = common::Utf16FromUtf8(text);
  if (!wide) return std::nullopt;
  return std::wstring(wide->begin(), wide->end());
}

// `text` for a wide call; nothing, with the system's reason for a text it
// cannot translate, when it is not UTF-8, so that no other file or
// argument is ever reached in its place.
inline std::optional<std::wstring> WideText(std::string_view text,
                                            Error* error) {
  std::optional<std::wstring> wide = WideFromUtf8(text);
  if (!wide) Report(error, {Error::kSystem, ERROR_NO_UNICODE_TRANSLATION});
  return wide;
}

// The longest path the ANSI file calls take as given, in UTF-16 units (they
// translate it into a buffer of this size first).
constexpr size_t kAnsiCallPathMax = MAX_PATH;

// `path` for a wide file call, as WideText, and refused as the ANSI calls
// refuse it when it is longer than they take.
inline std::optional<std::wstring> WidePath(std::string_view path,
                                            Error* error) {
  std::optional<std::wstring> wide = WideText(path, error);
  if (wide && wide->size() > kAnsiCallPathMax) {
    Report(error, {Error::kSystem, ERROR_FILENAME_EXCED_RANGE});
    return std::nullopt;
  }
  return wide;
}

// `text` in the ANSI code page, whose default character stands for what it
// cannot spell. `flags` as WideCharToMultiByte takes them: 0 gives what
// the ANSI calls give, which spell some characters by others that look
// alike (the "best fit": Greek "δα" as "da"); WC_NO_BEST_FIT_CHARS keeps
// every such character the default one, so that no other name is shown.
inline std::string AnsiFromWide(std::wstring_view text, DWORD flags) {
  if (text.empty()) return std::string();
  const int length = static_cast<int>(text.size());
  const int size = ::WideCharToMultiByte(CP_ACP, flags, text.data(), length,
                                         nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(std::max(size, 0)), '\0');
  if (size > 0)
    ::WideCharToMultiByte(CP_ACP, flags, text.data(), length, &ansi[0], size,
                          nullptr, nullptr);
  return ansi;
}

}  // namespace platform
