// A plain reference model of the replacement rules, for the tests and the
// fuzzer to check the engine and the rewrite against: the steps taken
// literally, one candidate at a time, with the neighbours of a candidate
// taken from the whole line and the second bytes of double-byte
// characters judged by walking the line from its start; in UTF-8 text,
// the line and the search string decoded into characters first and
// compared character by character.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace test_support {

class EngineModel {
 public:
  using Upper = void (*)(char* data, std::size_t size);

  // `dividers` as the options give them; a byte of it is a divider unless
  // it is the second byte of a double-byte character there.
  EngineModel(bool ignore_case, bool words_only, std::string_view dividers,
              const common::LeadBytes& lead_bytes, Upper upper);

  // The model of UTF-8 text: `dividers` are characters, and case is
  // ignored by simple case folding. `search` strings are given as the
  // table has them.
  struct Utf8 {};
  EngineModel(bool ignore_case, bool words_only, std::string_view dividers,
              Utf8);

  // Appends `line` to `out` with the accepted occurrences of `search`
  // (upper-cased already when case is ignored) replaced, and adds their
  // number to `count`. False, with `out` cut short, once `out` would grow
  // past `max_out` bytes.
  bool ReplaceInLine(std::string_view line, std::string_view search,
                     std::string_view replacement, std::int64_t& count,
                     std::string& out, std::size_t max_out = kUnlimited) const;

  // Every line of `content` with every pair applied in order, each
  // followed by CR LF; nothing once the output, or a line on its way
  // through the pairs, would grow past `max_out` bytes.
  std::optional<std::string> RewriteText(
      std::string_view content, const std::vector<std::string>& search,
      const std::vector<std::string>& replacement, std::int64_t& count,
      std::size_t max_out = kUnlimited) const;

  static constexpr std::size_t kUnlimited =
      std::numeric_limits<std::size_t>::max();

 private:
  // Which positions of `text` hold the second byte of a double-byte
  // character.
  std::vector<bool> SecondBytes(std::string_view text) const;

  // A character of UTF-8 text: where it lies, and what it is compared by
  // (its code point, case-folded when case is ignored, or for an opaque
  // byte a value past every code point).
  struct Character {
    std::size_t begin, size;
    char32_t key;
    bool opaque;
  };
  std::vector<Character> Characters(std::string_view text, bool fold) const;
  bool ReplaceCharacters(std::string_view line, std::string_view search,
                         std::string_view replacement, std::int64_t& count,
                         std::string& out, std::size_t max_out) const;

  bool utf8_ = false;
  std::set<char32_t> wide_divider_;  // UTF-8: every divider character
  bool ignore_case_;
  bool words_only_;
  common::LeadBytes lead_;
  Upper upper_;
  std::array<bool, 256> divider_{};
};

// Lines at CR LF, LF or CR; a line end at the very end adds no line.
std::vector<std::string_view> ModelLines(std::string_view content);

}  // namespace test_support
