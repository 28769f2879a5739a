/*
 * Reads a file as text and settles its encoding from a mark, the caller's choice or a judgement of
 * the bytes. The first TextInput::Read looks for the mark; later ones pass bytes straight on,
 * feeding the judge while it is needed, or decode UTF-16 through ReadDecoded. TextChunks asks
 * after its first chunk whether the encoding is settled; if not, ReadThrough judges the rest and
 * rewinds, so the text is handed out from its start with a known encoding.
 */
#include "replace/run/text_input.h"

#include <algorithm>
#include <cstring>

namespace textswap {

Encoding UnmarkedEncoding(EncodingChoice choice, bool judged_utf8) {
  switch (choice) {
    case EncodingChoice::kAnsi:
      return Encoding::kAnsi;
    case EncodingChoice::kUtf8:
      return Encoding::kUtf8;
    case EncodingChoice::kAuto:
      break;
  }
  return judged_utf8 ? Encoding::kUtf8 : Encoding::kAnsi;
}

Encoding MarkedEncoding(common::Mark mark) {
  switch (mark) {
    case common::Mark::kUtf8:
      return Encoding::kUtf8;
    case common::Mark::kUtf16Le:
      return Encoding::kUtf16Le;
    case common::Mark::kUtf16Be:
      return Encoding::kUtf16Be;
    case common::Mark::kNone:
      break;
  }
  return Encoding::kAnsi;
}

TextInput::TextInput(platform::InputFile& file, EncodingChoice choice)
    : file_(file), choice_(choice), judging_(choice == EncodingChoice::kAuto) {}

// The count of bytes taken matters here: a file that came whole in the first reads is settled
// without waiting for a read of 0, and TextChunks need not go through it twice.
bool TextInput::Settled() const {
  return mark_ != common::Mark::kNone || !judging_ || judge_.Invalid() ||
         at_end_ || taken_ >= file_.Size();
}

Encoding TextInput::encoding() const {
  if (mark_ != common::Mark::kNone) return MarkedEncoding(mark_);
  return UnmarkedEncoding(choice_, judge_.IsUtf8());
}

bool TextInput::ReadThrough(std::string& scratch) {
  if (!Settled()) {
    if (scratch.size() < kChunkSize) scratch.resize(kChunkSize);
    // Goes on from where the text's own reads stopped, since the judge has seen the bytes before.
    // One invalid byte decides, so the rest need not be read.
    while (!judge_.Invalid()) {
      const std::int64_t got = file_.Read(scratch.data(), scratch.size());
      if (got < 0) {
        error_ = file_.error();
        return false;
      }
      if (got == 0) break;
      judge_.Feed({scratch.data(), static_cast<std::size_t>(got)});
    }
  }
  // Set before Rewind, which would otherwise throw the verdict away; with judging_ off, the second
  // pass does not feed the judge the same bytes again.
  judged_ = true;
  judging_ = false;
  return Rewind();
}

std::uint64_t TextInput::Size() const {
  if (decoding_) return kUnknownSize;
  const std::uint64_t size = file_.Size();
  return size - std::min<std::uint64_t>(size, common::MarkSize(mark_));
}

bool TextInput::Rewind() {
  if (!file_.Rewind()) {
    error_ = file_.error();
    return false;
  }
  if (!judged_) judge_ = common::Utf8Judge();
  started_ = false;
  taken_ = 0;
  at_end_ = false;
  decoding_ = false;
  raw_.clear();
  decoded_.clear();
  decoded_at_ = 0;
  return true;
}

std::int64_t TextInput::Read(char* data, std::size_t size) {
  if (!started_) {
    started_ = true;
    return ReadFirst(data, size);
  }
  if (decoding_) return ReadDecoded(data, size);
  if (decoded_at_ < decoded_.size()) return Serve(data, size);
  const std::int64_t got = file_.Read(data, size);
  if (got < 0) return Fail(file_.error());
  if (got == 0) at_end_ = true;
  taken_ += static_cast<std::uint64_t>(got);
  if (judging_) judge_.Feed({data, static_cast<std::size_t>(got)});
  return got;
}

std::int64_t TextInput::ReadFirst(char* data, std::size_t size) {
  constexpr std::size_t kLongestMark = 3;
  // A read too short for a mark goes through a buffer of its own.
  const bool own_buffer = size < kLongestMark;
  if (own_buffer) raw_.resize(kLongestMark);
  char* into = own_buffer ? raw_.data() : data;
  const std::size_t room = own_buffer ? raw_.size() : size;
  // A read may deliver a single byte, so the loop goes on until a 3-byte mark would be complete,
  // or the whole of a smaller file is in.
  const std::size_t wanted = static_cast<std::size_t>(
      std::min<std::uint64_t>(kLongestMark, file_.Size()));
  // At least one read: a file may hold more than its size says.
  std::size_t n = 0;
  do {
    const std::int64_t got = file_.Read(into + n, room - n);
    if (got < 0) return Fail(file_.error());
    if (got == 0) {
      at_end_ = true;
      break;
    }
    n += static_cast<std::size_t>(got);
  } while (n < wanted);
  taken_ = n;
  const std::string_view head(into, n);
  mark_ = common::MarkOf(head);
  if (mark_ != common::Mark::kNone) judging_ = false;
  if (judging_) judge_.Feed(head);
  const std::size_t skip = common::MarkSize(mark_);
  if (mark_ == common::Mark::kUtf16Le || mark_ == common::Mark::kUtf16Be) {
    decoding_ = true;
    decoder_ = common::Utf16Decoder(mark_ == common::Mark::kUtf16Be);
    // Copied out of the way, because the decoded text may be written over `data`.
    raw_.assign(head.substr(skip));
    return ReadDecoded(data, size);
  }
  if (own_buffer) {
    // For a size of 1 and a file starting with abc, all three bytes wait here: Read serves a now,
    // then b and c on later calls, before it turns to the file again.
    decoded_.assign(head.substr(skip));
    decoded_at_ = 0;
    raw_.clear();
    return Read(data, size);
  }
  // Nothing but the mark came yet: 0 would be taken for the end.
  if (n == skip)
    return at_end_ || taken_ == file_.Size() ? 0 : Read(data, size);
  std::memmove(data, data + skip, n - skip);
  return static_cast<std::int64_t>(n - skip);
}

std::int64_t TextInput::ReadDecoded(char* data, std::size_t size) {
  // What came with the mark is decoded first.
  if (!raw_.empty()) {
    decoder_.Feed(raw_, decoded_);
    raw_.clear();
  }
  // As many bytes a read as decode into `data` at once, where that is room
  // enough for a read worth its call; else through decoded_.
  const std::size_t direct = size / 3 >= 2 ? (size / 3 - 2) * 2 : 0;
  const bool into_data = direct >= 4096;
  // A read may end inside a unit and decode to nothing; returning 0 then would look like the end,
  // so the loop reads on.
  while (decoded_at_ == decoded_.size()) {
    decoded_.clear();
    decoded_at_ = 0;
    if (at_end_ || taken_ == file_.Size()) {
      at_end_ = true;
      if (taken_ != file_.Size()) return Fail({platform::Error::kChangedSize});
      // Finish may still add text, such as a high surrogate left without its partner; that is
      // served first, and the next call returns 0.
      if (!decoder_.Finish(decoded_)) return Fail({platform::Error::kOddUtf16});
      if (decoded_.empty()) return 0;
      break;
    }
    const std::size_t want =
        into_data ? std::min(direct, kChunkSize)
                  : std::clamp<std::size_t>(size, 4096, kChunkSize);
    if (read_buffer_.size() < want) read_buffer_.resize(want);
    const std::int64_t got = file_.Read(read_buffer_.data(), want);
    if (got < 0) return Fail(file_.error());
    if (got == 0) at_end_ = true;
    taken_ += static_cast<std::uint64_t>(got);
    if (taken_ > file_.Size()) return Fail({platform::Error::kChangedSize});
    const std::string_view raw(read_buffer_.data(),
                               static_cast<std::size_t>(got));
    if (into_data) {
      const std::size_t n = decoder_.Feed(raw, data);
      if (n > 0) return static_cast<std::int64_t>(n);
    } else {
      decoder_.Feed(raw, decoded_);
    }
  }
  return Serve(data, size);
}

std::int64_t TextInput::Serve(char* data, std::size_t size) {
  const std::size_t n = std::min(size, decoded_.size() - decoded_at_);
  std::memcpy(data, decoded_.data() + decoded_at_, n);
  decoded_at_ += n;
  return static_cast<std::int64_t>(n);
}

TextChunks::TextChunks(platform::InputFile& file, EncodingChoice choice,
                       std::string& buffer, std::size_t chunk_size,
                       WholeLinesFor whole_lines)
    : text_(file, choice),
      buffer_(buffer),
      chunk_size_(chunk_size),
      whole_lines_(std::move(whole_lines)) {
  chunks_.emplace(text_, buffer_, chunk_size_, false);
}

bool TextChunks::Next(std::string_view& chunk) {
  if (failed_) return false;
  bool more = chunks_->Next(chunk);
  if (!first_) return more;
  first_ = false;
  if (more && !text_.Settled()) {
    // The chunks go first, since ReadThrough overwrites the buffer they use.
    chunks_.reset();
    failed_ = !text_.ReadThrough(buffer_);
    chunks_.emplace(text_, buffer_, chunk_size_, false);
    if (failed_) return false;
    more = chunks_->Next(chunk);
  }
  // Until the encoding is known, chunks are cut anywhere.
  if (more && whole_lines_ && whole_lines_(text_.encoding())) {
    // The first chunk was cut without regard to lines, so it is trimmed here to whole ones. If no
    // whole line fits in it, the next chunk takes its place, as an empty chunk is no piece of
    // text.
    chunk = chunk.substr(0, chunks_->TakeWholeLines(chunk));
    if (chunk.empty()) more = chunks_->Next(chunk);
  }
  return more;
}

std::int64_t ContentInput::Read(char* data, std::size_t size) {
  const std::size_t n = std::min(size, content_.size() - at_);
  std::memcpy(data, content_.data() + at_, n);
  at_ += n;
  return static_cast<std::int64_t>(n);
}

// UTF-16 gives kUtf8, which then plays no part, because encoding() puts the mark before the
// choice.
EncodingChoice ChoiceFor(Encoding encoding) {
  return encoding == Encoding::kAnsi ? EncodingChoice::kAnsi
                                     : EncodingChoice::kUtf8;
}

}  // namespace textswap
