// The engine and the whole-file rewrite against the plain reference model
// of the replacement rules.
//
// Input: a flags byte (1 ignore_case, 2 words_only, 4 double-byte, 8 whole
// file, 16 UTF-8 text: the code page's lead bytes ignored, case folded per
// character), then NUL-separated fields: text, dividers, lead bytes (each taken
// with its high bit set), then up to three search/replacement pairs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/fuzz_input.h"
#include "replace/engine/case_map.h"
#include "replace/engine/engine.h"
#include "replace/engine/replace_table.h"
#include "replace/engine/rewrite.h"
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
  const bool utf8 = (in.flags & 16) != 0;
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
