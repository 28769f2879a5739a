// The dry run's diff by what a reader of it relies on: applying its hunks
// to the old lines gives the new lines; the hunks come in order, do not
// overlap, and show no more context than asked; in colour it is the same
// diff with escape sequences around its lines; line by line, the same
// text.
//
// Input: a flags byte (bits 0-2 the context, bit 3 a small hunk limit of
// 1 + 64 * (flags >> 4) bytes), then NUL-separated fields: the old text
// and the new text, lines at LF; the pairs are (old line i, new line i);
// a third field that is not empty: the old text's last line has no line
// end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "replace/run/unified_diff.h"

namespace {

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

[[noreturn]] void Fail(const char* what, const std::string& diff) {
  std::fprintf(stderr, "%s\ndiff:\n%s\n", what, diff.c_str());
  std::abort();
}

// The number after `prefix` at `pos`, and after it ",<count>" or a count
// of 1.
void ReadRange(std::string_view header, size_t& pos, char prefix, size_t& first,
               size_t& count, const std::string& diff) {
  if (pos >= header.size() || header[pos] != prefix) Fail("bad header", diff);
  ++pos;
  const auto number = [&] {
    if (pos >= header.size() || header[pos] < '0' || header[pos] > '9')
      Fail("bad number in a header", diff);
    size_t n = 0;
    while (pos < header.size() && header[pos] >= '0' && header[pos] <= '9')
      n = n * 10 + (header[pos++] - '0');
    return n;
  };
  first = number();
  count = 1;
  if (pos < header.size() && header[pos] == ',') {
    ++pos;
    count = number();
  }
}

// Checks the diff's shape and applies it to `old_lines`. `old_unended`: the
// last old line has no line end, so a hunk that shows it marks it.
std::vector<std::string> Apply(const std::string& diff,
                               std::vector<std::string> lines, size_t context,
                               bool old_unended = false) {
  std::vector<std::string> rows = Lines(diff);
  if (diff.empty()) return lines;
  if (diff.back() != '\n') Fail("no line end at the end", diff);
  if (rows.size() < 3 || rows[0] != "--- in" || rows[1] != "+++ out")
    Fail("bad labels", diff);
  size_t next_free = 1;  // the first old line no earlier hunk covers
  size_t r = 2;
  while (r < rows.size()) {
    const std::string& header = rows[r++];
    if (header.rfind("@@ ", 0) != 0) Fail("no hunk header", diff);
    size_t pos = 3, old_first, old_count, new_first, new_count;
    ReadRange(header, pos, '-', old_first, old_count, diff);
    if (header.substr(pos, 1) != " ") Fail("bad header", diff);
    ++pos;
    ReadRange(header, pos, '+', new_first, new_count, diff);
    if (header.substr(pos) != " @@") Fail("bad header end", diff);
    if (old_first != new_first || old_count != new_count)
      Fail("old and new ranges differ", diff);
    if (old_first < next_free || old_count == 0 ||
        old_first - 1 + old_count > lines.size())
      Fail("hunk out of order or out of range", diff);
    std::vector<std::string> replaced;
    size_t at = old_first - 1, taken = 0, made = 0;
    size_t leading = 0, unchanged_run = 0, changes = 0;
    bool seen_change = false;
    bool marked = false;
    while (r < rows.size() && rows[r].rfind("@@ ", 0) != 0) {
      const std::string& row = rows[r++];
      if (row.empty()) Fail("a line without a mark", diff);
      if (row[0] == '\\') {
        if (row != "\\ No newline at end of file" || !old_unended ||
            at != lines.size() || rows[r - 2][0] != '-' || r >= rows.size() ||
            rows[r][0] != '+')
          Fail("a line end marked where the old text has one", diff);
        marked = true;
        continue;
      }
      const std::string text = row.substr(1);
      switch (row[0]) {
        case ' ':
        case '-':
          if (at >= lines.size() || lines[at] != text)
            Fail("context or old line is not the old text", diff);
          ++at;
          ++taken;
          if (row[0] == ' ') {
            replaced.push_back(text);
            ++made;
            ++unchanged_run;
            if (!seen_change) ++leading;
          } else {
            seen_change = true;
            ++changes;
            if (unchanged_run > 2 * context)
              Fail("too much context inside a hunk", diff);
            unchanged_run = 0;
          }
          break;
        case '+':
          replaced.push_back(text);
          ++made;
          seen_change = true;
          unchanged_run = 0;
          break;
        default:
          Fail("an unknown mark", diff);
      }
    }
    if (taken != old_count || made != new_count)
      Fail("counts do not match the lines", diff);
    if (changes == 0) Fail("a hunk without a change", diff);
    if (leading > context || unchanged_run > context)
      Fail("more context than asked", diff);
    if (old_unended && at == lines.size() && !marked)
      Fail("the last line shown without the mark of its line end", diff);
    for (size_t i = 0; i < old_count; ++i)
      lines[old_first - 1 + i] = replaced[i];
    next_free = old_first + old_count;
  }
  return lines;
}

std::string WithoutEscapes(std::string_view text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      const size_t m = text.find('m', i);
      if (m == std::string_view::npos)
        return plain + std::string(text.substr(i));
      i = m;
      continue;
    }
    plain += text[i];
  }
  return plain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const fuzz::FuzzInput in = fuzz::SplitFuzzInput(data, size);
  std::vector<std::string> old_lines = Lines(in.Field(0));
  std::vector<std::string> new_lines = Lines(in.Field(1));
  const size_t pairs = std::min(old_lines.size(), new_lines.size());
  old_lines.resize(pairs);
  new_lines.resize(pairs);
  textswap::DiffStyle style;
  style.context = in.flags & 7;
  if (in.flags & 8) style.hunk_limit = 1 + 64 * (in.flags >> 4);

  const std::string diff =
      textswap::UnifiedDiffOfLines("in", "out", old_lines, new_lines, style);
  if (diff.empty() != (old_lines == new_lines))
    Fail("a diff when nothing changed, or none for a change", diff);
  if (Apply(diff, old_lines, style.context) != new_lines)
    Fail("the hunks applied do not give the new lines", diff);

  // The same pairs added one at a time, the diff taken in pieces.
  std::string streamed;
  textswap::UnifiedDiff by_lines(
      "in", "out", [&](std::string_view piece) { streamed.append(piece); },
      style);
  for (size_t i = 0; i < pairs; ++i) by_lines.Add(old_lines[i], new_lines[i]);
  by_lines.Finish();
  if (streamed != diff) Fail("added line by line, another diff", streamed);
  if (by_lines.Changed() == diff.empty()) Fail("Changed() is wrong", diff);

  // A third field: the last old line has no line end.
  if (!in.Field(2).empty()) {
    std::string marked;
    textswap::UnifiedDiff unended(
        "in", "out", [&](std::string_view piece) { marked.append(piece); },
        style);
    for (size_t i = 0; i < pairs; ++i) unended.Add(old_lines[i], new_lines[i]);
    unended.Finish(true);
    if (marked.empty() != diff.empty())
      Fail("a diff for a line end alone, or none for a change", marked);
    if (Apply(marked, old_lines, style.context, true) != new_lines)
      Fail("marked, the hunks applied do not give the new lines", marked);
  }

  bool escape_in_text = false;
  for (const std::string& line : old_lines)
    escape_in_text |= line.find('\x1b') != std::string::npos;
  for (const std::string& line : new_lines)
    escape_in_text |= line.find('\x1b') != std::string::npos;
  // The hunk limit counts the bytes of the escape sequences too, so the
  // hunks of a coloured diff may close elsewhere under a small one.
  if (!escape_in_text && (in.flags & 8) == 0) {
    style.colour = true;
    const std::string coloured =
        textswap::UnifiedDiffOfLines("in", "out", old_lines, new_lines, style);
    if (WithoutEscapes(coloured) != diff)
      Fail("in colour, another diff", coloured);
  }
  return 0;
}
