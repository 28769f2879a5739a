#include "replace/engine/character_replace.h"

#include <algorithm>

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

// ASCII's upper-case letters as lower case, every other byte as it is.
const FoldTable& AsciiFold() {
  static const FoldTable table = [] {
    FoldTable t{};
    for (int b = 0; b < 256; ++b)
      t[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b | 0x20 : b);
    return t;
  }();
  return table;
}

// Whether only the character's own bytes match it: with case ignored,
// also the other case of an ASCII letter (which AsciiFold folds), but no
// character beyond ASCII that folds to it (the Kelvin sign to k).
bool OnlyItsBytes(const Character& c, bool ignore_case) {
  if (c.opaque) return false;
  if (!ignore_case) return true;
  if (c.key == U'k' || c.key == U's') return false;
  return c.key < 0x80 || FoldsAlone(c.key);
}

struct Run {
  std::size_t begin = 0, end = 0;
  std::string bytes;
};

// The run of characters that only their own bytes match with the most
// bytes; the first of equals.
Run LongestRun(std::string_view search,
               const std::vector<Character>& characters, bool ignore_case) {
  Run best, current;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const Utf8Char c = DecodeAt(search, pos);
    pos += c.size;
    if (!OnlyItsBytes(characters[i], ignore_case)) {
      current = Run{i + 1, i + 1, {}};
      continue;
    }
    if (ignore_case) {
      AppendUtf8(characters[i].key, current.bytes);
    } else {
      current.bytes.append(search.substr(pos - c.size, c.size));
    }
    current.end = i + 1;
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
  return !rules.ignore_case && IsUtf8(search) &&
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
    run_end_ = run.end;
    pattern_ = Pattern(run.bytes, rules.ignore_case ? &AsciiFold() : nullptr);
    return;
  }
  pattern_ =
      Pattern(rules.ignore_case ? FoldCase(search) : std::string(search));
  check_ends_ = !IsUtf8(search);
}

namespace {

// The occurrences of a search string found by its run: for the run's
// bytes at `p` in `text`, where the whole search string's characters lie
// around it, or false.
bool AroundTheRun(std::string_view text, std::size_t p, std::size_t run_size,
                  const std::vector<Character>& characters,
                  std::size_t run_begin, std::size_t run_end, bool ignore_case,
                  std::size_t& begin, std::size_t& end) {
  begin = p;
  for (std::size_t i = run_begin; i > 0; --i) {
    if (begin == 0) return false;
    const Utf8Char c = DecodeBefore(text, begin);
    if (!(KeyOf(c, ignore_case) == characters[i - 1])) return false;
    begin -= c.size;
  }
  end = p + run_size;
  for (std::size_t i = run_end; i < characters.size(); ++i) {
    if (end == text.size()) return false;
    const Utf8Char c = DecodeAt(text, end);
    if (!(KeyOf(c, ignore_case) == characters[i])) return false;
    end += c.size;
  }
  return true;
}

}  // namespace

std::int64_t ReplaceCharacters(std::string_view text,
                               const CharacterPattern& search,
                               std::string_view replacement,
                               const MatchRules& rules, FoldedText& folded,
                               std::string& out) {
  const std::size_t len = search.pattern_.size();
  if (len == 0) return 0;
  std::string_view haystack = text;
  if (!search.by_run_ && rules.ignore_case) {
    folded.Fold(text);
    haystack = folded.Text();
  }
  Scan scan(search.pattern_, haystack);
  std::int64_t count = 0;
  std::size_t copied = 0;  // text[0, copied) is in `out` already
  for (std::size_t from = 0;;) {
    const std::size_t p = scan.Next(from);
    if (p == Scan::npos) break;
    from = p + 1;
    std::size_t begin, end;
    if (search.by_run_) {
      if (!AroundTheRun(text, p, len, search.characters_, search.run_begin_,
                        search.run_end_, rules.ignore_case, begin, end) ||
          begin < copied)
        continue;
    } else {
      if (search.check_ends_ &&
          !(StartsCharacter(haystack, p) && StartsCharacter(haystack, p + len)))
        continue;
      begin = rules.ignore_case ? folded.Original(p) : p;
      end = rules.ignore_case ? folded.Original(p + len) : p + len;
    }
    if (rules.words_only && !(LeftIsDivider(text, begin, rules) &&
                              RightIsDivider(text, end, rules)))
      continue;
    out.append(text.data() + copied, begin - copied);
    out.append(replacement);
    copied = end;
    from = std::max(from, p + len);
    ++count;
  }
  if (count != 0) out.append(text.data() + copied, text.size() - copied);
  return count;
}

}  // namespace textswap
