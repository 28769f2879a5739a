// How a file's bytes are taken as text: which encoding they are in, and
// what the engine is given for each (common/unicode_text.h transcodes).
//
// What the engine is given, by the kind of text:
//   kAnsi  the bytes of the ANSI code page (POSIX: the locale's 8-bit
//          charset), exactly as in the file; the table's strings are in
//          that code page, search strings upper-cased when case is
//          ignored, and the rules carry its lead bytes.
//   kUtf8  UTF-8, from a UTF-8 file as it stands or from a UTF-16 file
//          transcoded. It may hold bytes that are no valid UTF-8: a file
//          that has a UTF-8 mark, or that Encoding=utf-8 takes as UTF-8,
//          may hold any byte but NUL, and an unpaired surrogate of a
//          UTF-16 file comes as its three-byte form (ED A0..BF xx, as
//          WTF-8 writes it). Such bytes are opaque: each is a character
//          of its own that matches no letter, is no divider and is
//          handed on unchanged. The table's strings are UTF-8, the rules
//          carry no lead bytes (the code page's never apply), and the
//          divider set is that of the Dividers characters.
// The line model is the same for both: CR LF, a lone LF and a lone CR end
// a line, and lines are written with CR LF; a UTF-16 file's line ends are
// written back as its own units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textswap {

// What the engine takes a text as.
enum class TextKind : unsigned char { kAnsi, kUtf8 };

// A file's encoding as found from its bytes (or set by Encoding=).
enum class Encoding : unsigned char { kAnsi, kUtf8, kUtf16Le, kUtf16Be };

// The kind of text the engine is given for a file in `encoding`.
inline TextKind KindOf(Encoding encoding) {
  return encoding == Encoding::kAnsi ? TextKind::kAnsi : TextKind::kUtf8;
}

}  // namespace textswap
