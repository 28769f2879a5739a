#include "replace/run/preview.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "replace/engine/line_model.h"
#include "replace/engine/rewrite.h"
#include "replace/run/line_chunks.h"
#include "replace/run/text_input.h"
#include "replace/run/unified_diff.h"

namespace textswap {
namespace {

// Longer lines are read again rather than held, in the diff and in the
// rewrite beside it.
constexpr std::uint64_t kHeldLine = kChunkSize;

// The lines of an output text, each of which ends with CR LF.
std::vector<std::string_view> OutputLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(kLineEnd, at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + kLineEnd.size();
  }
  return lines;
}

// Hands each line of a chunk of whole lines to `diff` with its rewrite.
void AddChunk(std::string_view chunk, const ReplaceTable& table,
              const CaseMap& case_map, UnifiedDiff& diff,
              std::int64_t& changes) {
  std::vector<std::string_view> old_lines;
  std::string_view line;
  for (std::size_t pos = 0; NextLine(chunk, pos, line);)
    old_lines.push_back(line);
  const std::string out = RewriteText(chunk, table, case_map, changes);
  const std::vector<std::string_view> new_lines = OutputLines(out);
  if (new_lines.size() == old_lines.size()) {
    for (std::size_t i = 0; i < old_lines.size(); ++i)
      diff.Add(old_lines[i], new_lines[i]);
    return;
  }
  // A replacement holds a CR LF: the lines are taken one at a time, so
  // that each is shown beside its own rewrite.
  for (std::string_view old_line : old_lines) {
    std::int64_t counted_already = 0;
    std::string one = RewriteText(old_line, table, case_map, counted_already);
    one.resize(one.size() - kLineEnd.size());
    diff.Add(old_line, one);
  }
}

// A forward-only reader of the file, opened when first needed: a long line
// is read again by one of these for each thing done with it.
class Cursor {
 public:
  // Reads the text of `path` as `encoding` takes it.
  Cursor(const std::string& path, Encoding encoding)
      : path_(path), encoding_(encoding) {}

  // Hands `length` bytes from `offset` on to `take`, in pieces. `offset`
  // must not be before where the last call ended.
  bool Read(std::uint64_t offset, std::uint64_t length,
            const std::function<void(std::string_view)>& take,
            platform::Error& error) {
    if (!input_) {
      file_ = platform::OpenInput(path_, &error);
      if (!file_) return false;
      input_.emplace(*file_, ChoiceFor(encoding_));
      buffer_.resize(kPieceSize);
    }
    while (at_ < offset + length) {
      const std::uint64_t want =
          at_ < offset ? offset - at_ : offset + length - at_;
      const std::int64_t got = input_->Read(
          buffer_.data(), static_cast<std::size_t>(
                              std::min<std::uint64_t>(want, buffer_.size())));
      if (got <= 0) {
        error = got < 0 ? input_->error()
                        : platform::Error{platform::Error::kChangedSize};
        return false;
      }
      if (at_ >= offset) take({buffer_.data(), static_cast<std::size_t>(got)});
      at_ += static_cast<std::uint64_t>(got);
    }
    return true;
  }

 private:
  static constexpr std::size_t kPieceSize = std::size_t{64} << 10;
  const std::string& path_;
  Encoding encoding_;
  std::unique_ptr<platform::InputFile> file_;
  std::optional<TextInput> input_;
  std::uint64_t at_ = 0;
  std::string buffer_;
};

// Feeds one line to a rewriter: in pieces, or whole where the rewriter
// takes whole lines only (a double-byte code page), as a real run holds it.
bool RewriteLine(Cursor& cursor, const LongLine& line,
                 const ReplaceTable& table, const CaseMap& case_map,
                 std::int64_t& changes, const OutputSink& sink,
                 platform::Error& error) {
  TextRewriter rewriter(table, case_map, changes, sink,
                        static_cast<std::size_t>(line.length));
  if (rewriter.WholeLines()) {
    std::string whole;
    if (!cursor.Read(
            line.offset, line.length,
            [&whole](std::string_view piece) { whole.append(piece); }, error))
      return false;
    rewriter.Add(whole);
  } else if (!cursor.Read(
                 line.offset, line.length,
                 [&rewriter](std::string_view piece) { rewriter.Add(piece); },
                 error)) {
    return false;
  }
  rewriter.Finish();
  return true;
}

// The long lines' readers, one per use, so that each only goes forward.
struct LongLineReaders {
  LongLineReaders(const std::string& path, Encoding encoding)
      : fed(path, encoding),
        compared(path, encoding),
        old_shown(path, encoding),
        new_shown(path, encoding) {}
  Cursor fed, compared, old_shown, new_shown;
};

// Judges and shows one long line without holding it: its rewrite is
// compared with it as it comes, then, if it differs, both are read again
// into the diff.
bool AddLongLine(const LongLine& line, LongLineReaders& readers,
                 const ReplaceTable& table, const CaseMap& case_map,
                 UnifiedDiff& diff, std::int64_t& changes,
                 platform::Error& error) {
  // The rewrite is the line and CR LF when nothing changed.
  const std::uint64_t same_size = line.length + kLineEnd.size();
  std::uint64_t made = 0;
  bool same = true;
  std::string old_piece;
  platform::Error compare_error;
  const OutputSink compare = [&](std::string_view piece) {
    if (!same) return true;
    if (made + piece.size() > same_size) {
      same = false;
      return true;
    }
    const std::uint64_t in_line =
        made < line.length
            ? std::min<std::uint64_t>(piece.size(), line.length - made)
            : 0;
    old_piece.clear();
    if (in_line > 0 &&
        !readers.compared.Read(
            line.offset + made, in_line,
            [&old_piece](std::string_view p) { old_piece.append(p); },
            compare_error))
      return false;
    same = piece.substr(0, in_line) == old_piece &&
           (in_line == piece.size() ||
            piece.substr(in_line) ==
                kLineEnd.substr(made + in_line - line.length));
    made += piece.size();
    return true;
  };
  if (!RewriteLine(readers.fed, line, table, case_map, changes, compare, error))
    return false;
  if (compare_error.kind != platform::Error::kNone) {
    error = compare_error;
    return false;
  }
  if (same && made == same_size) {
    diff.AddUnheld();
    return true;
  }
  bool read = true;
  // Only the last line of a file can have no line end.
  diff.AddStreamed(
      [&](const UnifiedDiff::Sink& sink) {
        read = readers.old_shown.Read(line.offset, line.length, sink, error);
      },
      [&](const UnifiedDiff::Sink& sink) {
        // Without the line end that closes the rewrite.
        std::string held;
        std::int64_t counted_already = 0;
        const OutputSink show = [&](std::string_view piece) {
          held.append(piece);
          if (held.size() > kLineEnd.size()) {
            sink(std::string_view(held).substr(0,
                                               held.size() - kLineEnd.size()));
            held.erase(0, held.size() - kLineEnd.size());
          }
          return true;
        };
        read = read && RewriteLine(readers.new_shown, line, table, case_map,
                                   counted_already, show, error);
      },
      line.end == 0);
  return read;
}

}  // namespace

bool ReadsAsText(const std::string& path, const TextTables& tables,
                 Context& context, Encoding& encoding,
                 std::vector<LongLine>& long_lines, platform::Error& error) {
  const std::unique_ptr<platform::InputFile> input =
      platform::OpenInput(path, &error);
  if (!input) return false;
  TextChunks chunks(*input, tables.Choice, context.input_buffer);
  std::string_view chunk;
  std::uint64_t offset = 0;  // of the chunk
  LongLine line;             // the line in progress
  while (chunks.Next(chunk)) {
    LineEnds ends(chunk);
    for (std::size_t pos = 0; pos < chunk.size();) {
      const std::size_t end = ends.Find(pos);
      line.length += end - pos;
      if (end == chunk.size()) break;
      const std::size_t next = ends.Skip(end);
      line.end = next - end;
      if (line.length > kHeldLine) long_lines.push_back(line);
      line = {offset + next, 0, 0};
      pos = next;
    }
    offset += chunk.size();
  }
  if (line.length > kHeldLine) long_lines.push_back(line);
  encoding = chunks.encoding();
  if (!chunks.Failed()) return true;
  error = chunks.error();
  return false;
}

std::optional<std::uint32_t> UnspellableUsed(const std::string& path,
                                             const TextTables& tables,
                                             Encoding encoding,
                                             Context& context,
                                             platform::Error& error) {
  const ReplaceTable& table = tables.For(encoding);
  if (table.UnspellableList.empty()) return std::nullopt;
  const std::unique_ptr<platform::InputFile> input =
      platform::OpenInput(path, &error);
  if (!input) return std::nullopt;
  TextChunks chunks(*input, ChoiceFor(encoding), context.input_buffer,
                    kChunkSize, [&table, &context](Encoding) {
                      return TakesWholeLines(table, context.case_map);
                    });
  std::int64_t changes = 0;
  const OutputSink discard = [](std::string_view) { return true; };
  TextRewriter rewriter(table, context.case_map, changes,
                        discard, static_cast<std::size_t>(input->Size()));
  std::string_view chunk;
  bool going = true;
  while (going && chunks.Next(chunk)) going = rewriter.Add(chunk);
  if (going) rewriter.Finish();
  return rewriter.UnspellableKey();
}

bool ShowChanges(const std::string& source_path, const std::string& output_path,
                 const std::vector<LongLine>& long_lines,
                 const TextTables& tables, Encoding encoding,
                 const RunState& state, Context& context, std::int64_t& changes,
                 platform::Error& error) {
  const std::unique_ptr<platform::InputFile> input =
      platform::OpenInput(source_path, &error);
  if (!input) return false;
  const ReplaceTable& table = tables.For(encoding);
  const CaseMap& case_map = context.case_map;
  DiffStyle style;
  style.colour = state.DiffColour;
  UnifiedDiff diff(
      source_path, output_path,
      // Set apart by a blank line, as each report is, from what came
      // before: a report, or a question's prompt. The first piece is the
      // two lines of the names, the program's text; the rest is the
      // file's, in the encoding the engine read it in (a UTF-16 file's as
      // UTF-8).
      [&context, first = true,
       shown =
           KindOf(encoding) == TextKind::kAnsi
               ? common::TextEncoding::kAnsi
               : common::TextEncoding::kUtf8](std::string_view piece) mutable {
        if (first) {
          context.console.Write("\n");
          context.console.Write(piece);
        } else {
          context.console.WriteFileText(piece, shown);
        }
        first = false;
      },
      style);
  LongLineReaders readers(source_path, encoding);
  auto next_long = long_lines.begin();
  // Lines are cut anywhere, so that a long line never fills the buffer;
  // the start of a short line cut off is carried to the next chunk.
  TextChunks chunks(*input, ChoiceFor(encoding), context.input_buffer);
  std::string carried;
  std::uint64_t skipping = 0;  // what is left of a long line
  std::uint64_t offset = 0;    // of the chunk
  std::string_view chunk;
  while (chunks.Next(chunk)) {
    for (std::size_t pos = 0; pos < chunk.size();) {
      if (skipping > 0) {
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(skipping, chunk.size() - pos));
        pos += n;
        skipping -= n;
        continue;
      }
      if (carried.empty() && next_long != long_lines.end() &&
          next_long->offset == offset + pos) {
        if (!AddLongLine(*next_long, readers, table, case_map, diff, changes,
                         error))
          return false;
        skipping = next_long->length + next_long->end;
        ++next_long;
        continue;
      }
      // Up to the next long line, which starts after a line end.
      std::size_t stop = chunk.size();
      if (next_long != long_lines.end() &&
          next_long->offset < offset + chunk.size())
        stop = static_cast<std::size_t>(next_long->offset - offset);
      const std::string_view part = chunk.substr(pos, stop - pos);
      if (!carried.empty()) {
        const std::size_t end = part.find_first_of("\r\n");
        if (end == std::string_view::npos) {
          carried.append(part);
          pos = stop;
          continue;
        }
        const std::size_t next =
            end + (part.substr(end, 2) == kLineEnd ? 2 : 1);
        carried.append(part.substr(0, next));
        AddChunk(carried, table, case_map, diff, changes);
        carried.clear();
        pos += next;
        continue;
      }
      const std::size_t last = part.find_last_of("\r\n");
      const std::size_t whole = last == std::string_view::npos ? 0 : last + 1;
      if (whole > 0)
        AddChunk(part.substr(0, whole), table, case_map, diff, changes);
      carried.assign(part.substr(whole));
      pos = stop;
    }
    offset += chunk.size();
  }
  // What is carried at the end is a last line without a line end.
  if (!chunks.Failed() && !carried.empty())
    AddChunk(carried, table, case_map, diff, changes);
  diff.Finish(!carried.empty());
  if (!chunks.Failed()) return true;
  error = chunks.error();
  return false;
}

}  // namespace textswap
