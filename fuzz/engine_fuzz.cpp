// The engine and the whole-file rewrite against the plain reference model
// of the replacement rules.
//
// Input: a flags byte (1 ignore_case, 2 words_only, 4 double-byte, 8 whole
// file, 16 UTF-8 text: the code page's lead bytes ignored, case folded per
// character; 32 a UTF-16 file: the whole file read, rewritten and written
// back as UTF-16, big-endian with 64), then NUL-separated fields: text,
// dividers, lead bytes (each taken with its high bit set), then up to three
// search/replacement pairs. A UTF-16 file's units come from the text field
// (see Utf16Units).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/unicode_text.h"
#include "fuzz/fuzz_input.h"
#include "replace/engine/case_map.h"
#include "replace/engine/engine.h"
#include "replace/engine/replace_table.h"
#include "replace/engine/rewrite.h"
#include "replace/run/text_input.h"
#include "replace/run/text_output.h"
#include "test_support/ascii_upper.h"
#include "test_support/engine_model.h"

namespace {

// Inputs whose output would grow past this are passed over: the model
// finds out cheaply, stopping as soon as it gets there, and all that such
// an input adds beyond a smaller one is time spent copying (a bound of
// 1 MB makes four times fewer runs a second). The output in pieces of up
// to 64 bytes crosses many piece ends all the same.
constexpr std::size_t kMaxOutput = std::size_t{64} << 10;

std::string Upper(std::string s) {
  test_support::AsciiUpper(s.data(), s.size());
  return s;
}

[[noreturn]] void Mismatch(const char* what, const std::string& got,
                           const std::string& want) {
  std::fprintf(stderr,
               "%s differs from the model:\n got  %zu bytes [%s]\n"
               " want %zu bytes [%s]\n",
               what, got.size(), got.c_str(), want.size(), want.c_str());
  std::abort();
}

// The UTF-16 units of a text field, which holds no NUL: a byte below 0x80
// is that unit; a byte from 0x80 on takes the next byte with it, as a
// unit of up to 0x3FFF, or a surrogate (D800-DFFF, paired or not) where
// its bit 0x40 is set. A last byte from 0x80 on without a next one leaves
// the file an odd byte (`odd`).
std::vector<std::uint16_t> Utf16Units(std::string_view field, bool& odd) {
  std::vector<std::uint16_t> units;
  odd = false;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto b = static_cast<unsigned char>(field[i]);
    if (b < 0x80) {
      units.push_back(b);
    } else if (i + 1 == field.size()) {
      odd = true;
    } else {
      const auto next = static_cast<unsigned char>(field[++i]);
      units.push_back(b & 0x40 ? std::uint16_t(0xD800 | (b & 0x07) << 8 | next)
                               : std::uint16_t((b & 0x3F) << 8 | next));
    }
  }
  return units;
}

void PutUnit(std::uint16_t unit, bool big_endian, std::string& out) {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  out += big_endian ? std::string{high, low} : std::string{low, high};
}

// The model's reading of UTF-16: a pair of surrogates is its character,
// any other unit its own code point, written as UTF-8 (a lone surrogate
// in its three-byte form).
std::string ModelDecode(const std::vector<std::uint16_t>& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() &&
        units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    common::AppendUtf8(c, out);
  }
  return out;
}

// The model's writing of that UTF-8 (valid, or lone surrogates in their
// three-byte form) back as UTF-16.
std::string ModelEncode(std::string_view text, bool big_endian) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k)
      c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (c >= 0x10000) {
      PutUnit(std::uint16_t(0xD800 + ((c - 0x10000) >> 10)), big_endian, out);
      PutUnit(std::uint16_t(0xDC00 + ((c - 0x10000) & 0x3FF)), big_endian,
              out);
    } else {
      PutUnit(std::uint16_t(c), big_endian, out);
    }
    i += n;
  }
  return out;
}

// A UTF-16 file through what reads, rewrites and writes it back, against
// the model: its units decoded, the UTF-8 rules applied, encoded again.
int CheckUtf16File(const fuzz::FuzzInput& in,
                   const test_support::EngineModel& model,
                   const textswap::ReplaceTable& table,
                   const textswap::CaseMap& case_map) {
  // The table of a UTF-8 or UTF-16 file holds UTF-8 only.
  for (std::size_t j = 0; j < table.SearchList.size(); ++j)
    if (!common::IsValidUtf8(table.SearchList[j]) ||
        !common::IsValidUtf8(table.ReplaceList[j]))
      return -1;
  const bool big_endian = (in.flags & 64) != 0;
  bool odd = false;
  const std::vector<std::uint16_t> units = Utf16Units(in.Field(0), odd);
  std::string file = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const std::uint16_t unit : units) PutUnit(unit, big_endian, file);
  if (odd) file.push_back('\x80');

  std::int64_t want_count = 0;
  const std::optional<std::string> text = model.RewriteText(
      ModelDecode(units), table.SearchList, table.ReplaceList, want_count,
      kMaxOutput);
  if (!text) return -1;
  const std::string want =
      std::string(big_endian ? "\xFE\xFF" : "\xFF\xFE") +
      ModelEncode(*text, big_endian);

  // Read in chunks as small as a few bytes, the output in small pieces.
  textswap::ContentInput input(file);
  std::string buffer;
  textswap::TextChunks chunks(
      input, textswap::EncodingChoice::kAnsi, buffer, 4 + file.size() % 16,
      [&](textswap::Encoding) {
        return textswap::TakesWholeLines(table, case_map);
      });
  std::string got;
  const textswap::OutputSink sink = [&got](std::string_view piece) {
    got.append(piece);
    return true;
  };
  std::string_view chunk;
  bool more = chunks.Next(chunk);
  textswap::TextOutput output(chunks.encoding(), chunks.mark(), sink);
  std::int64_t count = 0;
  textswap::TextRewriter rewriter(table, case_map, count, output.Sink(),
                                  file.size(), 1 + file.size() % 64);
  bool written = true;
  while (written && more) {
    written = rewriter.Add(chunk);
    more = chunks.Next(chunk);
  }
  if (odd) {
    if (!chunks.Failed() ||
        chunks.error().kind != platform::Error::kOddUtf16)
      Mismatch("odd length", "read", "refused");
    return 0;
  }
  if (chunks.Failed()) Mismatch("UTF-16 read", "failed", "read");
  if (!written || !rewriter.Finish() || !output.Finish())
    Mismatch("UTF-16 write", "refused", "written");
  if (got != want) Mismatch("UTF-16 file", got, want);
  if (count != want_count)
    Mismatch("count", std::to_string(count), std::to_string(want_count));
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const fuzz::FuzzInput in = fuzz::SplitFuzzInput(data, size);
  const bool ignore_case = (in.flags & 1) != 0;
  const bool words_only = (in.flags & 2) != 0;
  const std::string& dividers = in.Field(1);
  common::LeadBytes lead{};
  if (in.flags & 4) {
    for (unsigned char b : in.Field(2)) lead[b | 0x80] = true;
  }
  const bool utf16 = (in.flags & 32) != 0;
  const bool utf8 = utf16 || (in.flags & 16) != 0;
  const test_support::EngineModel model =
      utf8 ? test_support::EngineModel(ignore_case, words_only, dividers,
                                       test_support::EngineModel::Utf8{})
           : test_support::EngineModel(ignore_case, words_only, dividers, lead,
                                       test_support::AsciiUpper);
  const textswap::CaseMap case_map(test_support::AsciiUpper, lead);
  textswap::ReplaceTable table;
  table.Rules.ignore_case = ignore_case;
  table.Rules.words_only = words_only;
  table.Rules.UseLeadBytes(lead);
  table.Rules.divider = textswap::MakeDividerSet(dividers, lead);
  if (utf8) table.Rules.UseUtf8(dividers);
  for (size_t f = 3; f + 1 < in.fields.size() && f < 9; f += 2) {
    std::string search = in.Field(f);
    if (ignore_case && !utf8) search = Upper(search);
    table.SearchList.push_back(search);
    table.ReplaceList.push_back(in.Field(f + 1));
  }
  const std::string& text = in.Field(0);
  if (utf16) return CheckUtf16File(in, model, table, case_map);

  if ((in.flags & 8) == 0) {
    // One line, one pair, appended to what `out` holds; twice, so that
    // the scratch buffer is reused.
    const std::string search =
        table.SearchList.empty() ? "" : table.SearchList[0];
    const std::string replacement =
        table.ReplaceList.empty() ? "" : table.ReplaceList[0];
    std::int64_t want_count = 0;
    std::string want = "x";
    if (!model.ReplaceInLine(text, search, replacement, want_count, want,
                             kMaxOutput))
      return -1;
    textswap::EngineScratch scratch;
    for (int round = 0; round < 2; ++round) {
      std::string out = "x";
      const std::int64_t count = textswap::ReplaceInLine(
          text, search, replacement, table.Rules, case_map, scratch, out);
      if (out != want) Mismatch("ReplaceInLine", out, want);
      if (count != want_count)
        Mismatch("count", std::to_string(count), std::to_string(want_count));
    }
    return 0;
  }

  // The whole file: every pair in table order on every line, CR LF after
  // each.
  std::int64_t want_count = 0;
  const std::optional<std::string> want = model.RewriteText(
      text, table.SearchList, table.ReplaceList, want_count, kMaxOutput);
  if (!want) return -1;
  std::int64_t count = 0;
  const std::string got = textswap::RewriteText(text, table, case_map, count);
  if (got != *want) Mismatch("RewriteText", got, *want);
  if (count != want_count)
    Mismatch("count", std::to_string(count), std::to_string(want_count));

  // Handed on in pieces as small as a byte, the same text arrives.
  std::string pieced;
  count = 0;
  textswap::RewriteText(
      text, table, case_map, count,
      [&pieced](std::string_view piece) {
        pieced.append(piece);
        return true;
      },
      1 + text.size() % 64);
  if (pieced != *want) Mismatch("RewriteText in pieces", pieced, *want);
  return 0;
}
