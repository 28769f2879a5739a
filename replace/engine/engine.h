// The line replacement engine: one pair of the table applied to one line,
// or to a text of whole lines as it arrives in pieces. Pure: it prints
// nothing and keeps nothing between calls; the caller keeps what a piece
// left undecided.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/characters.h"
#include "replace/engine/case_map.h"
#include "replace/engine/searcher.h"
#include "replace/engine/text_encoding.h"
#include "replace/engine/utf8_text.h"

namespace textswap {

// How candidates are found and judged, prepared once per run.
struct MatchRules {
  bool ignore_case = false;  // ANSI: search an upper-cased copy of the line
  bool words_only = false;   // accept whole words only
  // What the text is; see text_encoding.h.
  TextKind text = TextKind::kAnsi;
  // Bytes that separate words; see MakeDividerSet. In UTF-8 the ASCII
  // divider characters only.
  std::array<bool, 256> divider{};
  // UTF-8: the divider characters beyond ASCII, in order.
  std::vector<char32_t> wide_dividers;
  // The ANSI code page has double-byte characters: a line goes through
  // the upper-casing whole, and occurrences must start characters.
  bool double_byte = false;
  // Its lead bytes, held by the run's context; read only when double_byte.
  const common::LeadBytes* lead_bytes = nullptr;

  // Takes the code page's lead bytes; a double-byte set must outlive the
  // rules.
  void UseLeadBytes(const common::LeadBytes& lead);

  // Makes the rules those of UTF-8 text: no lead bytes, whatever the code
  // page, and as dividers the characters of `dividers` (UTF-8, up to a NUL
  // byte; its opaque bytes are none).
  void UseUtf8(std::string_view dividers);
};

// The divider set in force when the options file does not name one.
inline constexpr std::string_view kBuiltInDividers =
    ",./\\?{}[]()%-=+*#@!|\xB9`\"';:<>";

// A byte is a divider when it occurs in `dividers` (up to a NUL byte) other
// than as the second byte of a double-byte character. NUL never is.
std::array<bool, 256> MakeDividerSet(std::string_view dividers,
                                     const common::LeadBytes& lead_bytes);

// Reused buffers for the upper-cased or case-folded copy of the line.
struct EngineScratch {
  std::string probe;
  FoldedText folded;
};

// Appends `line` to `out` with every accepted occurrence of `search`
// replaced by `replacement`, and returns how many were replaced.
// Occurrences are taken leftmost first and never overlap; with
// rules.ignore_case the search runs over the upper-cased line (`search` is
// expected upper-cased already) while the text is cut from the line itself.
// An occurrence starting on the second byte of a double-byte character
// (judged from the start of the line) is passed over. With rules.words_only
// a candidate is accepted only when its neighbours in `line` are dividers
// or the line's ends; after a rejected one the search goes on one byte
// after its start. An empty `search` replaces nothing. In UTF-8 text
// (rules.text) it is ReplaceCharacters: `search` is then the table's text
// as written, case-folded by the engine when case is ignored.
std::int64_t ReplaceInLine(std::string_view line, std::string_view search,
                           std::string_view replacement,
                           const MatchRules& rules, const CaseMap& case_map,
                           EngineScratch& scratch, std::string& out);

// `search` prepared for ReplaceInLine, once for many lines.
Pattern LinePattern(std::string_view search, const MatchRules& rules,
                    const CaseMap& case_map);

// ReplaceInLine with the pattern made by LinePattern; in UTF-8 text only
// for a search string whose bytes agree with its characters (see
// BytesAgreeWithCharacters).
std::int64_t ReplaceInLine(std::string_view line, const Pattern& search,
                           std::string_view replacement,
                           const MatchRules& rules, const CaseMap& case_map,
                           EngineScratch& scratch, std::string& out);

// ReplaceInLine for a single-byte code page, over a text of one or more
// lines: every accepted occurrence of `search` (which carries the
// upper-casing as its fold table when case is ignored) is replaced. The
// neighbours of a candidate are its neighbours in `text`, so a text of
// whole lines each ended by CR LF gives what ReplaceInLine gives line by
// line, provided that `search` holds neither CR nor LF, the upper-casing
// keeps both, and both are dividers. Appends the new text to `out` and
// returns the count only when something was replaced; when it returns 0,
// `out` is left as it was.
std::int64_t ReplaceInText(std::string_view text, const Pattern& search,
                           std::string_view replacement,
                           const MatchRules& rules, std::string& out);

// How far one call of ReplaceInPiece got.
struct PieceProgress {
  std::int64_t count = 0;   // replacements in text[begin, decided)
  std::size_t decided = 0;  // where the text not yet judged begins
  bool full = false;        // stopped at the limit: call again from `decided`
};

// ReplaceInText over one piece of a text that arrives in pieces:
// candidates are looked for from `begin` on, text[0, begin) serving only
// as the left neighbour of text[begin]. Unless `final`, the text goes on
// after `text`: the pass stops before the first candidate whose right
// neighbour it cannot see yet and sets `decided` to where the rest that
// must be passed again, with what follows, begins (no more than the
// needle's length before the end); with `final` it is the end. Appends the
// new text of text[begin, decided) to `out` and counts it only when
// something was replaced; with a count of 0, that text is text[begin,
// decided) itself and `out` is left as it was. Once a replacement brings
// `out` to `limit` bytes or more it returns at once, `full` set and
// `decided` just past that occurrence, so that the caller can hand `out`
// on and go on from there: a long text's output is never held whole.
PieceProgress ReplaceInPiece(std::string_view text, std::size_t begin,
                             bool final, const Pattern& search,
                             std::string_view replacement,
                             const MatchRules& rules, std::size_t limit,
                             std::string& out);

}  // namespace textswap
