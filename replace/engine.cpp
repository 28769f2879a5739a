/*
 * Replaces a search string in one line of bytes, appending the new line to the caller's output and
 * returning the count. The search runs over a probe, either the line itself or an upper-cased copy
 * of the same length, while the output and the neighbour tests read the original line at the same
 * positions. The search string is not upper-cased here, so with case ignored it must come in
 * upper-cased. A separate function turns a list of dividers into a 256-entry table.
 */
#include "replace/engine.h"

#include <cstring>

namespace textswap {
namespace {

// Tells whether positions of a text are the first byte of a character.
// Positions must be asked in increasing order, which keeps a whole line's
// worth of questions linear.
class CharacterStarts {
 public:
  CharacterStarts(std::string_view text, const platform::LeadByteSet& lead)
      : text_(text), lead_(lead) {}
  bool IsStart(size_t pos) {
    // next_ moves only forward, by whole characters. For bytes 81 41 42 with 81 a lead byte,
    // asking for 1 takes it to 2, so the answer is no; a lead byte that ends the text counts as
    // one byte.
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
  const platform::LeadByteSet& lead_;
  size_t next_ = 0;
};

bool HasLeadBytes(const platform::LeadByteSet& lead) {
  for (bool b : lead)
    if (b) return true;
  return false;
}

size_t Find(std::string_view haystack, std::string_view needle, size_t from) {
  return haystack.find(needle, from);
}

}  // namespace

std::array<bool, 256> MakeDividerSet(std::string_view dividers,
                                     const platform::LeadByteSet& lead_bytes) {
  std::array<bool, 256> set{};
  const size_t nul = dividers.find('\0');
  if (nul != std::string_view::npos) dividers = dividers.substr(0, nul);
  CharacterStarts starts(dividers, lead_bytes);
  for (size_t i = 0; i < dividers.size(); ++i) {
    // A trail byte is skipped, so one with the value of an ASCII character does not make that
    // character a divider.
    if (starts.IsStart(i)) set[static_cast<unsigned char>(dividers[i])] = true;
  }
  return set;
}

std::int64_t ReplaceInLine(std::string_view line, std::string_view search,
                           std::string_view replacement,
                           const MatchRules& rules, const CaseMap& case_map,
                           EngineScratch& scratch, std::string& out) {
  if (search.empty() || line.size() < search.size()) {
    out.append(line);
    return 0;
  }
  std::string_view probe = line;
  if (rules.ignore_case) {
    scratch.probe.assign(line);
    case_map.UpperInPlace(scratch.probe.data(), scratch.probe.size());
    probe = scratch.probe;
  }
  const bool double_byte = HasLeadBytes(rules.lead_bytes);
  CharacterStarts starts(probe, rules.lead_bytes);
  const size_t n = line.size();
  const size_t len = search.size();

  std::int64_t count = 0;
  size_t copied = 0;  // line[0, copied) is in `out` already
  size_t from = 0;
  for (;;) {
    const size_t p = Find(probe, search, from);
    if (p == std::string_view::npos) break;
    from = p + 1;
    if (double_byte && !starts.IsStart(p)) continue;
    if (rules.words_only) {
      const auto is_divider = [&](size_t i) {
        return rules.divider[static_cast<unsigned char>(line[i])];
      };
      const bool left_ok = p == 0 || is_divider(p - 1);
      const bool right_ok = p + len == n || is_divider(p + len);
      if (!left_ok || !right_ok) continue;
    }
    out.append(line.substr(copied, p - copied));
    out.append(replacement);
    copied = p + len;
    // The search goes on after the occurrence, so replacing aa by b turns aaa into ba with a count
    // of 1.
    from = copied;
    ++count;
  }
  out.append(line.substr(copied));
  return count;
}

}  // namespace textswap
