// A file read in chunks through one buffer, so that a large file is
// rewritten while each chunk is still in the cache and is never held whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace textswap {

// How much is read at a time.
constexpr std::size_t kChunkSize = std::size_t{1} << 20;

// The Size() of an input whose length is known only once it is read
// through (a text decoded as it is read): it checks its size itself, and
// its chunks end where its reads do.
constexpr std::uint64_t kUnknownSize = ~std::uint64_t{0};

class LineChunks {
 public:
  // `buffer` is kept by the caller from file to file. With `whole_lines`
  // every chunk but the last ends with a line end, so a line longer than
  // the buffer makes it grow; otherwise chunks are cut where the buffer is
  // full.
  LineChunks(platform::InputFile& input, std::string& buffer,
             std::size_t chunk_size = kChunkSize, bool whole_lines = true);

  // The next chunk: it never ends between the CR and the LF of a CR LF, and
  // with whole lines it ends with a line end, except that the last chunk of
  // the file ends where the file does. False at the end of the file, and when
  // the file cannot be taken as text: it holds a NUL byte, a read fails,
  // it delivers fewer or more bytes than its size said, or a line does not
  // fit in memory (Failed() then says so, and error() why).
  bool Next(std::string_view& chunk);
  // From now on every chunk but the last ends with a line end, as with
  // `whole_lines`. Of `chunk`, the one just handed out, what follows its
  // last line end is handed out again at the start of the next chunk,
  // unless it was the file's last: returns how much of it stays.
  std::size_t TakeWholeLines(std::string_view chunk);
  bool Failed() const { return failed_; }
  const platform::Error& error() const { return error_; }

 private:
  bool Fail(platform::Error error) {
    failed_ = true;
    error_ = error;
    return false;
  }
  bool Grow();

  platform::InputFile& input_;
  std::string& buffer_;
  std::size_t chunk_size_;
  bool whole_lines_;
  std::size_t start_ = 0;  // where the bytes not yet handed out begin
  std::size_t end_ = 0;    // where they end
  std::uint64_t total_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  platform::Error error_;
};

}  // namespace textswap
