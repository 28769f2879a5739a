#include "replace/rewrite.h"

#include <algorithm>
#include <vector>

#include "platform/huge_pages.h"
#include "replace/engine.h"
#include "replace/line_model.h"

namespace textswap {
namespace {

// Blocks of whole lines go through the table together; small enough that
// the passes of a ten-pair table stay in the cache.
constexpr size_t kBlockSize = size_t{1} << 14;

// Whether a block of whole lines, each ended by CR LF, gives line by line
// what ReplaceInText gives for it at once: no occurrence can span a line
// end, and a line end next to a candidate judges it as the line's end
// would.
bool BlocksAgreeWithLines(const RunState& state, const CaseMap& case_map) {
  for (bool lead : state.Rules.lead_bytes)
    if (lead) return false;
  if (state.Rules.ignore_case) {
    const auto* table = case_map.Table();
    if (!table || (*table)['\r'] != '\r' || (*table)['\n'] != '\n')
      return false;
  }
  if (state.Rules.words_only &&
      !(state.Rules.divider['\r'] && state.Rules.divider['\n']))
    return false;
  for (const std::string& search : state.SearchList)
    if (search.find_first_of("\r\n") != std::string::npos) return false;
  return true;
}

// A large file's output is first given room for its first megabytes only;
// its whole size is then projected from them. Reserving for the whole file
// at once would guess from the input's size, and short lines outgrow it
// (LF becomes CR LF), forcing a late copy of nearly all of it.
constexpr size_t kFirstReserve = size_t{4} << 20;

size_t InitialCapacity(size_t input_size) {
  const size_t guess = input_size + input_size / 8 + 2;
  return std::min(guess, kFirstReserve);
}

// Room for one pass of a pattern of `search_size` bytes over `text_size`
// bytes, plus the line end.
size_t PassBound(size_t text_size, size_t search_size,
                 size_t replacement_size) {
  size_t needed = text_size + kLineEnd.size();
  if (search_size != 0 && replacement_size > search_size)
    needed += text_size / search_size * (replacement_size - search_size);
  return needed;
}

// Makes room in `out` for `needed` more bytes, projecting the final size
// from the share of the input consumed so far. The new buffer is sized
// exactly: reserve() may double a string's capacity, and a doubled output
// of a large file costs more than the file and its output together.
void MakeRoom(std::string& out, size_t needed, size_t consumed, size_t total) {
  if (out.capacity() - out.size() >= needed) return;
  size_t projected = out.size() + needed;
  if (consumed != 0) {
    projected = std::max(
        projected, static_cast<size_t>(static_cast<double>(out.size()) /
                                       consumed * static_cast<double>(total)) +
                       needed);
  }
  std::string bigger;
  bigger.reserve(projected + projected / 16);
  platform::AdviseHugePages(bigger);
  bigger.append(out);
  out.swap(bigger);
}

std::string RewriteLineByLine(std::string_view content, const RunState& state,
                              const CaseMap& case_map, std::int64_t& changes) {
  std::string out;
  out.reserve(InitialCapacity(content.size()));
  EngineScratch scratch;
  std::string current, next;
  const size_t pairs = state.SearchList.size();
  size_t pos = 0;
  std::string_view line;
  while (NextLine(content, pos, line)) {
    // Each pair works on what the previous one left; the last one writes
    // straight into the output.
    std::string_view text = line;
    for (size_t j = 0; j + 1 < pairs; ++j) {
      next.clear();
      changes += ReplaceInLine(text, state.SearchList[j], state.ReplaceList[j],
                               state.Rules, case_map, scratch, next);
      current.swap(next);
      text = current;
    }
    const size_t consumed = static_cast<size_t>(line.data() - content.data());
    if (pairs == 0) {
      MakeRoom(out, text.size() + kLineEnd.size(), consumed, content.size());
      out.append(text);
    } else {
      MakeRoom(out,
               PassBound(text.size(), state.SearchList[pairs - 1].size(),
                         state.ReplaceList[pairs - 1].size()),
               consumed, content.size());
      changes += ReplaceInLine(text, state.SearchList[pairs - 1],
                               state.ReplaceList[pairs - 1], state.Rules,
                               case_map, scratch, out);
    }
    out.append(kLineEnd);
  }
  return out;
}

}  // namespace

std::string RewriteText(std::string_view content, const RunState& state,
                        const CaseMap& case_map, std::int64_t& changes) {
  if (!BlocksAgreeWithLines(state, case_map))
    return RewriteLineByLine(content, state, case_map, changes);

  const FoldTable* fold = state.Rules.ignore_case ? case_map.Table() : nullptr;
  std::vector<Pattern> patterns;
  patterns.reserve(state.SearchList.size());
  for (const std::string& search : state.SearchList)
    patterns.emplace_back(search, fold);
  const size_t pairs = patterns.size();

  const size_t n = content.size();
  std::string out;
  out.reserve(InitialCapacity(n));
  std::string with_crlf, a, b;
  LineEnds ends(content);
  size_t pos = 0;
  while (pos < n) {
    size_t cut = std::min(pos + kBlockSize, n);
    if (cut < n) cut = ends.Skip(ends.Find(cut));
    std::string_view text = content.substr(pos, cut - pos);
    if (!OnlyCrLf(text)) {
      with_crlf.clear();
      AppendWithCrLf(text, with_crlf);
      text = with_crlf;
    }
    for (size_t j = 0; j < pairs; ++j) {
      const std::string& replacement = state.ReplaceList[j];
      const bool last = j + 1 == pairs;
      std::string& into = last ? out : (text.data() == a.data() ? b : a);
      if (last) {
        MakeRoom(out,
                 PassBound(text.size(), patterns[j].size(), replacement.size()),
                 pos, n);
      } else {
        into.clear();
      }
      const std::int64_t count =
          ReplaceInText(text, patterns[j], replacement, state.Rules, into);
      changes += count;
      if (count != 0 && !last) text = into;
      if (count == 0 && last) out.append(text);
    }
    if (pairs == 0) {
      MakeRoom(out, text.size() + kLineEnd.size(), pos, n);
      out.append(text);
    }
    pos = cut;
  }
  if (n != 0 && content[n - 1] != '\r' && content[n - 1] != '\n')
    out.append(kLineEnd);
  return out;
}

}  // namespace textswap
