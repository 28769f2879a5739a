// How a file's bytes become lines and lines become the output text.
#pragma once

#include <string>
#include <string_view>

namespace textswap {

// Steps to the next line of `content` from `pos`: the bytes up to the next
// CR or LF. CR LF, a lone LF and a lone CR each end one line; a line end at
// the very end adds no empty line. Returns false when no line is left.
// `content` holds no NUL byte (LineChunks refuses such files).
bool NextLine(std::string_view content, size_t& pos, std::string_view& line);

// Finds the line ends of one text from left to right. CR and LF each keep
// their own memchr cursor, so that a text without one of them is searched
// through for it once, not once per line.
class LineEnds {
 public:
  explicit LineEnds(std::string_view text) : text_(text) {}
  // The first CR or LF at or after `pos`, or the text's size. `pos` must
  // not decrease from call to call.
  size_t Find(size_t pos);
  // Where the next line starts after the line end at `end`.
  size_t Skip(size_t end) const;

 private:
  std::string_view text_;
  size_t next_cr_ = 0;
  size_t next_lf_ = 0;
  bool started_ = false;
};

// Whether every line end in `text` is CR LF already (also when it has
// none); a text that ends in a CR does not count.
bool OnlyCrLf(std::string_view text);

// Appends `text` to `out` with every line end (CR LF, lone LF, lone CR)
// made CR LF. A last line without a line end gets none.
void AppendWithCrLf(std::string_view text, std::string& out);

// Whether `content` can be carried over whole as lines: it holds no NUL.
bool IsText(std::string_view content);

// Every output line ends with this.
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace textswap
