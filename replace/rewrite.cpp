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

// Room for one pass of a pattern of `search_size` bytes over `text_size`
// bytes, plus the line end.
size_t PassBound(size_t text_size, size_t search_size,
                 size_t replacement_size) {
  size_t needed = text_size + kLineEnd.size();
  if (search_size != 0 && replacement_size > search_size)
    needed += text_size / search_size * (replacement_size - search_size);
  return needed;
}

// Makes room in `out` for `needed` more bytes. The new buffer is sized
// exactly: reserve() may double a string's capacity, and a doubled buffer
// for a long line costs more than the line.
void MakeRoom(std::string& out, size_t needed) {
  if (out.capacity() - out.size() >= needed) return;
  const size_t size = out.size() + needed;
  std::string bigger;
  bigger.reserve(size + size / 16);
  platform::AdviseHugePages(bigger);
  bigger.append(out);
  out.swap(bigger);
}

// The output gathered so far, handed on once it reaches the piece size.
class Pieces {
 public:
  Pieces(const OutputSink& sink, size_t piece_size, size_t input_size)
      : sink_(sink), piece_size_(piece_size) {
    out.reserve(std::min(input_size + input_size / 8, piece_size) + 2 +
                kBlockSize);
  }
  bool Full() const { return out.size() >= piece_size_; }
  size_t PieceSize() const { return piece_size_; }
  bool Hand() {
    if (out.empty()) return true;
    const bool taken = sink_(out);
    out.clear();
    return taken;
  }

  std::string out;

 private:
  OutputSink sink_;
  size_t piece_size_;
};

}  // namespace

struct TextRewriter::Impl {
  Impl(const RunState& state, const CaseMap& case_map, std::int64_t& changes,
       const OutputSink& sink, size_t size_hint, size_t piece_size)
      : state(state),
        case_map(case_map),
        changes(changes),
        pieces(sink, piece_size, size_hint),
        by_blocks(BlocksAgreeWithLines(state, case_map)),
        drain{piece_size, [this](std::string&) { return pieces.Hand(); }} {
    if (!by_blocks) return;
    const FoldTable* fold =
        state.Rules.ignore_case ? case_map.Table() : nullptr;
    patterns.reserve(state.SearchList.size());
    for (const std::string& search : state.SearchList)
      patterns.emplace_back(search, fold);
  }

  bool AddLineByLine(std::string_view content);
  bool AddBlocks(std::string_view content);

  const RunState& state;
  const CaseMap& case_map;
  std::int64_t& changes;
  Pieces pieces;
  const bool by_blocks;
  std::vector<Pattern> patterns;
  // The last pass hands on its output as it goes: a long line is a block
  // of its own.
  OutputDrain drain;
  EngineScratch scratch;
  std::string current, next;  // line by line
  std::string with_crlf, a, b;  // by blocks
  char last_byte = '\n';
};

bool TextRewriter::Impl::AddLineByLine(std::string_view content) {
  std::string& out = pieces.out;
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
    if (pairs == 0) {
      MakeRoom(out, text.size() + kLineEnd.size());
      out.append(text);
    } else {
      MakeRoom(out, PassBound(text.size(), state.SearchList[pairs - 1].size(),
                              state.ReplaceList[pairs - 1].size()));
      changes += ReplaceInLine(text, state.SearchList[pairs - 1],
                               state.ReplaceList[pairs - 1], state.Rules,
                               case_map, scratch, out);
    }
    out.append(kLineEnd);
    if (pieces.Full() && !pieces.Hand()) return false;
  }
  return true;
}

bool TextRewriter::Impl::AddBlocks(std::string_view content) {
  const size_t pairs = patterns.size();
  const size_t n = content.size();
  std::string& out = pieces.out;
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
      std::int64_t count;
      if (last) {
        MakeRoom(out, std::min(PassBound(text.size(), patterns[j].size(),
                                         replacement.size()),
                               pieces.PieceSize() + kBlockSize));
        count = ReplaceInText(text, patterns[j], replacement, state.Rules, out,
                              drain);
        if (drain.stopped) return false;
        if (count == 0) out.append(text);
      } else {
        std::string& into = text.data() == a.data() ? b : a;
        into.clear();
        count =
            ReplaceInText(text, patterns[j], replacement, state.Rules, into);
        if (count != 0) text = into;
      }
      changes += count;
    }
    if (pairs == 0) {
      MakeRoom(out, text.size() + kLineEnd.size());
      out.append(text);
    }
    pos = cut;
    if (pieces.Full() && !pieces.Hand()) return false;
  }
  return true;
}

TextRewriter::TextRewriter(const RunState& state, const CaseMap& case_map,
                           std::int64_t& changes, const OutputSink& sink,
                           std::size_t size_hint, std::size_t piece_size)
    : impl_(std::make_unique<Impl>(state, case_map, changes, sink, size_hint,
                                   piece_size)) {}

TextRewriter::~TextRewriter() = default;

bool TextRewriter::Add(std::string_view lines) {
  if (lines.empty()) return true;
  impl_->last_byte = lines.back();
  return impl_->by_blocks ? impl_->AddBlocks(lines)
                          : impl_->AddLineByLine(lines);
}

bool TextRewriter::Finish() {
  // By blocks, a last line without a line end has not had its CR LF yet.
  if (impl_->by_blocks && impl_->last_byte != '\r' &&
      impl_->last_byte != '\n')
    impl_->pieces.out.append(kLineEnd);
  return impl_->pieces.Hand();
}

bool RewriteText(std::string_view content, const RunState& state,
                 const CaseMap& case_map, std::int64_t& changes,
                 const OutputSink& sink, std::size_t piece_size) {
  TextRewriter rewriter(state, case_map, changes, sink, content.size(),
                        piece_size);
  return rewriter.Add(content) && rewriter.Finish();
}

std::string RewriteText(std::string_view content, const RunState& state,
                        const CaseMap& case_map, std::int64_t& changes) {
  std::string whole;
  whole.reserve(content.size() + content.size() / 8 + 2);
  RewriteText(content, state, case_map, changes, [&](std::string_view piece) {
    whole.append(piece);
    return true;
  });
  return whole;
}

}  // namespace textswap
