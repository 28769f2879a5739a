/*
 * Turns the engine's text into the bytes of the output file. The mark goes out once, ahead of the
 * first piece, and UTF-16 is encoded from UTF-8. Finish must follow the last piece.
 */
#include "replace/run/text_output.h"

namespace textswap {

TextOutput::TextOutput(Encoding encoding, common::Mark mark,
                       const OutputSink& sink)
    : sink_(sink),
      mark_(common::MarkBytes(mark)),
      utf16_(encoding == Encoding::kUtf16Le || encoding == Encoding::kUtf16Be),
      encoder_(encoding == Encoding::kUtf16Be) {
  // Without a mark or a transcoding the pieces go to the file as they are.
  if (mark_.empty() && !utf16_)
    through_ = sink_;
  else
    through_ = [this](std::string_view text) { return Write(text); };
}

bool TextOutput::Write(std::string_view text) {
  if (!utf16_) {
    if (!mark_.empty()) {
      std::string marked(mark_);
      mark_ = {};
      marked.append(text);
      return sink_(marked);
    }
    return sink_(text);
  }
  units_.assign(mark_);
  mark_ = {};
  if (!encoder_.Feed(text, units_)) return false;
  // A piece may yield no bytes yet, and the sink is then not called.
  return units_.empty() || sink_(units_);
}

bool TextOutput::Finish() {
  if (!mark_.empty() && !Write({})) return false;
  return !utf16_ || encoder_.Finish();
}

}  // namespace textswap
