// A file read as the text the engine is given, its encoding found from its
// bytes: a byte order mark settles it; without one the [OPTIONS] key
// Encoding= does, or, by default, the file's bytes: every one of them is
// judged, so that the guess is the same however large the file is and
// however it is read. What is handed on leaves the mark out and is UTF-8
// for a UTF-16 file (unpaired surrogates in their three-byte form).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/unicode_text.h"
#include "platform/platform.h"
#include "replace/engine/text_encoding.h"
#include "replace/run/line_chunks.h"

namespace textswap {

// How a file without a mark is taken: Encoding= of [OPTIONS].
enum class EncodingChoice : unsigned char { kAuto, kAnsi, kUtf8 };

// The encoding a file without a mark has by `choice` and its judged bytes.
Encoding UnmarkedEncoding(EncodingChoice choice, bool judged_utf8);

// The encoding a mark gives; kAnsi for none.
Encoding MarkedEncoding(common::Mark mark);

class TextInput : public platform::InputFile {
 public:
  // `file` must outlive the text.
  TextInput(platform::InputFile& file, EncodingChoice choice);

  // Whether what was read so far settles the encoding: a mark, a choice
  // other than kAuto, a byte that is no UTF-8, or the whole file. Asked
  // after the first read.
  bool Settled() const;
  // Settles the encoding by reading the rest of the file through, a piece
  // at a time into `scratch`, then starts the text again at its
  // beginning. False when a read fails (error() then says why).
  bool ReadThrough(std::string& scratch);
  // The encoding, once settled, and the mark the file began with.
  Encoding encoding() const;
  common::Mark mark() const { return mark_; }

  // The text's size: the file's without its mark; kUnknownSize for UTF-16
  // (see line_chunks.h), whose reads check the file's size themselves.
  std::uint64_t Size() const override;
  // The text; a UTF-16 file that is not a whole number of units, or that
  // changed size, fails the read (kOddUtf16, kChangedSize).
  std::int64_t Read(char* data, std::size_t size) override;
  bool Rewind() override;
  std::optional<platform::FileId> Id() override { return file_.Id(); }
  std::optional<platform::FileStamp> Stamp() override { return file_.Stamp(); }

 private:
  std::int64_t ReadFirst(char* data, std::size_t size);
  std::int64_t ReadDecoded(char* data, std::size_t size);
  // Hands out what waits in decoded_.
  std::int64_t Serve(char* data, std::size_t size);
  std::int64_t Fail(platform::Error error) {
    error_ = error;
    return -1;
  }

  platform::InputFile& file_;
  EncodingChoice choice_;
  common::Mark mark_ = common::Mark::kNone;
  bool started_ = false;
  bool judging_;         // the bytes read go through the judge
  bool judged_ = false;  // the judge has seen the whole file
  common::Utf8Judge judge_;
  std::uint64_t taken_ = 0;  // bytes read from the file
  bool at_end_ = false;      // the file has no more
  // The file's bytes not yet decoded (UTF-16), and the text not yet
  // handed out (decoded, or the first bytes read for a short read).
  bool decoding_ = false;
  common::Utf16Decoder decoder_{false};
  std::string raw_;
  std::string decoded_;
  std::vector<char> read_buffer_;  // UTF-16 is read through it
  std::size_t decoded_at_ = 0;
};

// The chunks of a file's text (LineChunks over a TextInput), its encoding
// settled before the first chunk is handed out: a file that its first
// chunk does not settle is read through once for it, then again from its
// start.
class TextChunks {
 public:
  // Whether the text of an encoding must come in whole lines (see
  // LineChunks); none must where it is null.
  using WholeLinesFor = std::function<bool(Encoding)>;

  // As LineChunks takes them; `file` and `buffer` must outlive the chunks.
  TextChunks(platform::InputFile& file, EncodingChoice choice,
             std::string& buffer, std::size_t chunk_size = kChunkSize,
             WholeLinesFor whole_lines = nullptr);

  // LineChunks::Next; from the first call on, encoding() and mark() tell
  // the text's.
  bool Next(std::string_view& chunk);
  bool Failed() const { return failed_ || chunks_->Failed(); }
  const platform::Error& error() const {
    return failed_ ? text_.error() : chunks_->error();
  }
  Encoding encoding() const { return text_.encoding(); }
  common::Mark mark() const { return text_.mark(); }

 private:
  TextInput text_;
  std::string& buffer_;
  std::size_t chunk_size_;
  WholeLinesFor whole_lines_;
  std::optional<LineChunks> chunks_;
  bool first_ = true;
  bool failed_ = false;
};

// A file's content already in memory, read as a file. `content` must
// outlive the input.
class ContentInput : public platform::InputFile {
 public:
  explicit ContentInput(std::string_view content) : content_(content) {}
  std::uint64_t Size() const override { return content_.size(); }
  std::int64_t Read(char* data, std::size_t size) override;
  bool Rewind() override {
    at_ = 0;
    return true;
  }
  std::optional<platform::FileId> Id() override { return std::nullopt; }
  std::optional<platform::FileStamp> Stamp() override { return std::nullopt; }

 private:
  std::string_view content_;
  std::size_t at_ = 0;
};

// How a file whose encoding was settled before is read again: as the same
// encoding, whatever Encoding= says (a mark is found again).
EncodingChoice ChoiceFor(Encoding encoding);

}  // namespace textswap
