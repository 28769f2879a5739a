#include "replace/engine/rewrite.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "replace/engine/character_replace.h"
#include "replace/engine/engine.h"
#include "replace/engine/line_model.h"

namespace textswap {
namespace {

// Small enough that the passes of a ten-pair table over a block stay in
// the cache.
constexpr size_t kBlockSize = size_t{1} << 14;

// Whether a text of whole lines, each ended by CR LF, gives what its
// lines give one at a time: no search string spans a line end, and a line
// end next to a candidate judges it as the end of its line would.
bool LinesDivide(const ReplaceTable& table) {
  for (const std::string& search : table.SearchList)
    if (search.find_first_of("\r\n") != std::string::npos) return false;
  return !table.Rules.words_only ||
         (table.Rules.divider['\r'] && table.Rules.divider['\n']);
}

// Whether ReplaceInText over a text of whole lines gives what it gives
// line by line: the lines divide, and the upper-casing keeps CR and LF.
// Then the text goes through the passes by blocks.
bool BlocksAgreeWithLines(const ReplaceTable& table, const CaseMap& case_map) {
  if (table.Rules.double_byte) return false;
  if (table.Rules.ignore_case) {
    const auto* upper = case_map.Table();
    if (!upper || (*upper)['\r'] != '\r' || (*upper)['\n'] != '\n')
      return false;
  }
  return LinesDivide(table);
}

// Whether UTF-8 text must be searched character by character: the byte
// search would find what whole characters do not (see
// BytesAgreeWithCharacters).
bool ByCharacters(const ReplaceTable& table) {
  if (table.Rules.text != TextKind::kUtf8) return false;
  for (const std::string& search : table.SearchList)
    if (!BytesAgreeWithCharacters(search, table.Rules)) return true;
  return false;
}

// Whether the text goes through the passes by blocks, which any size of
// chunk may feed: by characters once the lines divide, else as
// BlocksAgreeWithLines says.
bool ByBlocks(const ReplaceTable& table, const CaseMap& case_map) {
  return ByCharacters(table) ? LinesDivide(table)
                             : BlocksAgreeWithLines(table, case_map);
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

// A pass but the last hands on what it made once it holds this much, so
// that a table that makes the text grow holds little of it in each pass.
// Well above a block, so that a table that leaves the size about as it is
// hands on a block's worth at once. Never more than the piece size.
constexpr size_t kPassPieceSize = 4 * kBlockSize;

// A piece this short waits in the carry for the next one: a pass over a
// few bytes costs more than their copy.
constexpr size_t kShortPiece = 64;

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

// One pair's pass over a text that arrives in pieces. Given a piece, it
// makes its output in steps, each handed on before the next is made. In
// UTF-8 text searched by characters it goes by ReplaceCharactersInPiece,
// else by ReplaceInPiece.
class Pass {
 public:
  Pass(const std::string& search, const FoldTable* fold, TextKind text,
       const std::string& replacement)
      : pattern_(search, fold, text),
        replacement_(replacement),
        reach_(pattern_.size()),
        context_(1),
        shortest_(pattern_.size()) {}

  Pass(const std::string& search, const MatchRules& rules,
       const std::string& replacement)
      : pattern_(std::string_view()),
        characters_(std::make_unique<CharacterPattern>(search, rules)),
        replacement_(replacement),
        reach_(characters_->Reach()),
        context_(CharacterPattern::kContext),
        shortest_(characters_->MinOccurrence()) {}

  // Done with the piece it was given.
  bool Idle() const { return phase_ == Phase::kIdle; }

  // Gives the idle pass the next piece of its text; `final`: the text ends
  // after it. The piece must stay as it is until the pass is idle again.
  void Take(std::string_view piece, bool final) {
    if (!final && carry_.size() + piece.size() <= kShortPiece + reach_) {
      carry_.append(piece);
      return;
    }
    // What waits is decided once the reach and the left context follow
    // it; only that much of the piece goes through a copy.
    waiting_ = carry_.size();
    carry_.append(piece.data(), std::min(piece.size(), Head()));
    piece_ = piece;
    final_ = final;
    phase_ = Phase::kCarry;
    begin_ = carry_context_;
  }

  // What one step made.
  struct Made {
    bool in_out;  // appended to `out`; else it is `same`, left as it was
    std::string_view same;
    bool final;  // the end of the text
  };

  // The next step over the piece: its new text, until `out` holds `limit`
  // bytes. Adds the replacements to `changes`.
  Made Step(const MatchRules& rules, size_t limit, std::string& out,
            std::int64_t& changes) {
    const std::string_view text = Text();
    const bool final = final_ && (phase_ == Phase::kPiece || PieceInCarry());
    const PieceProgress step =
        characters_
            ? ReplaceCharactersInPiece(text, begin_, final, *characters_,
                                       replacement_, rules, limit, folded_, out)
            : ReplaceInPiece(text, begin_, final, pattern_, replacement_, rules,
                             limit, out);
    changes += step.count;
    Made made{step.count != 0, text.substr(begin_, step.decided - begin_),
              final && !step.full};
    // The carry changes below: what came of it is handed on as a copy.
    if (!made.in_out && phase_ == Phase::kCarry) {
      out.append(made.same);
      made.in_out = true;
    }
    begin_ = step.decided;
    if (!step.full) EndRun();
    return made;
  }

  // Room enough for what the rest of the piece can become.
  size_t Bound() const {
    return PassBound(Text().size() - begin_, shortest_, replacement_.size());
  }

 private:
  enum class Phase { kIdle, kCarry, kPiece };

  // How much of a piece goes into the carry: the run over the carry then
  // decides at least up to the left context's length into the piece.
  size_t Head() const { return reach_ + context_; }
  bool PieceInCarry() const { return piece_.size() <= Head(); }
  std::string_view Text() const {
    return phase_ == Phase::kCarry ? std::string_view(carry_) : piece_;
  }

  // The run over the carry, or over the piece, has judged what it can.
  void EndRun() {
    const size_t decided = begin_;
    if (phase_ == Phase::kCarry && !PieceInCarry()) {
      phase_ = Phase::kPiece;
      begin_ = decided - waiting_;  // the left context is in the piece
      return;
    }
    carry_context_ = std::min(decided, context_);
    if (phase_ == Phase::kCarry)
      carry_.erase(0, decided - carry_context_);
    else
      carry_.assign(piece_.data() + decided - carry_context_,
                    piece_.size() - decided + carry_context_);
    phase_ = Phase::kIdle;
  }

  Pattern pattern_;
  std::unique_ptr<CharacterPattern> characters_;  // by characters
  FoldedText folded_;
  std::string_view replacement_;
  // How far past a candidate's start the pass must see to judge it, how
  // far before it, and the fewest bytes an occurrence has.
  size_t reach_, context_, shortest_;
  // The left context of what the pass could not judge yet (its first
  // carry_context_ bytes), then that rest, which waits for what follows.
  // The text starts as if after a line end, which judges its first byte
  // as the start of a line would.
  std::string carry_ = std::string(1, '\n');
  size_t carry_context_ = 1;
  // The piece it was given, and how far the pass is with it: over the
  // carry, with the piece's head appended, then over the rest of the piece.
  std::string_view piece_;
  bool final_ = false;
  size_t waiting_ = 0;  // what the carry held before the head
  Phase phase_ = Phase::kIdle;
  size_t begin_ = 0;  // where the next step begins in the carry or piece
};

}  // namespace

struct TextRewriter::Impl {
  Impl(const ReplaceTable& table, const CaseMap& case_map,
       std::int64_t& changes, const OutputSink& sink, size_t size_hint,
       size_t piece_size)
      : table(table),
        case_map(case_map),
        changes(changes),
        pieces(sink, piece_size, size_hint),
        by_characters(ByCharacters(table)),
        by_blocks(ByBlocks(table, case_map)) {
    if (by_characters && !by_blocks) {
      character_patterns.reserve(table.SearchList.size());
      for (const std::string& search : table.SearchList)
        character_patterns.emplace_back(search, table.Rules);
      return;
    }
    if (!by_blocks) {
      line_patterns.reserve(table.SearchList.size());
      for (const std::string& search : table.SearchList)
        line_patterns.push_back(LinePattern(search, table.Rules, case_map));
      return;
    }
    const FoldTable* fold =
        table.Rules.ignore_case ? case_map.Table() : nullptr;
    passes.reserve(table.SearchList.size());
    for (size_t j = 0; j < table.SearchList.size(); ++j) {
      if (by_characters) {
        passes.emplace_back(table.SearchList[j], table.Rules,
                            table.ReplaceList[j]);
      } else {
        passes.emplace_back(table.SearchList[j], fold, table.Rules.text,
                            table.ReplaceList[j]);
      }
    }
    pass_out.resize(passes.size());
  }

  bool AddLineByLine(std::string_view chunk);
  bool AddByCharacters(std::string_view chunk);
  bool AddBlocks(std::string_view chunk);
  bool Spelled(size_t pair, std::int64_t replaced);
  bool ThroughPasses(std::string_view block, bool final);
  bool Emit(std::string_view text);

  const ReplaceTable& table;
  const CaseMap& case_map;
  std::int64_t& changes;
  Pieces pieces;
  const bool by_characters;
  const bool by_blocks;
  std::vector<CharacterPattern> character_patterns;  // by characters, lines
  FoldedText folded;
  std::vector<Pass> passes;
  std::vector<std::string> pass_out;  // what each pass but the last made
  EngineScratch scratch;
  std::vector<Pattern> line_patterns;  // line by line
  std::string current, next;
  std::string with_crlf;  // by blocks
  char last_byte = '\n';
  // The entry of the table's UnspellableList that stopped the rewrite.
  std::optional<size_t> unspellable;
};

// Whether pair `pair` may have replaced `replaced` occurrences: not when
// its replacement cannot be spelled.
bool TextRewriter::Impl::Spelled(size_t pair, std::int64_t replaced) {
  if (replaced == 0 || table.UnspellableList.empty()) return true;
  for (size_t i = 0; i < table.UnspellableList.size(); ++i) {
    if (table.UnspellableList[i].pair == pair) {
      unspellable = i;
      return false;
    }
  }
  return true;
}

bool TextRewriter::Impl::AddLineByLine(std::string_view chunk) {
  std::string& out = pieces.out;
  const size_t pairs = table.SearchList.size();
  size_t pos = 0;
  std::string_view line;
  while (NextLine(chunk, pos, line)) {
    // Each pair works on what the previous one left; the last one writes
    // straight into the output.
    std::string_view text = line;
    for (size_t j = 0; j + 1 < pairs; ++j) {
      next.clear();
      const std::int64_t replaced =
          ReplaceInLine(text, line_patterns[j], table.ReplaceList[j],
                        table.Rules, case_map, scratch, next);
      changes += replaced;
      if (!Spelled(j, replaced)) return false;
      current.swap(next);
      text = current;
    }
    if (pairs == 0) {
      MakeRoom(out, text.size() + kLineEnd.size());
      out.append(text);
    } else {
      MakeRoom(out, PassBound(text.size(), table.SearchList[pairs - 1].size(),
                              table.ReplaceList[pairs - 1].size()));
      const std::int64_t replaced = ReplaceInLine(
          text, line_patterns[pairs - 1], table.ReplaceList[pairs - 1],
          table.Rules, case_map, scratch, out);
      changes += replaced;
      if (!Spelled(pairs - 1, replaced)) return false;
    }
    out.append(kLineEnd);
    if (pieces.Full() && !pieces.Hand()) return false;
  }
  return true;
}

// By characters where the lines do not divide (see LinesDivide): each
// line goes through the pairs alone, without its line end.
bool TextRewriter::Impl::AddByCharacters(std::string_view chunk) {
  size_t pos = 0;
  std::string_view line;
  while (NextLine(chunk, pos, line)) {
    std::string_view text = line;
    for (size_t j = 0; j < table.SearchList.size(); ++j) {
      next.clear();
      const std::int64_t count =
          ReplaceCharacters(text, character_patterns[j], table.ReplaceList[j],
                            table.Rules, folded, next);
      if (count == 0) continue;
      changes += count;
      if (!Spelled(j, count)) return false;
      current.swap(next);
      text = current;
    }
    pieces.out.append(text);
    pieces.out.append(kLineEnd);
    if (pieces.Full() && !pieces.Hand()) return false;
  }
  return true;
}

// Blocks go through the passes one after the other, so a long line never
// goes through a pass whole, and the passes of a ten-pair table work on
// what is still in the cache. They are cut anywhere but between the CR and
// the LF of a CR LF.
bool TextRewriter::Impl::AddBlocks(std::string_view chunk) {
  const size_t n = chunk.size();
  size_t pos = 0;
  while (pos < n) {
    size_t cut = std::min(pos + kBlockSize, n);
    if (cut < n && chunk[cut - 1] == '\r' && chunk[cut] == '\n') ++cut;
    std::string_view text = chunk.substr(pos, cut - pos);
    if (!OnlyCrLf(text)) {
      with_crlf.clear();
      AppendWithCrLf(text, with_crlf);
      text = with_crlf;
    }
    if (!ThroughPasses(text, false)) return false;
    pos = cut;
  }
  return true;
}

// Sends a block through every pass (`final`: the text ends after it).
// Each pass hands on what it makes in pieces, and goes on once the next
// pass is done with them, so every pass holds a piece at most; a loop over
// the passes, not a call per pass, since a table may have any number of
// pairs.
bool TextRewriter::Impl::ThroughPasses(std::string_view block, bool final) {
  if (passes.empty()) return Emit(block);
  passes[0].Take(block, final);
  // Every pass after j is idle.
  size_t j = 0;
  for (;;) {
    Pass& pass = passes[j];
    const std::int64_t before = changes;
    if (pass.Idle()) {
      if (j == 0) return true;
      --j;
      continue;
    }
    if (j + 1 == passes.size()) {
      // The last pass writes straight into the output.
      std::string& out = pieces.out;
      MakeRoom(out, std::min(pass.Bound(), pieces.PieceSize() + kBlockSize));
      const Pass::Made made =
          pass.Step(table.Rules, pieces.PieceSize(), out, changes);
      if (!Spelled(j, changes - before)) return false;
      if (!(made.in_out ? !pieces.Full() || pieces.Hand() : Emit(made.same)))
        return false;
      continue;
    }
    pass_out[j].clear();
    const Pass::Made made =
        pass.Step(table.Rules, std::min(kPassPieceSize, pieces.PieceSize()),
                  pass_out[j], changes);
    if (!Spelled(j, changes - before)) return false;
    passes[j + 1].Take(made.in_out ? std::string_view(pass_out[j]) : made.same,
                       made.final);
    if (!passes[j + 1].Idle()) ++j;
  }
}

// Appends `text` to the output, which is handed on once a piece is full.
bool TextRewriter::Impl::Emit(std::string_view text) {
  pieces.out.append(text);
  return !pieces.Full() || pieces.Hand();
}

TextRewriter::TextRewriter(const ReplaceTable& table, const CaseMap& case_map,
                           std::int64_t& changes, const OutputSink& sink,
                           std::size_t size_hint, std::size_t piece_size)
    : impl_(std::make_unique<Impl>(table, case_map, changes, sink, size_hint,
                                   piece_size)) {}

TextRewriter::~TextRewriter() = default;

bool TextRewriter::Add(std::string_view chunk) {
  if (chunk.empty()) return true;
  impl_->last_byte = chunk.back();
  if (impl_->by_blocks) return impl_->AddBlocks(chunk);
  return impl_->by_characters ? impl_->AddByCharacters(chunk)
                              : impl_->AddLineByLine(chunk);
}

bool TextRewriter::Finish() {
  if (impl_->by_blocks) {
    if (!impl_->ThroughPasses({}, true)) return false;
    // A last line without a line end has not had its CR LF yet.
    if (impl_->last_byte != '\r' && impl_->last_byte != '\n')
      impl_->pieces.out.append(kLineEnd);
  }
  return impl_->pieces.Hand();
}

bool TextRewriter::WholeLines() const { return !impl_->by_blocks; }

std::optional<std::uint32_t> TextRewriter::UnspellableKey() const {
  if (!impl_->unspellable) return std::nullopt;
  return impl_->table.UnspellableList[*impl_->unspellable].key;
}

bool TakesWholeLines(const ReplaceTable& table, const CaseMap& case_map) {
  return !ByBlocks(table, case_map);
}

bool RewriteText(std::string_view content, const ReplaceTable& table,
                 const CaseMap& case_map, std::int64_t& changes,
                 const OutputSink& sink, std::size_t piece_size) {
  TextRewriter rewriter(table, case_map, changes, sink, content.size(),
                        piece_size);
  return rewriter.Add(content) && rewriter.Finish();
}

std::string RewriteText(std::string_view content, const ReplaceTable& table,
                        const CaseMap& case_map, std::int64_t& changes) {
  std::string whole;
  whole.reserve(content.size() + content.size() / 8 + 2);
  RewriteText(content, table, case_map, changes, [&](std::string_view piece) {
    whole.append(piece);
    return true;
  });
  return whole;
}

}  // namespace textswap
