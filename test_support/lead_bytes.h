// Lead-byte sets for tests of text that is walked by characters.
#pragma once

#include <initializer_list>

#include "common/characters.h"

namespace test_support {

// The set that holds exactly `lead`.
inline common::LeadBytes LeadBytesOf(
    std::initializer_list<unsigned char> lead) {
  common::LeadBytes set{};
  for (const unsigned char b : lead) set[b] = true;
  return set;
}

}  // namespace test_support
