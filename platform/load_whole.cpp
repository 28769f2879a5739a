#include <new>
#include <stdexcept>

#include "platform/platform.h"

namespace platform {

std::optional<std::string> LoadFile(const std::string& path) {
  const std::unique_ptr<InputFile> input = OpenInput(path);
  if (!input) return std::nullopt;
  try {
    if (input->Size() > std::string().max_size()) return std::nullopt;
    const size_t size = static_cast<size_t>(input->Size());
    std::string content;
    content.reserve(size);
    AdviseHugePages(content);
    content.resize(size);
    size_t got = 0;
    while (got < size) {
      const std::int64_t r = input->Read(&content[got], size - got);
      if (r <= 0) return std::nullopt;
      got += static_cast<size_t>(r);
    }
    char extra;
    if (input->Read(&extra, 1) != 0) return std::nullopt;
    return content;
  } catch (const std::bad_alloc&) {
    // too large for memory: a load failure like any other
  } catch (const std::length_error&) {
  }
  return std::nullopt;
}

}  // namespace platform
