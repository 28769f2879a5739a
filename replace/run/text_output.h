// The engine's text written back in the file's own encoding: its mark
// first where it had one, UTF-16 from the UTF-8 the engine made.
#pragma once

#include <string>
#include <string_view>

#include "common/unicode_text.h"
#include "replace/engine/rewrite.h"
#include "replace/engine/text_encoding.h"

namespace textswap {

class TextOutput {
 public:
  // `sink` takes the bytes of the file and must outlive the output.
  TextOutput(Encoding encoding, common::Mark mark, const OutputSink& sink);
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // What the rewriter hands on: its pieces go through Write.
  const OutputSink& Sink() const { return through_; }
  // The next piece of text. False when the sink refused its bytes, or the
  // text is no UTF-8 that UTF-16 can take back.
  bool Write(std::string_view text);
  // The text is complete: a mark not written yet (an empty text) is.
  bool Finish();

 private:
  const OutputSink& sink_;
  OutputSink through_;
  std::string_view mark_;  // until it is written
  bool utf16_;
  common::Utf16Encoder encoder_;
  std::string units_;
};

}  // namespace textswap
