// Text between UTF-8, in which the Windows build holds names and its own
// texts, and UTF-16, which the wide Win32 calls take. Portable, so that it
// is tested on every build.
//
// A Windows name is any sequence of UTF-16 units, a surrogate without its
// partner included. Such a lone surrogate is carried as the three bytes
// that UTF-8 would give its code point (the generalised form of UTF-8 that
// keeps every UTF-16 string), so that every name found can be opened
// again; a pair of surrogates is always the four-byte form of its
// character.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace common {

// `text` in UTF-8 as above. Throws std::bad_alloc.
std::string Utf8FromUtf16(std::u16string_view text);

// `text` in UTF-16; nothing when it is not UTF-8 as above: a byte that
// begins no sequence, a sequence cut short, overlong or past U+10FFFF, or
// the two surrogates of a pair written one by one, which would be a second
// spelling of the same name. Throws std::bad_alloc.
std::optional<std::u16string> Utf16FromUtf8(std::string_view text);

// Whether `text` is ASCII alone, the same in UTF-8 and every code page.
bool IsAscii(std::string_view text);

// The bytes of the longest start of UTF-8 `text` that is whole characters
// of at most `units` UTF-16 units, as Windows counts a path's characters
// (a character past U+FFFF counts two). A byte that begins no sequence
// counts as a character of its own.
std::size_t BytesOfUtf16Units(std::string_view text, std::size_t units);

}  // namespace common
