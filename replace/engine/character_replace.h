// The replacement rules over UTF-8 text, character by character (see
// utf8_text.h for what a character is): with case ignored, the text and
// the search string are compared case-folded; an occurrence starts and
// ends on whole characters; a neighbour is a divider when it is one of the
// divider characters of the rules, never when it is a letter of any script
// or an opaque byte. The text's own bytes are cut and kept, so the
// replaced span is exactly the occurrence's bytes in the text, whatever
// the length of their fold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "replace/engine/engine.h"
#include "replace/engine/searcher.h"
#include "replace/engine/utf8_text.h"

namespace textswap {

// Whether the byte search of the engine (ReplaceInText, ReplaceInPiece)
// finds in UTF-8 text exactly what ReplaceCharacters finds: case is kept,
// `search` is well-formed UTF-8 (so a byte match can only start and end on
// whole characters), and every divider is ASCII or whole words do not
// matter (so a neighbour byte from 0x80 on is never a divider).
bool BytesAgreeWithCharacters(std::string_view search, const MatchRules& rules);

// A search string prepared once for many texts. Its longest run of
// characters whose every case the byte search can find (with case ignored
// under a loose folding of bytes: most letters of most scripts) is looked
// for in the text as it stands; the characters of each candidate are then
// compared one by one. A search string without such a run (only letters
// whose cases differ in length, such as k with the Kelvin sign, or in
// other bytes) is looked for in a case-folded copy of the text instead.
class CharacterPattern {
 public:
  // `search` as the table gives it (UTF-8; case-folded here when case is
  // ignored, so an upper-cased one does as well).
  CharacterPattern(std::string_view search, const MatchRules& rules);

  // How many bytes from a candidate's start on ReplaceCharactersInPiece
  // must see to judge it (its characters, up to four bytes each, and the
  // neighbour after them), and how many before it.
  std::size_t Reach() const { return 4 * characters_.size() + 4; }
  static constexpr std::size_t kContext = 4;
  // The fewest bytes an occurrence can have.
  std::size_t MinOccurrence() const { return characters_.size(); }

  // A character of the search string: its code point, case-folded when
  // case is ignored, or an opaque byte.
  struct Character {
    char32_t key;
    bool opaque;
    bool operator==(const Character&) const = default;
  };

 private:
  friend PieceProgress ReplaceCharactersInPiece(std::string_view, std::size_t,
                                                bool, const CharacterPattern&,
                                                std::string_view,
                                                const MatchRules&, std::size_t,
                                                FoldedText&, std::string&);

  std::vector<Character> characters_;
  // With a run: characters_[run_begin_, ...) is the run, and pattern_ its
  // bytes. Without: pattern_ is the whole search string, case-folded.
  bool by_run_ = false;
  std::size_t run_begin_ = 0;
  Pattern pattern_;
  // Without a run, the search string is not well-formed UTF-8: a byte
  // match in the folded text may begin or end inside a character.
  bool check_ends_ = false;
};

// ReplaceInPiece for UTF-8 (rules.text is TextKind::kUtf8), by characters:
// candidates are looked for from `begin` on, text[0, begin) serving only as
// the left neighbour (it needs CharacterPattern::kContext bytes of it, or
// the line's start). Unless `final`, the pass stops before the first
// candidate it cannot judge yet and sets `decided` no more than the
// pattern's Reach() before the end; a character cut by the end of `text`
// is judged once what follows it comes. The neighbours of a candidate are
// those in `text`, so a text of whole lines each ended by CR LF gives what
// the lines give one at a time, provided that the search string holds
// neither CR nor LF and both are dividers. Appends the new text of
// text[begin, decided) to `out` and counts it only when something was
// replaced; with a count of 0 `out` is left as it was. Once a replacement
// brings `out` to `limit` bytes it returns at once, `full` set and
// `decided` just past that occurrence. `folded` is scratch space, reused
// from call to call.
PieceProgress ReplaceCharactersInPiece(std::string_view text, std::size_t begin,
                                       bool final,
                                       const CharacterPattern& search,
                                       std::string_view replacement,
                                       const MatchRules& rules,
                                       std::size_t limit, FoldedText& folded,
                                       std::string& out);

// ReplaceCharactersInPiece over a whole text.
std::int64_t ReplaceCharacters(std::string_view text,
                               const CharacterPattern& search,
                               std::string_view replacement,
                               const MatchRules& rules, FoldedText& folded,
                               std::string& out);

}  // namespace textswap
