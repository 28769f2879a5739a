/*
 * Each walk starts at the first byte, because seen from the end a byte cannot be told to be a
 * character of its own or the second half of one.
 */
#include "common/characters.h"

namespace common {

std::size_t FindLastCharacterOf(std::string_view text, std::string_view chars,
                                const LeadBytes& lead_bytes) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = CharacterLength(text, i, lead_bytes);
    if (length == 1 && chars.find(text[i]) != std::string_view::npos) last = i;
    i += length;
  }
  return last;
}

bool EndsWithCharacter(std::string_view text, char c,
                       const LeadBytes& lead_bytes) {
  // For empty text size() - 1 wraps to npos, the same value as "not found", so the two would
  // compare equal without the first check.
  return !text.empty() && FindLastCharacterOf(text, std::string_view(&c, 1),
                                              lead_bytes) == text.size() - 1;
}

std::string_view CharacterPrefix(std::string_view text, std::size_t limit,
                                 const LeadBytes& lead_bytes) {
  if (text.size() <= limit) return text;
  std::size_t i = 0;
  while (i < limit) {
    const std::size_t length = CharacterLength(text, i, lead_bytes);
    // With limit 3, a double-byte character at position 2 would end at 4, so two bytes are kept.
    if (i + length > limit) break;
    i += length;
  }
  return text.substr(0, i);
}

bool EndsInLoneLeadByte(std::string_view text, const LeadBytes& lead_bytes) {
  std::size_t i = 0;
  std::size_t length = 0;
  while (i < text.size()) {
    length = CharacterLength(text, i, lead_bytes);
    i += length;
  }
  // Length is still 0 for empty text, which keeps back() from being called on it.
  return length == 1 && lead_bytes[static_cast<unsigned char>(text.back())];
}

}  // namespace common
