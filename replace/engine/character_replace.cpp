#include "replace/engine/character_replace.h"

#include <algorithm>

#include "common/unicode_text.h"
#include "replace/engine/case_folding.h"

namespace textswap {
namespace {

bool IsDivider(const Utf8Char& c, const MatchRules& rules) {
  if (c.opaque) return false;
  if (c.code < 0x80) return rules.divider[c.code];
  return std::binary_search(rules.wide_dividers.begin(),
                            rules.wide_dividers.end(), c.code);
}

// A neighbour byte below 0x80 is a whole character; one from 0x80 on is
// part of a character beyond ASCII, or opaque, and is decoded only where
// such a character can be a divider at all.
bool LeftIsDivider(std::string_view text, std::size_t begin,
                   const MatchRules& rules) {
  if (begin == 0) return true;
  const unsigned char b = static_cast<unsigned char>(text[begin - 1]);
  if (b < 0x80) return rules.divider[b];
  return !rules.wide_dividers.empty() &&
         IsDivider(DecodeBefore(text, begin), rules);
}

bool RightIsDivider(std::string_view text, std::size_t end,
                    const MatchRules& rules) {
  if (end == text.size()) return true;
  const unsigned char b = static_cast<unsigned char>(text[end]);
  if (b < 0x80) return rules.divider[b];
  return !rules.wide_dividers.empty() && IsDivider(DecodeAt(text, end), rules);
}

using Character = CharacterPattern::Character;

Character KeyOf(const Utf8Char& c, bool ignore_case) {
  if (c.opaque) return {c.code, true};
  return {ignore_case ? SimpleFold(c.code) : c.code, false};
}

// The byte search's folding with case ignored: loose, so that every case
// of most letters gives the same bytes (ASCII's two cases; a continuation
// byte and the one 0x20 from it, as Latin-1's É and é; a two-byte lead
// byte and the one 0x01 from it, as Cyrillic Р and р). Other characters
// fold to the same bytes too, so a candidate is only where an occurrence
// may be, and its characters are compared after.
const FoldTable& LooseFold() {
  static const FoldTable table = [] {
    FoldTable t{};
    for (int b = 0; b < 256; ++b) {
      int folded = b;
      if (b >= 'A' && b <= 'Z') folded = b | 0x20;
      if (b >= 0x80 && b <= 0xBF) folded = b & ~0x20;
      if (b >= 0xC2 && b <= 0xDF) folded = b & ~0x01;
      t[b] = static_cast<unsigned char>(folded);
    }
    return t;
  }();
  return table;
}

std::string Utf8Of(char32_t code) {
  std::string bytes;
  common::AppendUtf8(code, bytes);
  return bytes;
}

std::string Loosely(std::string bytes) {
  for (char& b : bytes)
    b = static_cast<char>(LooseFold()[static_cast<unsigned char>(b)]);
  return bytes;
}

// Whether the byte search finds every character that `c` matches: case
// kept, a character matches only its own bytes; case ignored, every
// character that folds to it must give its bytes under LooseFold (the
// Kelvin sign, three bytes, does not give k's one).
bool FoundByBytes(const Character& c, bool ignore_case) {
  if (c.opaque) return false;
  if (!ignore_case) return true;
  const std::string own = Loosely(Utf8Of(c.key));
  for (char32_t other : FoldedFrom(c.key))
    if (Loosely(Utf8Of(other)) != own) return false;
  return true;
}

struct Run {
  std::size_t begin = 0;  // its first character
  std::string bytes;
};

// The run of characters that the byte search finds with the most bytes;
// the first of equals.
Run LongestRun(std::string_view search,
               const std::vector<Character>& characters, bool ignore_case) {
  Run best, current;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const Utf8Char c = DecodeAt(search, pos);
    pos += c.size;
    if (!FoundByBytes(characters[i], ignore_case)) {
      current = Run{i + 1, {}};
      continue;
    }
    if (ignore_case) {
      current.bytes += Loosely(Utf8Of(characters[i].key));
    } else {
      current.bytes.append(search.substr(pos - c.size, c.size));
    }
    if (current.bytes.size() > best.bytes.size()) best = current;
  }
  return best;
}

std::vector<Character> CharactersOf(std::string_view search, bool ignore_case) {
  std::vector<Character> characters;
  for (std::size_t pos = 0; pos < search.size();) {
    const Utf8Char c = DecodeAt(search, pos);
    characters.push_back(KeyOf(c, ignore_case));
    pos += c.size;
  }
  return characters;
}

}  // namespace

bool BytesAgreeWithCharacters(std::string_view search,
                              const MatchRules& rules) {
  return !rules.ignore_case && common::IsValidUtf8(search) &&
         (!rules.words_only || rules.wide_dividers.empty());
}

CharacterPattern::CharacterPattern(std::string_view search,
                                   const MatchRules& rules)
    : characters_(CharactersOf(search, rules.ignore_case)),
      pattern_(std::string_view()) {
  const Run run = LongestRun(search, characters_, rules.ignore_case);
  by_run_ = !run.bytes.empty();
  if (by_run_) {
    run_begin_ = run.begin;
    pattern_ = Pattern(run.bytes, rules.ignore_case ? &LooseFold() : nullptr,
                       TextKind::kUtf8);
    return;
  }
  pattern_ = Pattern(rules.ignore_case ? FoldCase(search) : std::string(search),
                     nullptr, TextKind::kUtf8);
  check_ends_ = !common::IsValidUtf8(search);
}

namespace {

// The start of the candidate whose run lies at `p` in `text`: where the
// characters before the run lie, if they are the search string's.
bool StartBeforeTheRun(std::string_view text, std::size_t p,
                       const std::vector<Character>& characters,
                       std::size_t run_begin, bool ignore_case,
                       std::size_t& begin) {
  begin = p;
  for (std::size_t i = run_begin; i > 0; --i) {
    if (begin == 0) return false;
    const Utf8Char c = DecodeBefore(text, begin);
    if (!(KeyOf(c, ignore_case) == characters[i - 1])) return false;
    begin -= c.size;
  }
  return true;
}

// The end of the candidate whose run lies at `p` in `text`: where the run's
// characters and those after it end, if they are the search string's.
bool EndFromTheRun(std::string_view text, std::size_t p,
                   const std::vector<Character>& characters,
                   std::size_t run_begin, bool ignore_case, std::size_t& end) {
  end = p;
  for (std::size_t i = run_begin; i < characters.size(); ++i) {
    if (end == text.size()) return false;
    const Utf8Char c = DecodeAt(text, end);
    if (!(KeyOf(c, ignore_case) == characters[i])) return false;
    end += c.size;
  }
  return true;
}

}  // namespace

PieceProgress ReplaceCharactersInPiece(std::string_view text, std::size_t begin,
                                       bool final,
                                       const CharacterPattern& search,
                                       std::string_view replacement,
                                       const MatchRules& rules,
                                       std::size_t limit, FoldedText& folded,
                                       std::string& out) {
  PieceProgress result;
  const std::size_t n = text.size();
  // Candidates from here on may reach past the end.
  const std::size_t undecided =
      final ? n : (n > search.Reach() ? n - search.Reach() : 0);
  const std::size_t len = search.pattern_.size();
  std::string_view haystack = text;
  if (!search.by_run_ && rules.ignore_case) {
    folded.Fold(text);
    haystack = folded.Text();
  }
  Scan scan(search.pattern_, haystack);
  std::size_t copied = begin;  // text[begin, copied) is in `out` already
  for (std::size_t from = search.by_run_ ? begin : 0; len != 0;) {
    const std::size_t p = scan.Next(from);
    if (p == Scan::npos) break;
    from = p + 1;
    std::size_t start, end;
    if (search.by_run_) {
      if (!StartBeforeTheRun(text, p, search.characters_, search.run_begin_,
                             rules.ignore_case, start))
        continue;
    } else {
      if (search.check_ends_ &&
          !(StartsCharacter(haystack, p) && StartsCharacter(haystack, p + len)))
        continue;
      start = rules.ignore_case ? folded.Original(p) : p;
    }
    // Inside the last occurrence, or in the left neighbour.
    if (start < copied) continue;
    if (start >= undecided) break;
    if (search.by_run_) {
      if (!EndFromTheRun(text, p, search.characters_, search.run_begin_,
                         rules.ignore_case, end))
        continue;
    } else {
      end = rules.ignore_case ? folded.Original(p + len) : p + len;
    }
    if (rules.words_only && !(LeftIsDivider(text, start, rules) &&
                              RightIsDivider(text, end, rules)))
      continue;
    out.append(text.data() + copied, start - copied);
    out.append(replacement);
    copied = end;
    from = search.by_run_ ? end : p + len;
    ++result.count;
    if (out.size() >= limit) {
      result.full = true;
      result.decided = copied;
      return result;
    }
  }
  result.decided = std::max(copied, undecided);
  if (result.count != 0)
    out.append(text.data() + copied, result.decided - copied);
  return result;
}

std::int64_t ReplaceCharacters(std::string_view text,
                               const CharacterPattern& search,
                               std::string_view replacement,
                               const MatchRules& rules, FoldedText& folded,
                               std::string& out) {
  return ReplaceCharactersInPiece(text, 0, true, search, replacement, rules,
                                  std::string::npos, folded, out)
      .count;
}

}  // namespace textswap
