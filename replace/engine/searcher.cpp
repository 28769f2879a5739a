#include "replace/engine/searcher.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "replace/engine/cpu_wide.h"

#if defined(TEXTSWAP_WIDE)
#include <emmintrin.h>
#endif
#if defined(TEXTSWAP_AVX2)
#include <immintrin.h>
#endif

namespace textswap {
namespace {

// A rough guess at how often a byte occurs in text and source code; only
// the order matters. Candidates are looked up by the needle's rarest byte,
// so that memchr runs long and the compare is seldom reached.
int Commonness(unsigned char b) {
  static constexpr std::string_view kLowerByFrequency =
      "etaoinsrhldcumfpgwybvkxjqz";
  if (b == ' ') return 1000;
  if (b >= 'a' && b <= 'z')
    return 900 - 30 * static_cast<int>(kLowerByFrequency.find(b));
  if (b >= 'A' && b <= 'Z')
    return 90 - 3 * static_cast<int>(kLowerByFrequency.find(b - 'A' + 'a'));
  if (b >= '0' && b <= '9') return 100;
  if (b == '\t' || b == '\r' || b == '\n') return 150;
  if (std::string_view(",.;:()=-_\"'/*<>{}[]").find(static_cast<char>(b)) !=
      std::string_view::npos)
    return 80;
  if (b > ' ' && b < 0x7F) return 30;
  if (b >= 0x80) return 10;
  return 1;
}

// The same guess for UTF-8 text: a lead byte starts every letter of a
// script (every other byte of Russian text is D0 or D1), a continuation
// byte tells its letters apart as ASCII letters do.
int Utf8Commonness(unsigned char b) {
  if (b >= 0xC2 && b <= 0xF4) return 950;
  if (b >= 0x80 && b <= 0xBF) return 300;
  return Commonness(b);
}

// Below this a byte is rare enough for memchr to run long between stops.
constexpr long kRareEnough = 200;

// Every byte of `word` that is 0 gets its top bit set, every other byte 0.
std::uint64_t ZeroBytes(std::uint64_t word) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}

std::uint64_t Load64(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

}  // namespace

namespace {

// The haystack bytes that match one needle byte (up to kMaxAnchors of
// them), how many there are, and how common they are together.
struct ByteMatches {
  std::array<unsigned char, Pattern::kMaxAnchors> bytes{};
  std::size_t count = 0;
  long score = 0;
};

std::vector<ByteMatches> MatchesOfEachByte(std::string_view needle,
                                           const FoldTable* fold,
                                           TextKind text) {
  const auto commonness = text == TextKind::kUtf8 ? Utf8Commonness : Commonness;
  std::vector<ByteMatches> matches(needle.size());
  for (std::size_t i = 0; i < needle.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(needle[i]);
    ByteMatches& m = matches[i];
    for (int b = fold ? 0 : c; b < (fold ? 256 : c + 1); ++b) {
      if (fold && (*fold)[b] != c) continue;
      if (m.count < Pattern::kMaxAnchors)
        m.bytes[m.count] = static_cast<unsigned char>(b);
      ++m.count;
      m.score += commonness(static_cast<unsigned char>(b));
    }
  }
  return matches;
}

// The rarest needle byte that few enough haystack bytes match for a
// memchr cursor each, or npos when there is none.
std::size_t RarestAnchor(const std::vector<ByteMatches>& matches) {
  std::size_t anchor = std::string_view::npos;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (matches[i].count > Pattern::kMaxAnchors) continue;
    if (anchor == std::string_view::npos ||
        matches[i].score < matches[anchor].score)
      anchor = i;
  }
  return anchor;
}

// A filter lane takes a needle byte whose matches are one byte, or a byte
// and its other case in the ASCII sense (they differ in 0x20 only).
bool AsLane(const std::vector<ByteMatches>& matches, std::size_t i,
            FilterLane& lane) {
  const ByteMatches& m = matches[i];
  lane.index = i;
  if (m.count == 1) {
    lane.mask = 0;
    lane.value = m.bytes[0];
    return true;
  }
  if (m.count == 2 && (m.bytes[0] ^ m.bytes[1]) == 0x20) {
    lane.mask = 0x20;
    lane.value = m.bytes[0] | 0x20;
    return true;
  }
  return false;
}

// The rarest lane but those at `taken_a` and `taken_b`; false if there is
// none.
bool RarestLane(const std::vector<ByteMatches>& matches, std::size_t taken_a,
                std::size_t taken_b, FilterLane& lane) {
  bool found = false;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    FilterLane candidate;
    if (i == taken_a || i == taken_b || !AsLane(matches, i, candidate))
      continue;
    if (!found || matches[i].score < matches[lane.index].score) {
      lane = candidate;
      found = true;
    }
  }
  return found;
}

// Even the rarest byte is common: the anchor and the rarest other lane
// make the pair filter, and the next rarest (the second again, when there
// is none) the third byte of the wide filters. False when the needle has
// no two lanes.
bool ChooseFilter(const std::vector<ByteMatches>& matches, std::size_t anchor,
                  FilterLane& first, FilterLane& second, FilterLane& third) {
  if (!AsLane(matches, anchor, first) ||
      !RarestLane(matches, anchor, anchor, second))
    return false;
  if (!RarestLane(matches, anchor, second.index, third)) third = second;
  return true;
}

}  // namespace

Pattern::Pattern(std::string_view needle, const FoldTable* fold, TextKind text)
    : needle_(needle), fold_(fold) {
  const std::vector<ByteMatches> matches =
      MatchesOfEachByte(needle_, fold_, text);
  const std::size_t anchor = RarestAnchor(matches);
  // Every needle byte is matched by too many haystack bytes: a table that
  // folds wide ranges together. Correct, if slower.
  byte_loop_ = anchor == std::string_view::npos && !needle_.empty();
  if (anchor == std::string_view::npos) return;
  anchor_ = anchor;
  anchor_count_ = matches[anchor].count;
  anchors_ = matches[anchor].bytes;
  FilterLane first;
  pair_filter_ = needle_.size() >= 2 && matches[anchor].score >= kRareEnough &&
                 ChooseFilter(matches, anchor, first, second_, third_);
  if (!pair_filter_) return;
  first_mask_ = first.mask;
  first_value_ = first.value;
  wide_ = CpuHasSse2();
  avx2_ = CpuHasAvx2();
}

Scan::Scan(const Pattern& pattern, std::string_view haystack)
    : pattern_(pattern), haystack_(haystack) {}

bool Scan::MatchesAt(std::size_t pos) const {
  const std::string& needle = pattern_.needle_;
  const char* at = haystack_.data() + pos;
  // One more byte first, inline: most candidates fail on it, and a call to
  // memcmp costs more than the test.
  const std::size_t check = pattern_.anchor_ == 0 ? needle.size() - 1 : 0;
  if (!pattern_.fold_) {
    if (at[check] != needle[check]) return false;
    if (needle.size() > 16)
      return std::memcmp(at, needle.data(), needle.size()) == 0;
    for (std::size_t i = 0; i < needle.size(); ++i)
      if (at[i] != needle[i]) return false;
    return true;
  }
  const FoldTable& fold = *pattern_.fold_;
  if (fold[static_cast<unsigned char>(at[check])] !=
      static_cast<unsigned char>(needle[check]))
    return false;
  for (std::size_t i = 0; i < needle.size(); ++i) {
    if (fold[static_cast<unsigned char>(at[i])] !=
        static_cast<unsigned char>(needle[i]))
      return false;
  }
  return true;
}

// Keeps the candidates among the set bits of `hits` that match, bit i
// standing for position p + i.
inline void Scan::TakeMatches(std::size_t p, unsigned hits) {
  for (; hits != 0; hits &= hits - 1) {
    const std::size_t at = p + static_cast<std::size_t>(__builtin_ctz(hits));
    if (MatchesAt(at)) found_[found_count_++] = at;
  }
}

namespace {

// What each width supplies to Lanes, compiled for its own target. Vectors
// go by reference: by value they would cross Lanes' members, which have no
// target of their own (all of it is inlined into the target's wrapper).
#if defined(TEXTSWAP_WIDE)
struct WideOps {  // sixteen candidates at a time
  using Vec = __m128i;
  static constexpr std::size_t kWidth = 16;
  TEXTSWAP_WIDE_TARGET static void Splat(Vec& out, unsigned char byte) {
    out = _mm_set1_epi8(static_cast<char>(byte));
  }
  TEXTSWAP_WIDE_TARGET static void Passes(Vec& out, const char* at,
                                          const Vec& mask, const Vec& value) {
    const Vec bytes = _mm_loadu_si128(reinterpret_cast<const Vec*>(at));
    out = _mm_cmpeq_epi8(_mm_or_si128(bytes, mask), value);
  }
  TEXTSWAP_WIDE_TARGET static unsigned AllThree(const Vec& a, const Vec& b,
                                                const Vec& c) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(a, b), c)));
  }
};
#endif

#if defined(TEXTSWAP_AVX2)
struct Avx2Ops {  // thirty-two candidates at a time
  using Vec = __m256i;
  static constexpr std::size_t kWidth = 32;
  TEXTSWAP_AVX2_TARGET static void Splat(Vec& out, unsigned char byte) {
    out = _mm256_set1_epi8(static_cast<char>(byte));
  }
  TEXTSWAP_AVX2_TARGET static void Passes(Vec& out, const char* at,
                                          const Vec& mask, const Vec& value) {
    const Vec bytes = _mm256_loadu_si256(reinterpret_cast<const Vec*>(at));
    out = _mm256_cmpeq_epi8(_mm256_or_si256(bytes, mask), value);
  }
  TEXTSWAP_AVX2_TARGET static unsigned AllThree(const Vec& a, const Vec& b,
                                                const Vec& c) {
    return static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_and_si256(a, b), c)));
  }
};
#endif

// kWidth candidates at a time, each tested on the filter's three bytes.
template <typename Ops>
class Lanes {
 public:
  static constexpr std::size_t kWidth = Ops::kWidth;
  __attribute__((always_inline))
  Lanes(FilterLane first, FilterLane second, FilterLane third)
      : first_(first.index), second_(second.index), third_(third.index) {
    Ops::Splat(first_mask_, first.mask);
    Ops::Splat(first_value_, first.value);
    Ops::Splat(second_mask_, second.mask);
    Ops::Splat(second_value_, second.value);
    Ops::Splat(third_mask_, third.mask);
    Ops::Splat(third_value_, third.value);
  }
  // Bit i: the candidate at + i passes.
  __attribute__((always_inline)) unsigned Passing(const char* at) const {
    typename Ops::Vec a, b, c;
    Ops::Passes(a, at + first_, first_mask_, first_value_);
    Ops::Passes(b, at + second_, second_mask_, second_value_);
    Ops::Passes(c, at + third_, third_mask_, third_value_);
    return Ops::AllThree(a, b, c);
  }

 private:
  // Kept apart, not in arrays, so that they stay in registers.
  std::size_t first_, second_, third_;
  typename Ops::Vec first_mask_, first_value_, second_mask_, second_value_,
      third_mask_, third_value_;
};

}  // namespace

// The wide loop of both widths, inlined into each target's wrapper (where
// the lanes' own target code is inlined in turn): kWidth candidates at a
// time, while kWidth more matches fit; leaves `p` where it stopped.
template <typename Lanes>
__attribute__((always_inline)) inline void Scan::FillByLanes(std::size_t& p) {
  const Pattern& pat = pattern_;
  const Lanes lanes({pat.anchor_, pat.first_mask_, pat.first_value_},
                    pat.second_, pat.third_);
  const std::size_t last = haystack_.size() - pattern_.size();
  const char* data = haystack_.data();
  // A local position, which the compiler keeps in a register.
  std::size_t q = p;
  for (;
       q + Lanes::kWidth - 1 <= last && found_count_ + Lanes::kWidth <= kFound;
       q += Lanes::kWidth) {
    const unsigned hits = lanes.Passing(data + q);
    if (hits != 0) TakeMatches(q, hits);
  }
  p = q;
}

#if defined(TEXTSWAP_WIDE)
TEXTSWAP_WIDE_TARGET void Scan::FillByPairWide(std::size_t& p) {
  FillByLanes<Lanes<WideOps>>(p);
}
#endif

#if defined(TEXTSWAP_AVX2)
TEXTSWAP_AVX2_TARGET void Scan::FillByPairAvx2(std::size_t& p) {
  FillByLanes<Lanes<Avx2Ops>>(p);
}
#endif

// Finds the matches from `from` on, until found_ is full or the haystack
// ends; each loop goes on where the wider one stopped, so the matches
// stay in order.
void Scan::FillByPair(std::size_t from) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
                "lanes are counted from the low byte");
  const Pattern& pat = pattern_;
  const std::size_t first = pat.anchor_;
  const std::size_t second = pat.second_.index;
  const std::size_t last = haystack_.size() - pat.size();
  const char* data = haystack_.data();
  found_count_ = 0;
  found_next_ = 0;
  std::size_t p = from;
  // A wide loop that stopped before the end stopped for want of room.
#if defined(TEXTSWAP_AVX2)
  if (pat.avx2_) {
    FillByPairAvx2(p);
    if (p + 31 <= last) {
      filtered_to_ = p;
      return;
    }
  }
#endif
#if defined(TEXTSWAP_WIDE)
  if (pat.wide_) {
    FillByPairWide(p);
    if (p + 15 <= last) {
      filtered_to_ = p;
      return;
    }
  }
#endif
  // Eight candidates at once; every load stays inside the haystack, since
  // the candidate p + 7 still has the whole needle's length before the end.
  const std::uint64_t kOnes = 0x0101010101010101ULL;
  const std::uint64_t first_mask64 = kOnes * pat.first_mask_;
  const std::uint64_t first_value64 = kOnes * pat.first_value_;
  const std::uint64_t second_mask64 = kOnes * pat.second_.mask;
  const std::uint64_t second_value64 = kOnes * pat.second_.value;
  for (; p + 7 <= last && found_count_ + 8 <= kFound; p += 8) {
    std::uint64_t hits =
        ZeroBytes((Load64(data + p + first) | first_mask64) ^ first_value64) &
        ZeroBytes((Load64(data + p + second) | second_mask64) ^ second_value64);
    for (; hits != 0; hits &= hits - 1) {
      const std::size_t at = p + (__builtin_ctzll(hits) >> 3);
      if (MatchesAt(at)) found_[found_count_++] = at;
    }
  }
  for (; p <= last && found_count_ < kFound; ++p) {
    const unsigned char a = static_cast<unsigned char>(data[p + first]);
    const unsigned char b = static_cast<unsigned char>(data[p + second]);
    if ((a | pat.first_mask_) == pat.first_value_ &&
        (b | pat.second_.mask) == pat.second_.value && MatchesAt(p))
      found_[found_count_++] = p;
  }
  filtered_to_ = p;
}

std::size_t Scan::NextByPair(std::size_t from) {
  for (;;) {
    for (; found_next_ < found_count_; ++found_next_)
      if (found_[found_next_] >= from) return found_[found_next_++];
    const std::size_t start = from > filtered_to_ ? from : filtered_to_;
    if (start > haystack_.size() - pattern_.size()) return npos;
    FillByPair(start);
  }
}

std::size_t Scan::NextFound(std::size_t from) {
  const std::size_t size = pattern_.size();
  const std::size_t n = haystack_.size();
  if (size == 0 || size > n || from > n - size) return npos;
  if (pattern_.pair_filter_) return NextByPair(from);
  const std::size_t anchor = pattern_.anchor_;
  const std::size_t last = n - size + anchor;  // last place for the anchor
  const char* data = haystack_.data();
  std::size_t low = from + anchor;
  while (low <= last) {
    std::size_t q = npos;
    if (pattern_.byte_loop_) {
      const FoldTable& fold = *pattern_.fold_;
      const unsigned char c =
          static_cast<unsigned char>(pattern_.needle_[anchor]);
      for (q = low; q <= last; ++q)
        if (fold[static_cast<unsigned char>(data[q])] == c) break;
      if (q > last) return npos;
    } else {
      for (std::size_t a = 0; a < pattern_.anchor_count_; ++a) {
        std::size_t& cursor = cursor_[a];
        if (!started_ || (cursor != npos && cursor < low)) {
          const void* hit =
              std::memchr(data + low, pattern_.anchors_[a], last + 1 - low);
          cursor = hit ? static_cast<const char*>(hit) - data : npos;
        }
        if (cursor < q) q = cursor;
      }
      started_ = true;
      if (q == npos) return npos;
    }
    if (MatchesAt(q - anchor)) return q - anchor;
    low = q + 1;
  }
  return npos;
}

}  // namespace textswap
