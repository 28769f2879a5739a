/*
 * Upper-cases bytes through a table filled at construction or, in a double-byte code page, by
 * handing each whole text to the given function.
 */
#include "replace/engine/case_map.h"

namespace textswap {

CaseMap::CaseMap(UpperCaseFunction upper, const common::LeadBytes& lead_bytes)
    : upper_(upper), whole_text_(common::IsDoubleByte(lead_bytes)), table_{} {
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    // NUL is not passed to upper_ and maps to itself, as does every byte when whole texts are
    // mapped.
    if (!whole_text_ && b != 0) upper_(&c, 1);
    table_[b] = static_cast<unsigned char>(c);
  }
}

void CaseMap::UpperInPlace(char* data, std::size_t size) const {
  if (whole_text_) {
    upper_(data, size);
    return;
  }
  for (std::size_t i = 0; i < size; ++i)
    data[i] = static_cast<char>(table_[static_cast<unsigned char>(data[i])]);
}

std::string CaseMap::Upper(std::string_view text) const {
  std::string result(text);
  UpperInPlace(result.data(), result.size());
  return result;
}

}  // namespace textswap
