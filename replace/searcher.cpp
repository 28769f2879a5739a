#include "replace/searcher.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "replace/cpu_wide.h"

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

Pattern::Pattern(std::string_view needle, const FoldTable* fold)
    : needle_(needle), fold_(fold) {
  // Per needle byte: the haystack bytes that match it (up to kMaxAnchors),
  // how many there are, and how common they are together.
  struct Matches {
    std::array<unsigned char, kMaxAnchors> bytes{};
    std::size_t count = 0;
    long score = 0;
  };
  std::vector<Matches> matches(needle_.size());
  long best_score = -1;
  for (std::size_t i = 0; i < needle_.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(needle_[i]);
    Matches& m = matches[i];
    for (int b = fold_ ? 0 : c; b < (fold_ ? 256 : c + 1); ++b) {
      if (fold_ && (*fold_)[b] != c) continue;
      if (m.count < kMaxAnchors)
        m.bytes[m.count] = static_cast<unsigned char>(b);
      ++m.count;
      m.score += Commonness(static_cast<unsigned char>(b));
    }
    if (m.count > kMaxAnchors) continue;
    if (best_score < 0 || m.score < best_score) {
      best_score = m.score;
      anchor_ = i;
      anchor_count_ = m.count;
      anchors_ = m.bytes;
    }
  }
  // Every needle byte is matched by too many haystack bytes: a table that
  // folds wide ranges together. Correct, if slower.
  byte_loop_ = best_score < 0 && !needle_.empty();

  if (byte_loop_ || needle_.size() < 2 || best_score < kRareEnough) return;
  // The pair filter takes needle bytes whose matches are one byte, or a
  // byte and its other case in the ASCII sense (they differ in 0x20 only).
  const auto lane = [&](std::size_t i, unsigned char& mask,
                        unsigned char& value) {
    const Matches& m = matches[i];
    if (m.count == 1) {
      mask = 0;
      value = m.bytes[0];
      return true;
    }
    if (m.count == 2 && (m.bytes[0] ^ m.bytes[1]) == 0x20) {
      mask = 0x20;
      value = m.bytes[0] | 0x20;
      return true;
    }
    return false;
  };
  if (!lane(anchor_, first_mask_, first_value_)) return;
  // The rarest lane but `anchor_` and `taken`; false if there is none.
  const auto rarest_lane = [&](std::size_t taken, std::size_t& index,
                               unsigned char& mask, unsigned char& value) {
    long best = -1;
    for (std::size_t i = 0; i < needle_.size(); ++i) {
      unsigned char m, v;
      if (i == anchor_ || i == taken || !lane(i, m, v)) continue;
      if (best < 0 || matches[i].score < best) {
        best = matches[i].score;
        index = i;
        mask = m;
        value = v;
      }
    }
    return best >= 0;
  };
  pair_filter_ = rarest_lane(anchor_, second_, second_mask_, second_value_);
  if (!rarest_lane(second_, third_, third_mask_, third_value_)) {
    third_ = second_;
    third_mask_ = second_mask_;
    third_value_ = second_value_;
  }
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

#if defined(TEXTSWAP_WIDE)
namespace {
// The lanes of sixteen bytes from `at` that pass one byte of the filter.
TEXTSWAP_WIDE_TARGET inline __m128i Passes(const char* at, __m128i mask,
                                           __m128i value) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return _mm_cmpeq_epi8(_mm_or_si128(bytes, mask), value);
}
}  // namespace

// Sixteen candidates at a time, while sixteen more matches fit; leaves `p`
// where it stopped.
TEXTSWAP_WIDE_TARGET void Scan::FillByPairWide(std::size_t& p) {
  const Pattern& pat = pattern_;
  const std::size_t first = pat.anchor_;
  const std::size_t second = pat.second_;
  const std::size_t last = haystack_.size() - pat.size();
  const char* data = haystack_.data();
  const __m128i first_mask = _mm_set1_epi8(static_cast<char>(pat.first_mask_));
  const __m128i first_value =
      _mm_set1_epi8(static_cast<char>(pat.first_value_));
  const __m128i second_mask =
      _mm_set1_epi8(static_cast<char>(pat.second_mask_));
  const __m128i second_value =
      _mm_set1_epi8(static_cast<char>(pat.second_value_));
  const std::size_t third = pat.third_;
  const __m128i third_mask = _mm_set1_epi8(static_cast<char>(pat.third_mask_));
  const __m128i third_value =
      _mm_set1_epi8(static_cast<char>(pat.third_value_));
  // A local position, which the compiler keeps in a register.
  std::size_t q = p;
  for (; q + 15 <= last && found_count_ + 16 <= kFound; q += 16) {
    const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(
            _mm_and_si128(Passes(data + q + first, first_mask, first_value),
                          Passes(data + q + second, second_mask, second_value)),
            Passes(data + q + third, third_mask, third_value))));
    if (hits != 0) TakeMatches(q, hits);
  }
  p = q;
}
#endif

#if defined(TEXTSWAP_AVX2)
namespace {
TEXTSWAP_AVX2_TARGET inline __m256i Passes(const char* at, __m256i mask,
                                           __m256i value) {
  const __m256i bytes =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  return _mm256_cmpeq_epi8(_mm256_or_si256(bytes, mask), value);
}
}  // namespace

// Thirty-two candidates at a time, while thirty-two more matches fit;
// leaves `p` where it stopped.
TEXTSWAP_AVX2_TARGET void Scan::FillByPairAvx2(std::size_t& p) {
  const Pattern& pat = pattern_;
  const std::size_t first = pat.anchor_;
  const std::size_t second = pat.second_;
  const std::size_t last = haystack_.size() - pat.size();
  const char* data = haystack_.data();
  const __m256i first_mask =
      _mm256_set1_epi8(static_cast<char>(pat.first_mask_));
  const __m256i first_value =
      _mm256_set1_epi8(static_cast<char>(pat.first_value_));
  const __m256i second_mask =
      _mm256_set1_epi8(static_cast<char>(pat.second_mask_));
  const __m256i second_value =
      _mm256_set1_epi8(static_cast<char>(pat.second_value_));
  const std::size_t third = pat.third_;
  const __m256i third_mask =
      _mm256_set1_epi8(static_cast<char>(pat.third_mask_));
  const __m256i third_value =
      _mm256_set1_epi8(static_cast<char>(pat.third_value_));
  std::size_t q = p;
  for (; q + 31 <= last && found_count_ + 32 <= kFound; q += 32) {
    const unsigned hits = static_cast<unsigned>(_mm256_movemask_epi8(
        _mm256_and_si256(
            _mm256_and_si256(
                Passes(data + q + first, first_mask, first_value),
                Passes(data + q + second, second_mask, second_value)),
            Passes(data + q + third, third_mask, third_value))));
    if (hits != 0) TakeMatches(q, hits);
  }
  p = q;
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
  const std::size_t second = pat.second_;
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
  const std::uint64_t second_mask64 = kOnes * pat.second_mask_;
  const std::uint64_t second_value64 = kOnes * pat.second_value_;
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
        (b | pat.second_mask_) == pat.second_value_ && MatchesAt(p))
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
