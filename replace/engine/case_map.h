// The ANSI upper-casing as the engine uses it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/characters.h"

namespace textswap {

using UpperCaseFunction = void (*)(char* data, std::size_t size);

class CaseMap {
 public:
  // In a single-byte code page (no lead bytes) `upper` is asked once for
  // every byte and the result kept in a table; in a double-byte code page
  // it also maps double-byte characters, so every text goes through it
  // whole.
  CaseMap(UpperCaseFunction upper, const common::LeadBytes& lead_bytes);

  void UpperInPlace(char* data, std::size_t size) const;
  std::string Upper(std::string_view text) const;

  // The byte-for-byte table of a single-byte code page, or nullptr in a
  // double-byte one (there the mapping is not byte for byte).
  const std::array<unsigned char, 256>* Table() const {
    return whole_text_ ? nullptr : &table_;
  }

 private:
  UpperCaseFunction upper_;
  bool whole_text_;
  std::array<unsigned char, 256> table_;
};

}  // namespace textswap
