// Splits a fuzzer's input into a flags byte and NUL-separated fields, so
// that seed files can be written by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct FuzzInput {
  std::uint8_t flags = 0;
  std::vector<std::string> fields;

  // Field i, or "" when the input has fewer.
  const std::string& Field(size_t i) const {
    static const std::string kEmpty;
    return i < fields.size() ? fields[i] : kEmpty;
  }
};

inline FuzzInput SplitFuzzInput(const std::uint8_t* data, size_t size) {
  FuzzInput input;
  if (size == 0) return input;
  input.flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (;;) {
    const size_t nul = rest.find('\0');
    input.fields.emplace_back(rest.substr(0, nul));
    if (nul == std::string_view::npos) break;
    rest.remove_prefix(nul + 1);
  }
  return input;
}

}  // namespace fuzz
