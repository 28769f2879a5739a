#include <new>
#include <stdexcept>

#include "platform/platform.h"

namespace platform {

std::optional<std::string> LoadFile(const std::string& path, Error* error) {
  const std::unique_ptr<InputFile> input = OpenInput(path, error);
  if (!input) return std::nullopt;
  // A read that ends early or late: the file changed while it was read.
  const auto cut = [&input, error](std::int64_t r) {
    Report(error, r < 0 ? input->error() : Error{Error::kChangedSize});
    return std::nullopt;
  };
  try {
    if (input->Size() > std::string().max_size()) {
      Report(error, {Error::kTooLarge});
      return std::nullopt;
    }
    const size_t size = static_cast<size_t>(input->Size());
    std::string content;
    content.reserve(size);
    AdviseHugePages(content);
    content.resize(size);
    size_t got = 0;
    while (got < size) {
      const std::int64_t r = input->Read(&content[got], size - got);
      if (r <= 0) return cut(r);
      got += static_cast<size_t>(r);
    }
    char extra;
    if (const std::int64_t r = input->Read(&extra, 1); r != 0) return cut(r);
    return content;
  } catch (const std::bad_alloc&) {
    // too large for memory: a load failure like any other
  } catch (const std::length_error&) {
  }
  Report(error, {Error::kTooLarge});
  return std::nullopt;
}

}  // namespace platform
