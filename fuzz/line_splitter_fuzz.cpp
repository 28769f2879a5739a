// The line splitter against the line model's steps: lines at CR LF, a lone
// LF or a lone CR, no empty line for a line end at the very end, and the
// first NUL ending the content.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "replace/engine/line_model.h"

namespace {

std::vector<std::string> ModelLines(std::string_view content) {
  // The position just past the end counts as a NUL.
  const auto at = [&](size_t i) {
    return i < content.size() ? content[i] : '\0';
  };
  std::vector<std::string> lines;
  size_t pos = 0;
  while (at(pos) != '\0') {
    size_t end = pos;
    while (at(end) != '\r' && at(end) != '\n' && at(end) != '\0') ++end;
    lines.emplace_back(content.substr(pos, end - pos));
    pos = end;
    if (at(pos) == '\r') ++pos;
    if (at(pos) == '\n') ++pos;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const bool text = textswap::IsText(content);
  if (text != (std::memchr(data, 0, size) == nullptr)) std::abort();
  if (!text) return 0;  // refused before it is split

  std::vector<std::string> lines;
  size_t pos = 0;
  std::string_view line;
  while (textswap::NextLine(content, pos, line)) {
    if (pos > size || line.data() < content.data() ||
        line.data() + line.size() > content.data() + size)
      std::abort();
    lines.emplace_back(line);
    if (lines.size() > size) std::abort();  // it must end
  }
  if (lines != ModelLines(content)) std::abort();
  return 0;
}
