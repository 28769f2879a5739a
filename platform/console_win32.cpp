// The console window: characters in and out, where a pipe or a file takes
// bytes. A file of its own, so that a program links only what it calls.
#include <windows.h>
// io.h: the C runtime's handle of a stream.
#include <io.h>

#include <algorithm>
#include <cstdio>

#include "common/utf16.h"
#include "platform/platform.h"
#include "platform/wide_text_win32.h"

namespace platform {
namespace {

// The handle that the C runtime's stream writes to, so that characters
// and bytes always go to the same place.
HANDLE HandleOf(StandardStream stream) {
  std::FILE* file = stream == StandardStream::kInput    ? stdin
                    : stream == StandardStream::kOutput ? stdout
                                                        : stderr;
  return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
}

// `text` in UTF-16 from the code page `code_page`; what is not valid there
// shows as the system's replacement, since it is only shown.
std::wstring Characters(std::string_view text, UINT code_page) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int size =
      ::MultiByteToWideChar(code_page, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(size, 0)), L'\0');
  if (size > 0)
    ::MultiByteToWideChar(code_page, 0, text.data(), length, &wide[0], size);
  return wide;
}

}  // namespace

bool IsConsole(StandardStream stream) {
  const HANDLE handle = HandleOf(stream);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode) != 0;
}

bool WriteToConsole(StandardStream stream, std::string_view text,
                    common::TextEncoding encoding) {
  const std::wstring wide = Characters(
      text, encoding == common::TextEncoding::kAnsi ? CP_ACP : CP_UTF8);
  const HANDLE handle = HandleOf(stream);
  // In pieces: a console takes only so much in one call.
  constexpr size_t kPiece = 8192;
  for (size_t done = 0; done < wide.size();) {
    DWORD written = 0;
    const DWORD piece =
        static_cast<DWORD>(std::min(kPiece, wide.size() - done));
    if (!::WriteConsoleW(handle, wide.data() + done, piece, &written,
                         nullptr) ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}

std::string BytesForFile(std::string_view text, common::TextEncoding encoding) {
  if (encoding != common::TextEncoding::kProgram || common::IsAscii(text))
    return std::string(text);
  return AnsiFromWide(Characters(text, CP_UTF8), WC_NO_BEST_FIT_CHARS);
}

std::optional<std::string> ReadConsoleLine() {
  // Once Ctrl-Z has ended the input, it stays ended, as for the C runtime.
  static bool ended = false;
  if (ended) return std::nullopt;
  const HANDLE input = HandleOf(StandardStream::kInput);
  std::wstring line;
  wchar_t buffer[256];
  for (;;) {
    DWORD got = 0;
    if (!::ReadConsoleW(input, buffer, 256, &got, nullptr) || got == 0) {
      ended = true;
      break;
    }
    line.append(buffer, got);
    if (line.back() == L'\n') break;
  }
  const size_t stop = line.find(L'\x1A');
  if (stop != std::wstring::npos) {
    ended = true;
    line.resize(stop);
    if (line.empty()) return std::nullopt;
  } else if (line.empty()) {
    return std::nullopt;
  }
  // Line ends are dropped; a lone carriage return too, as a console never
  // gives one inside a line.
  line.erase(std::remove_if(line.begin(), line.end(),
                            [](wchar_t c) { return c == L'\r' || c == L'\n'; }),
             line.end());
  return Utf8FromWide(line);
}

}  // namespace platform
