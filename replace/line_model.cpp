/*
 * Cuts text into lines that are views into the caller's bytes, and tells text by its lack of NUL
 * bytes.
 */
#include "replace/line_model.h"

#include <cstring>

namespace textswap {

bool NextLine(std::string_view content, size_t& pos, std::string_view& line) {
  const size_t n = content.size();
  if (pos >= n) return false;
  size_t end = pos;
  while (end < n && content[end] != '\r' && content[end] != '\n') ++end;
  line = content.substr(pos, end - pos);
  pos = end;
  // CR is tried before LF, so CR LF ends one line but LF CR ends two.
  if (pos < n && content[pos] == '\r') ++pos;
  if (pos < n && content[pos] == '\n') ++pos;
  return true;
}

bool IsText(std::string_view content) {
  return std::memchr(content.data(), '\0', content.size()) == nullptr;
}

}  // namespace textswap
