// UTF-8 as the engine reads it. A character is a well-formed UTF-8
// sequence; every other byte (a stray continuation byte, a sequence cut
// short or too long, a surrogate's three bytes as WTF-8 writes them) is an
// opaque character of its own: it folds to itself, matches only itself and
// is handed on unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace textswap {

struct Utf8Char {
  char32_t code = 0;     // the code point; the byte itself when opaque
  std::size_t size = 1;  // bytes
  bool opaque = false;
};

// The character that starts at text[pos]; pos < text.size().
Utf8Char DecodeAt(std::string_view text, std::size_t pos);

// The character that ends just before text[pos]; 0 < pos <= text.size(),
// and pos starts a character.
Utf8Char DecodeBefore(std::string_view text, std::size_t pos);

// Whether a character starts at text[pos]; the end counts as a start.
bool StartsCharacter(std::string_view text, std::size_t pos);

// A text with every character case-folded, and where its positions lie in
// the text it was made from. The folded text has the same characters in
// the same order, opaque ones as they were, but a character's fold may be
// longer or shorter than the character (the Kelvin sign, three bytes,
// folds to 'k'). Reused from text to text.
class FoldedText {
 public:
  // Folds `text`, which must outlive the use of Text().
  void Fold(std::string_view text);

  std::string_view Text() const { return {buffer_.data(), size_}; }

  // Where character start `pos` of Text() lies in the text folded.
  std::size_t Original(std::size_t pos) const;

 private:
  // Where a character after one whose fold changed its length starts, in
  // the folded text and in the original; in order, and none where every
  // fold kept its length.
  struct Shift {
    std::size_t folded, original;
  };

  std::string buffer_;  // Text(), then spare room
  std::size_t size_ = 0;
  std::vector<Shift> shifts_;
};

// `text` case-folded.
std::string FoldCase(std::string_view text);

}  // namespace textswap
