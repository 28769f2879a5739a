// Walking text of the ANSI code page character by character. In a
// double-byte code page the second byte of a character may equal "\"
// (0x5C, as in 83 5C) or another ASCII byte, so a path or an argument is
// never scanned for a separator or a quote byte by byte.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace common {

// Bytes that begin a double-byte character in the ANSI code page; all
// false in a single-byte code page.
using LeadBytes = std::array<bool, 256>;

// Whether the code page of `lead_bytes` has double-byte characters. The
// one place that decides it.
inline bool IsDoubleByte(const LeadBytes& lead_bytes) {
  for (const bool lead : lead_bytes)
    if (lead) return true;
  return false;
}

// The length of the character that begins at `text[i]` (i < text.size()):
// 2 for a lead byte with a byte after it, else 1. A lead byte at the end
// stands alone.
inline std::size_t CharacterLength(std::string_view text, std::size_t i,
                                   const LeadBytes& lead_bytes) {
  return lead_bytes[static_cast<unsigned char>(text[i])] && i + 1 < text.size()
             ? 2
             : 1;
}

// The position of the last single-byte character of `text` that is one of
// `chars`, npos when there is none. The second byte of a double-byte
// character never counts.
std::size_t FindLastCharacterOf(std::string_view text, std::string_view chars,
                                const LeadBytes& lead_bytes);

// Whether the last character of `text` is the single-byte character `c`.
bool EndsWithCharacter(std::string_view text, char c,
                       const LeadBytes& lead_bytes);

// The longest start of `text` of at most `limit` bytes that parts no
// double-byte character from its second byte.
std::string_view CharacterPrefix(std::string_view text, std::size_t limit,
                                 const LeadBytes& lead_bytes);

// Whether the last character of `text` is a lead byte standing alone. No
// byte can be put after such text without becoming its second byte, so it
// cannot be quoted or joined to anything.
bool EndsInLoneLeadByte(std::string_view text, const LeadBytes& lead_bytes);

}  // namespace common
