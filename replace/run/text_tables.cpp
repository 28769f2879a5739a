#include "replace/run/text_tables.h"

namespace textswap {
namespace {

void AsciiUpper(char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    if (data[i] >= 'a' && data[i] <= 'z') data[i] -= 'a' - 'A';
}

}  // namespace

const CaseMap& CaseMapFor(Encoding encoding, const CaseMap& ansi) {
  // The code page's upper-casing would map the bytes of UTF-8 sequences.
  static const CaseMap utf8(AsciiUpper, {});
  return KindOf(encoding) == TextKind::kAnsi ? ansi : utf8;
}

}  // namespace textswap
