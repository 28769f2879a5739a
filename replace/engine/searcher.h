// Substring search for the engine. Candidates are found by the needle's
// rarest byte, with memchr where that byte is rare in text, else by a
// filter on two or three needle bytes that tests 8, 16 or 32 positions at
// once (the widest the processor takes, chosen at run time); then a
// compare. No libc extension is needed.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "replace/engine/text_encoding.h"

namespace textswap {

// Maps every haystack byte before it is compared (the upper-casing table).
using FoldTable = std::array<unsigned char, 256>;

// One byte of the pair filter: the needle byte's index, and the haystack
// bytes b that pass for it: (b | mask) == value.
struct FilterLane {
  std::size_t index = 0;
  unsigned char mask = 0, value = 0;
};

// A needle prepared once for many searches.
class Pattern {
 public:
  // More haystack bytes than this match the needle byte: it is no anchor.
  static constexpr std::size_t kMaxAnchors = 4;

  // With `fold` a haystack byte b matches needle byte c when fold[b] == c;
  // without it, when b == c. `fold` must outlive the pattern. `text`: what
  // the haystacks are, which tells how common each byte is in them.
  explicit Pattern(std::string_view needle, const FoldTable* fold = nullptr,
                   TextKind text = TextKind::kAnsi);

  std::string_view needle() const { return needle_; }
  std::size_t size() const { return needle_.size(); }

 private:
  friend class Scan;

  std::string needle_;
  const FoldTable* fold_;
  // The needle byte that candidates are looked up by, and the haystack
  // bytes that match it.
  std::size_t anchor_ = 0;
  std::size_t anchor_count_ = 0;
  std::array<unsigned char, kMaxAnchors> anchors_{};
  // More haystack bytes match the anchor than memchr cursors are kept for:
  // candidates are found by a byte loop instead.
  bool byte_loop_ = false;
  // Even the rarest byte is common: memchr would stop every few bytes, so
  // candidates are filtered many at a time by two of their bytes. A
  // haystack byte b passes for needle byte i when (b | mask) == value; with
  // case folded, the mask 0x20 lets both cases of a letter pass.
  // The first byte of the pair is the anchor.
  bool pair_filter_ = false;
  unsigned char first_mask_ = 0, first_value_ = 0;
  FilterLane second_;
  // The wide filters test a third byte too (the second again in a needle
  // of two): in common words a pair of common letters passes often, and
  // every group of lanes that passes costs a mispredicted branch.
  FilterLane third_;
  // The processor takes the sixteen- and thirty-two-at-a-time filters.
  bool wide_ = false;
  bool avx2_ = false;
};

// One left-to-right search of a pattern through one haystack. Each anchor
// byte keeps its own memchr cursor, so that a byte which is absent or
// rare is not looked for again on every call: the whole scan is linear.
class Scan {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  // `pattern` and `haystack` must outlive the scan.
  Scan(const Pattern& pattern, std::string_view haystack);

  // The leftmost occurrence at or after `from`, or npos. An empty needle
  // never occurs. `from` must grow from call to call, past the occurrence
  // the call before returned.
  std::size_t Next(std::size_t from) {
    // Dense occurrences come from those found ahead, without a call.
    if (found_next_ < found_count_ && found_[found_next_] >= from)
      return found_[found_next_++];
    return NextFound(from);
  }

 private:
  std::size_t NextFound(std::size_t from);
  bool MatchesAt(std::size_t pos) const;
  std::size_t NextByPair(std::size_t from);
  void FillByPair(std::size_t from);
  void TakeMatches(std::size_t p, unsigned hits);
  template <typename Lanes>
  void FillByLanes(std::size_t& p);
  void FillByPairWide(std::size_t& p);
  void FillByPairAvx2(std::size_t& p);

  const Pattern& pattern_;
  std::string_view haystack_;
  std::array<std::size_t, Pattern::kMaxAnchors> cursor_{};
  bool started_ = false;
  // The pair filter finds the matches of many haystack positions at once,
  // so that dense occurrences do not cost a call each: found_ holds them in
  // order, every match in [start, filtered_to_) of the positions filtered.
  static constexpr std::size_t kFound = 64;
  std::array<std::size_t, kFound> found_;  // [0, found_count_) is set
  std::size_t found_count_ = 0;
  std::size_t found_next_ = 0;
  std::size_t filtered_to_ = 0;
};

}  // namespace textswap
