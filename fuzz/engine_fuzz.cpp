// The engine and the whole-file rewrite against a plain reference model of
// the replacement rules: the copy-everything version of the steps, with
// the neighbours of a candidate taken from the whole line and second bytes
// of double-byte characters judged from the start of the line.
//
// Input: a flags byte (1 IgnoreCase, 2 WordsOnly, 4 double-byte, 8 whole
// file), then NUL-separated fields: text, dividers, lead bytes (each taken
// with its high bit set), then up to three search/replacement pairs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "replace/case_map.h"
#include "replace/engine.h"
#include "replace/rewrite.h"
#include "replace/run_state.h"

namespace {

void AsciiUpper(char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    if (data[i] >= 'a' && data[i] <= 'z') data[i] -= 'a' - 'A';
}

std::string Upper(std::string s) {
  AsciiUpper(s.data(), s.size());
  return s;
}

struct Model {
  bool ignore_case;
  bool words_only;
  std::string dividers;
  platform::LeadByteSet lead{};

  // Whether position i of `text` is the second byte of a double-byte
  // character: the run of lead bytes right before it has odd length.
  bool IsSecondByte(const std::string& text, size_t i) const {
    size_t run = 0;
    while (run < i && lead[static_cast<unsigned char>(text[i - 1 - run])])
      ++run;
    return run % 2 == 1;
  }

  // The position search: leftmost occurrence not on a second byte, the
  // second bytes judged in `whole` at `offset` + position.
  size_t Find(const std::string& haystack, const std::string& needle,
              const std::string& whole, size_t offset) const {
    if (needle.empty() || haystack.empty()) return std::string::npos;
    for (size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
      if (haystack.compare(i, needle.size(), needle) != 0) continue;
      if (IsSecondByte(whole, offset + i)) continue;
      return i;
    }
    return std::string::npos;
  }

  bool IsDivider(char c) const {
    for (size_t i = 0; i < dividers.size(); ++i)
      if (dividers[i] == c && !IsSecondByte(dividers, i)) return true;
    return false;
  }

  std::string Replace(const std::string& line, const std::string& search,
                      const std::string& replacement,
                      std::int64_t& count) const {
    const size_t len = search.size();
    std::string rest = line;
    std::string probe = ignore_case ? Upper(line) : line;
    const std::string whole_probe = probe;
    std::string built;
    size_t consumed = 0;  // bytes of the line before the rest
    for (;;) {
      const size_t p = Find(probe, search, whole_probe, consumed);
      if (p == std::string::npos) return built + rest;
      bool accept = true;
      if (words_only) {
        const size_t at = consumed + p;
        const bool left = at == 0 || IsDivider(line[at - 1]);
        const bool right = at + len == line.size() || IsDivider(line[at + len]);
        accept = left && right;
      }
      const size_t cut = accept ? p + len : p + 1;
      built += accept ? rest.substr(0, p) + replacement : rest.substr(0, p + 1);
      rest = rest.substr(cut);
      probe = probe.substr(cut);
      consumed += cut;
      if (accept) ++count;
    }
  }
};

// Lines at CR LF, LF or CR; a line end at the very end adds no line.
std::vector<std::string> Lines(const std::string& content) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < content.size()) {
    std::string line;
    while (i < content.size() && content[i] != '\r' && content[i] != '\n')
      line += content[i++];
    if (i < content.size() && content[i] == '\r') ++i;
    if (i < content.size() && content[i] == '\n') ++i;
    lines.push_back(line);
  }
  return lines;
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
  Model model{(in.flags & 1) != 0, (in.flags & 2) != 0, in.Field(1), {}};
  if (in.flags & 4) {
    for (unsigned char b : in.Field(2)) model.lead[b | 0x80] = true;
  }
  const textswap::CaseMap case_map(AsciiUpper, model.lead);
  textswap::RunState state;
  state.Rules.ignore_case = model.ignore_case;
  state.Rules.words_only = model.words_only;
  state.Rules.lead_bytes = model.lead;
  state.Rules.divider = textswap::MakeDividerSet(model.dividers, model.lead);
  for (size_t f = 3; f + 1 < in.fields.size() && f < 9; f += 2) {
    std::string search = in.Field(f);
    if (model.ignore_case) search = Upper(search);
    state.SearchList.push_back(search);
    state.ReplaceList.push_back(in.Field(f + 1));
  }
  const std::string& text = in.Field(0);

  if ((in.flags & 8) == 0) {
    // One line, one pair, appended to what `out` holds; twice, so that
    // the scratch buffer is reused.
    const std::string search =
        state.SearchList.empty() ? "" : state.SearchList[0];
    const std::string replacement =
        state.ReplaceList.empty() ? "" : state.ReplaceList[0];
    std::int64_t want_count = 0;
    const std::string want =
        "x" + model.Replace(text, search, replacement, want_count);
    textswap::EngineScratch scratch;
    for (int round = 0; round < 2; ++round) {
      std::string out = "x";
      const std::int64_t count = textswap::ReplaceInLine(
          text, search, replacement, state.Rules, case_map, scratch, out);
      if (out != want) Mismatch("ReplaceInLine", out, want);
      if (count != want_count)
        Mismatch("count", std::to_string(count), std::to_string(want_count));
    }
    return 0;
  }

  // The whole file: every pair in table order on every line, CR LF after
  // each.
  std::int64_t want_count = 0;
  std::string want;
  for (std::string line : Lines(text)) {
    for (size_t j = 0; j < state.SearchList.size(); ++j) {
      line = model.Replace(line, state.SearchList[j], state.ReplaceList[j],
                           want_count);
    }
    want += line + "\r\n";
  }
  std::int64_t count = 0;
  const std::string got = textswap::RewriteText(text, state, case_map, count);
  if (got != want) Mismatch("RewriteText", got, want);
  if (count != want_count)
    Mismatch("count", std::to_string(count), std::to_string(want_count));

  // Handed on in pieces as small as a byte, the same text arrives.
  std::string pieced;
  count = 0;
  textswap::RewriteText(
      text, state, case_map, count,
      [&pieced](std::string_view piece) {
        pieced.append(piece);
        return true;
      },
      1 + text.size() % 64);
  if (pieced != want) Mismatch("RewriteText in pieces", pieced, want);
  return 0;
}
