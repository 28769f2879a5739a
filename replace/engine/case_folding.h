// Unicode simple case folding (CaseFolding.txt, status C and S): one code
// point to one, with no rule of a language or locale, so ß stays ß. The
// table is made by tools/make_case_folding.py from Debian's unicode-data
// and is the same on every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace textswap {

// The Unicode version the table was made from, such as "15.0.0".
extern const char kCaseFoldingVersion[];

// The table: the fold of c is c + kFoldDelta[kFoldBlockOf[c >> 7]][c & 127]
// below kFoldBlockCount << 7, and c itself from there on.
extern const std::size_t kFoldBlockCount;
extern const std::uint8_t kFoldBlockOf[];
extern const std::int32_t kFoldDelta[][128];

// The simple case folding of code point `c`; `c` itself where it has none.
inline char32_t SimpleFold(char32_t c) {
  const std::size_t block = c >> 7;
  if (block >= kFoldBlockCount) return c;
  return static_cast<char32_t>(static_cast<std::int32_t>(c) +
                               kFoldDelta[kFoldBlockOf[block]][c & 127]);
}

// The code points other than `folded` itself that fold to it, in order
// (none for most; 'k' has 'K' and the Kelvin sign).
std::span<const char32_t> FoldedFrom(char32_t folded);

}  // namespace textswap
