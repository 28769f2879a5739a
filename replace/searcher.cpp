#include "replace/searcher.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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
  long best_score = -1;
  for (std::size_t i = 0; i < needle_.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(needle_[i]);
    std::array<unsigned char, kMaxAnchors> bytes{};
    std::size_t count = 0;
    long score = 0;
    for (int b = fold_ ? 0 : c; b < (fold_ ? 256 : c + 1); ++b) {
      if (fold_ && (*fold_)[b] != c) continue;
      if (count < kMaxAnchors) bytes[count] = static_cast<unsigned char>(b);
      ++count;
      score += Commonness(static_cast<unsigned char>(b));
    }
    if (count > kMaxAnchors) continue;
    if (best_score < 0 || score < best_score) {
      best_score = score;
      anchor_ = i;
      anchor_count_ = count;
      anchors_ = bytes;
    }
  }
  // Every needle byte is matched by too many haystack bytes: a table that
  // folds wide ranges together. Correct, if slower.
  byte_loop_ = best_score < 0 && !needle_.empty();

  if (fold_ || needle_.size() < 2 || best_score < kRareEnough) return;
  pair_filter_ = true;
  int second_score = -1;
  for (std::size_t i = 0; i < needle_.size(); ++i) {
    if (i == anchor_) continue;
    const int score = Commonness(static_cast<unsigned char>(needle_[i]));
    if (second_score < 0 || score < second_score) {
      second_score = score;
      second_ = i;
    }
  }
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

std::size_t Scan::NextByPair(std::size_t from) const {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
                "lanes are counted from the low byte");
  const std::string& needle = pattern_.needle_;
  const std::size_t first = pattern_.anchor_;
  const std::size_t second = pattern_.second_;
  const std::uint64_t kOnes = 0x0101010101010101ULL;
  const std::uint64_t want_first =
      kOnes * static_cast<unsigned char>(needle[first]);
  const std::uint64_t want_second =
      kOnes * static_cast<unsigned char>(needle[second]);
  const std::size_t last = haystack_.size() - needle.size();
  const char* data = haystack_.data();
  std::size_t p = from;
#if defined(__SSE2__)
  const __m128i first_bytes = _mm_set1_epi8(needle[first]);
  const __m128i second_bytes = _mm_set1_epi8(needle[second]);
  for (; p + 15 <= last; p += 16) {
    const __m128i at_first =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p + first));
    const __m128i at_second =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p + second));
    unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(at_first, first_bytes),
                      _mm_cmpeq_epi8(at_second, second_bytes))));
    for (; hits != 0; hits &= hits - 1) {
      const std::size_t at = p + static_cast<std::size_t>(__builtin_ctz(hits));
      if (MatchesAt(at)) return at;
    }
  }
#endif
  // Eight candidates at once; every load stays inside the haystack, since
  // the candidate p + 7 still has the whole needle's length before the end.
  for (; p + 7 <= last; p += 8) {
    std::uint64_t hits = ZeroBytes(Load64(data + p + first) ^ want_first) &
                         ZeroBytes(Load64(data + p + second) ^ want_second);
    for (; hits != 0; hits &= hits - 1) {
      const std::size_t at = p + (__builtin_ctzll(hits) >> 3);
      if (MatchesAt(at)) return at;
    }
  }
  for (; p <= last; ++p) {
    if (data[p + first] == needle[first] &&
        data[p + second] == needle[second] && MatchesAt(p))
      return p;
  }
  return npos;
}

std::size_t Scan::Next(std::size_t from) {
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
