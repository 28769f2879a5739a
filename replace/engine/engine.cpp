#include "replace/engine/engine.h"

#include <algorithm>
#include <cstring>

#include "replace/engine/character_replace.h"

namespace textswap {
namespace {

// Tells whether positions of a text are the first byte of a character.
// Positions must be asked in increasing order, which keeps a whole line's
// worth of questions linear.
class CharacterStarts {
 public:
  CharacterStarts(std::string_view text, const common::LeadBytes& lead)
      : text_(text), lead_(lead) {}
  bool IsStart(size_t pos) {
    while (next_ < pos) {
      next_ += (lead_[static_cast<unsigned char>(text_[next_])] &&
                next_ + 1 < text_.size())
                   ? 2
                   : 1;
    }
    return next_ == pos;
  }

 private:
  std::string_view text_;
  const common::LeadBytes& lead_;
  size_t next_ = 0;
};

// The neighbours are those in `text`; its ends count as dividers.
bool IsWholeWord(std::string_view text, size_t pos, size_t len,
                 const MatchRules& rules) {
  const auto is_divider = [&](size_t i) {
    return rules.divider[static_cast<unsigned char>(text[i])];
  };
  return (pos == 0 || is_divider(pos - 1)) &&
         (pos + len == text.size() || is_divider(pos + len));
}

// Copies up to 32 bytes without a call; the pieces between dense
// occurrences are a few bytes each.
inline void CopyBytes(char* to, const char* from, size_t n) {
  char a[16], b[16];
  if (n > 32) {
    std::memcpy(to, from, n);
  } else if (n >= 16) {
    std::memcpy(a, from, 16);
    std::memcpy(b, from + n - 16, 16);
    std::memcpy(to, a, 16);
    std::memcpy(to + n - 16, b, 16);
  } else if (n >= 8) {
    std::memcpy(a, from, 8);
    std::memcpy(b, from + n - 8, 8);
    std::memcpy(to, a, 8);
    std::memcpy(to + n - 8, b, 8);
  } else if (n >= 4) {
    std::memcpy(a, from, 4);
    std::memcpy(b, from + n - 4, 4);
    std::memcpy(to, a, 4);
    std::memcpy(to + n - 4, b, 4);
  } else if (n != 0) {
    const char first = from[0], middle = from[n / 2], end = from[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = end;
  }
}

// Appends to a string through a pointer, into room made ahead: two
// appends per occurrence cost more than their copies. The string holds
// the bytes written so far only after Settle().
class OutputCursor {
 public:
  explicit OutputCursor(std::string& out) : out_(out), end_(out.size()) {}
  void Append(const char* data, size_t n) {
    if (out_.size() - end_ < n) MakeRoom(n);
    CopyBytes(&out_[end_], data, n);
    end_ += n;
  }
  size_t size() const { return end_; }
  std::string& Settle() {
    out_.resize(end_);
    return out_;
  }

 private:
  void MakeRoom(size_t n) {
    // Grows the buffer as append() would.
    const size_t room = std::max(end_ + n, out_.capacity());
#if defined(__cpp_lib_string_resize_and_overwrite)
    // The room is written before it is read, and Settle() cuts off the
    // rest, so it need not be zero-filled: that took 4 % of a run.
    out_.resize_and_overwrite(room, [](char*, size_t size) { return size; });
#else
    out_.resize(room);
#endif
  }

  std::string& out_;
  size_t end_;
};

}  // namespace

std::array<bool, 256> MakeDividerSet(std::string_view dividers,
                                     const common::LeadBytes& lead_bytes) {
  std::array<bool, 256> set{};
  const size_t nul = dividers.find('\0');
  if (nul != std::string_view::npos) dividers = dividers.substr(0, nul);
  CharacterStarts starts(dividers, lead_bytes);
  for (size_t i = 0; i < dividers.size(); ++i) {
    if (starts.IsStart(i)) set[static_cast<unsigned char>(dividers[i])] = true;
  }
  return set;
}

namespace {

// The replacement loop of every entry point. `scan` runs over the probe,
// which has the text's length; candidates are looked for from `begin` on,
// and text[0, begin) serves only as their left neighbour. Unless `final`,
// the text goes on after its end: the loop stops before a candidate whose
// right neighbour lies beyond it. `starts_character` passes over
// candidates that begin inside a double-byte character. Writes the new
// text to `out` only once something is replaced, and returns once `out`
// reaches `limit` after a replacement.
template <typename StartsCharacter>
PieceProgress ReplaceCandidates(std::string_view text, Scan& scan, size_t len,
                                std::string_view replacement,
                                const MatchRules& rules,
                                StartsCharacter&& starts_character,
                                size_t limit, std::string& out, size_t begin,
                                bool final) {
  PieceProgress result;
  size_t copied = begin;  // text[begin, copied) is in `out` already
  size_t from = begin;
  OutputCursor cursor(out);
  result.decided = text.size();
  for (;;) {
    const size_t p = scan.Next(from);
    if (p == Scan::npos) break;
    if (!final && p + len >= text.size()) break;
    if (!starts_character(p) ||
        (rules.words_only && !IsWholeWord(text, p, len, rules))) {
      from = p + 1;
      continue;
    }
    cursor.Append(text.data() + copied, p - copied);
    cursor.Append(replacement.data(), replacement.size());
    copied = p + len;
    from = copied;
    ++result.count;
    if (cursor.size() >= limit) {
      result.decided = copied;
      result.full = true;
      cursor.Settle();
      return result;
    }
  }
  // Before the last `len` bytes every candidate was whole, and judged.
  if (!final)
    result.decided =
        std::max(from, text.size() > len ? text.size() - len : begin);
  if (result.count != 0)
    cursor.Append(text.data() + copied, result.decided - copied);
  cursor.Settle();
  return result;
}

}  // namespace

PieceProgress ReplaceInPiece(std::string_view text, size_t begin, bool final,
                             const Pattern& search,
                             std::string_view replacement,
                             const MatchRules& rules, size_t limit,
                             std::string& out) {
  Scan scan(search, text);
  return ReplaceCandidates(
      text, scan, search.size(), replacement, rules,
      [](size_t) { return true; }, limit, out, begin, final);
}

std::int64_t ReplaceInText(std::string_view text, const Pattern& search,
                           std::string_view replacement,
                           const MatchRules& rules, std::string& out) {
  return ReplaceInPiece(text, 0, true, search, replacement, rules,
                        std::string::npos, out)
      .count;
}

void MatchRules::UseUtf8(std::string_view dividers) {
  text = TextKind::kUtf8;
  double_byte = false;
  lead_bytes = nullptr;
  divider = {};
  wide_dividers.clear();
  dividers = dividers.substr(0, dividers.find('\0'));
  for (std::size_t pos = 0; pos < dividers.size();) {
    const Utf8Char c = DecodeAt(dividers, pos);
    pos += c.size;
    if (c.opaque) continue;
    if (c.code < 0x80) {
      divider[c.code] = true;
    } else {
      wide_dividers.push_back(c.code);
    }
  }
  std::sort(wide_dividers.begin(), wide_dividers.end());
  wide_dividers.erase(std::unique(wide_dividers.begin(), wide_dividers.end()),
                      wide_dividers.end());
}

void MatchRules::UseLeadBytes(const common::LeadBytes& lead) {
  double_byte = common::IsDoubleByte(lead);
  lead_bytes = double_byte ? &lead : nullptr;
}

Pattern LinePattern(std::string_view search, const MatchRules& rules,
                    const CaseMap& case_map) {
  // A double-byte code page upper-cases the line itself; UTF-8 text comes
  // here with case kept only.
  return Pattern(
      search,
      rules.ignore_case && !rules.double_byte && rules.text == TextKind::kAnsi
          ? case_map.Table()
          : nullptr,
      rules.text);
}

std::int64_t ReplaceInLine(std::string_view line, std::string_view search,
                           std::string_view replacement,
                           const MatchRules& rules, const CaseMap& case_map,
                           EngineScratch& scratch, std::string& out) {
  if (rules.text == TextKind::kUtf8 &&
      !BytesAgreeWithCharacters(search, rules)) {
    const std::int64_t count =
        ReplaceCharacters(line, CharacterPattern(search, rules), replacement,
                          rules, scratch.folded, out);
    if (count == 0) out.append(line);
    return count;
  }
  return ReplaceInLine(line, LinePattern(search, rules, case_map), replacement,
                       rules, case_map, scratch, out);
}

std::int64_t ReplaceInLine(std::string_view line, const Pattern& search,
                           std::string_view replacement,
                           const MatchRules& rules, const CaseMap& case_map,
                           EngineScratch& scratch, std::string& out) {
  std::int64_t count = 0;
  if (search.size() == 0 || line.size() < search.size()) {
    // nothing can occur
  } else if (!rules.double_byte) {
    count = ReplaceInText(line, search, replacement, rules, out);
  } else {
    // A double-byte code page: the upper-casing maps whole characters, so
    // the line goes through it whole, and occurrences must start characters.
    std::string_view probe = line;
    if (rules.ignore_case) {
      scratch.probe.assign(line);
      case_map.UpperInPlace(scratch.probe.data(), scratch.probe.size());
      probe = scratch.probe;
    }
    Scan scan(search, probe);
    CharacterStarts starts(probe, *rules.lead_bytes);
    count = ReplaceCandidates(
                line, scan, search.size(), replacement, rules,
                [&starts](size_t p) { return starts.IsStart(p); },
                std::string::npos, out, 0, true)
                .count;
  }
  if (count == 0) out.append(line);
  return count;
}

}  // namespace textswap
