#include "replace/run/line_chunks.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/platform.h"
#include "replace/engine/line_model.h"

namespace textswap {
namespace {

// Just past the last line end in data[from, n), or 0 without one. A CR at
// the very end may be the first half of a CR LF, so it does not count.
std::size_t CutAfterLastLineEnd(const char* data, std::size_t from,
                                std::size_t n) {
  // Lines are short, as a rule: look back a little first.
  const std::size_t near = n - std::min(n - from, std::size_t{4096});
  for (std::size_t i = n; i > near; --i) {
    const char c = data[i - 1];
    if (c == '\n' || (c == '\r' && i < n)) return i;
  }
  std::size_t cut = 0;
  for (const char end : {'\n', '\r'}) {
    const char* p = data + from;
    const char* stop = data + near;
    while (const void* hit = std::memchr(p, end, stop - p)) {
      p = static_cast<const char*>(hit) + 1;
      cut = std::max(cut, static_cast<std::size_t>(p - data));
    }
  }
  return cut;
}

}  // namespace

LineChunks::LineChunks(platform::InputFile& input, std::string& buffer,
                       std::size_t chunk_size, bool whole_lines)
    : input_(input),
      buffer_(buffer),
      chunk_size_(chunk_size),
      whole_lines_(whole_lines) {
  if (buffer_.size() < chunk_size_) buffer_.resize(chunk_size_);
}

bool LineChunks::Grow() {
  // A line longer than the buffer: make room for the rest of the file at
  // once, as its size says, instead of growing step by step.
  const std::uint64_t rest =
      total_ < input_.Size() ? input_.Size() - total_ : 0;
  try {
    const std::size_t pending = end_ - start_;
    std::size_t size = std::max(buffer_.size() * 2, pending + chunk_size_);
    if (rest + 1 > size - pending && rest < buffer_.max_size() - pending)
      size = pending + static_cast<std::size_t>(rest) + 1;
    std::string bigger;
    bigger.reserve(size);
    platform::AdviseHugePages(bigger);
    bigger.append(buffer_, start_, pending);
    bigger.resize(size);
    buffer_.swap(bigger);
    start_ = 0;
    end_ = pending;
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return Fail({platform::Error::kTooLarge});
}

std::size_t LineChunks::TakeWholeLines(std::string_view chunk) {
  whole_lines_ = true;
  if (at_end_ && start_ == end_) return chunk.size();
  // Every chunk starts at the buffer's start.
  start_ = CutAfterLastLineEnd(chunk.data(), 0, chunk.size());
  return start_;
}

bool LineChunks::Next(std::string_view& chunk) {
  if (failed_) return false;
  if (start_ != 0) {
    std::memmove(&buffer_[0], buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  for (;;) {
    if (at_end_) {
      if (end_ == 0) return false;
      chunk = std::string_view(buffer_.data(), end_);
      start_ = end_;
      return true;
    }
    if (end_ == buffer_.size() && !Grow()) return false;
    const std::size_t asked = buffer_.size() - end_;
    const std::int64_t got = input_.Read(&buffer_[end_], asked);
    if (got < 0) return Fail(input_.error());
    if (got == 0) {
      if (input_.Size() != kUnknownSize && total_ != input_.Size())
        return Fail({platform::Error::kChangedSize});
      at_end_ = true;
      continue;
    }
    const std::size_t from = end_;
    end_ += static_cast<std::size_t>(got);
    total_ += static_cast<std::uint64_t>(got);
    if (total_ > input_.Size()) return Fail({platform::Error::kChangedSize});
    // A regular file's read comes back short only at its end: no read is
    // spent on finding the end of a file that came whole.
    if (total_ == input_.Size() && static_cast<std::size_t>(got) < asked)
      at_end_ = true;
    const std::string_view fresh(buffer_.data() + from, end_ - from);
    if (!IsText(fresh)) return Fail({platform::Error::kNotText});
    // A CR that ended the bytes before may be followed now; a CR at the
    // end may be the first half of a CR LF.
    std::size_t cut;
    if (whole_lines_)
      cut = CutAfterLastLineEnd(buffer_.data(), from == 0 ? 0 : from - 1, end_);
    else
      cut = buffer_[end_ - 1] == '\r' ? end_ - 1 : end_;
    if (cut != 0) {
      chunk = std::string_view(buffer_.data(), cut);
      start_ = cut;
      return true;
    }
  }
}

}  // namespace textswap
