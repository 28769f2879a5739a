#include "replace/rewrite.h"

#include <algorithm>
#include <vector>

#include "platform/platform.h"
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

// One pair's pass over a text that arrives in stretches: what it cannot
// judge yet waits, after the byte before it, for what follows.
struct StreamPass {
  StreamPass(const std::string& search, const FoldTable* fold,
             const std::string& replacement)
      : pattern(search, fold), replacement(replacement) {}
  Pattern pattern;
  std::string_view replacement;
  std::string pending;       // the byte before (if any), then the rest
  size_t pending_begin = 0;  // where the rest begins in `pending`
  std::string head_out;      // what it made of what waited
  std::string out;           // what it made of the rest
};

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
    passes.reserve(state.SearchList.size());
    for (size_t j = 0; j < state.SearchList.size(); ++j)
      passes.emplace_back(state.SearchList[j], fold, state.ReplaceList[j]);
  }

  bool AddLineByLine(std::string_view content);
  bool AddBlocks(std::string_view content);
  bool Feed(std::string_view in, bool final);
  bool Step(size_t j, std::string_view& head, std::string_view& body,
            bool final);
  bool Run(size_t j, std::string_view text, size_t begin, bool final,
           size_t& decided, std::string& into, std::string_view& result);
  bool Emit(std::string_view text);

  const RunState& state;
  const CaseMap& case_map;
  std::int64_t& changes;
  Pieces pieces;
  const bool by_blocks;
  std::vector<StreamPass> passes;
  // The last pass hands on its output as it goes.
  OutputDrain drain;
  EngineScratch scratch;
  std::string current, next;  // line by line
  std::string with_crlf;      // by blocks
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

// Stretches of any length go through the passes one after the other, so a
// long line never goes through a pass whole, and the passes of a ten-pair
// table work on what is still in the cache. They are cut anywhere but
// between the CR and the LF of a CR LF.
bool TextRewriter::Impl::AddBlocks(std::string_view content) {
  const size_t n = content.size();
  size_t pos = 0;
  while (pos < n) {
    size_t cut = std::min(pos + kBlockSize, n);
    if (cut < n && content[cut - 1] == '\r' && content[cut] == '\n') ++cut;
    std::string_view text = content.substr(pos, cut - pos);
    if (!OnlyCrLf(text)) {
      with_crlf.clear();
      AppendWithCrLf(text, with_crlf);
      text = with_crlf;
    }
    if (!Feed(text, false)) return false;
    pos = cut;
  }
  return true;
}

// The next stretch of the text through every pass; `final`: the text
// ends here. A pass hands on what it made of the bytes that waited (with
// the start of the stretch) apart from what it made of the rest, so
// that the rest need not be copied; the two go through the next pass in
// the same way, one pass after the other.
bool TextRewriter::Impl::Feed(std::string_view in, bool final) {
  std::string_view head, body = in;
  for (size_t j = 0; j < passes.size(); ++j) {
    if (!Step(j, head, body, final)) return false;
  }
  return passes.empty() ? Emit(in) : true;
}

// Pass j over `head` and `body`, which follow what waits in it; leaves in
// them what comes of them, for the next pass.
bool TextRewriter::Impl::Step(size_t j, std::string_view& head,
                              std::string_view& body, bool final) {
  StreamPass& pass = passes[j];
  pass.pending.append(head.data(), head.size());
  head = {};
  if (body.empty() && !final) return true;
  size_t decided;
  size_t begin = 0;  // where the run over `body` itself starts
  std::string_view rest;
  if (!pass.pending.empty()) {
    // What waits is decided once the needle's length and one more byte
    // follow it; only that much goes through a copy.
    const size_t waiting = pass.pending.size();
    const size_t take = std::min(body.size(), pass.pattern.size() + 1);
    pass.pending.append(body.data(), take);
    const bool whole = take == body.size();
    if (!Run(j, pass.pending, pass.pending_begin, final && whole, decided,
             pass.head_out, head))
      return false;
    if (whole) {
      if (decided != 0) {
        pass.pending.erase(0, decided - 1);
        pass.pending_begin = 1;
      }
      body = {};
      return true;
    }
    begin = decided - waiting;  // at least 1: body[begin - 1] is the byte before
  }
  if (!Run(j, body, begin, final, decided, pass.out, rest)) return false;
  if (decided == 0) {
    pass.pending.assign(body.data(), body.size());
    pass.pending_begin = 0;
  } else {
    pass.pending.assign(body.data() + decided - 1, body.size() - decided + 1);
    pass.pending_begin = 1;
  }
  body = rest;
  return true;
}

// Pass j over text[begin, ...), judging text[begin, decided). The last
// pass writes what it makes to the output; the others leave it in
// `result`, in `into` where something was replaced or `into` is the head
// (what waited is about to change), else as a view of `text`.
bool TextRewriter::Impl::Run(size_t j, std::string_view text, size_t begin,
                             bool final, size_t& decided, std::string& into,
                             std::string_view& result) {
  StreamPass& pass = passes[j];
  const bool last = j + 1 == passes.size();
  std::string& out = last ? pieces.out : into;
  if (last) {
    MakeRoom(out, std::min(PassBound(text.size() - begin, pass.pattern.size(),
                                     pass.replacement.size()),
                           pieces.PieceSize() + kBlockSize));
  } else {
    out.clear();
  }
  const std::int64_t count =
      ReplaceInStretch(text, begin, final, pass.pattern, pass.replacement,
                       state.Rules, out, last ? &drain : nullptr, decided);
  if (drain.stopped) return false;
  changes += count;
  const std::string_view same = text.substr(begin, decided - begin);
  // The pass wrote into the output itself, unless it left the text as it was.
  if (last) return Emit(count == 0 ? same : std::string_view());
  if (count == 0 && &into == &pass.head_out) into.assign(same);
  result = count == 0 && &into != &pass.head_out ? same
                                                 : std::string_view(into);
  return true;
}

// Appends `text` to the output, which is handed on once a piece is full.
bool TextRewriter::Impl::Emit(std::string_view text) {
  pieces.out.append(text);
  return !pieces.Full() || pieces.Hand();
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
  if (impl_->by_blocks) {
    if (!impl_->Feed({}, true)) return false;
    // A last line without a line end has not had its CR LF yet.
    if (impl_->last_byte != '\r' && impl_->last_byte != '\n')
      impl_->pieces.out.append(kLineEnd);
  }
  return impl_->pieces.Hand();
}

bool TextRewriter::WholeLines() const { return !impl_->by_blocks; }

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
