#include "replace/preview.h"

#include <memory>
#include <string_view>
#include <vector>

#include "replace/line_chunks.h"
#include "replace/line_model.h"
#include "replace/rewrite.h"
#include "replace/unified_diff.h"

namespace textswap {
namespace {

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
void AddChunk(std::string_view chunk, const RunState& state,
              const CaseMap& case_map, UnifiedDiff& diff,
              std::int64_t& changes) {
  std::vector<std::string_view> old_lines;
  std::string_view line;
  for (std::size_t pos = 0; NextLine(chunk, pos, line);)
    old_lines.push_back(line);
  const std::string out = RewriteText(chunk, state, case_map, changes);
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
    std::string one = RewriteText(old_line, state, case_map, counted_already);
    one.resize(one.size() - kLineEnd.size());
    diff.Add(old_line, one);
  }
}

}  // namespace

bool ReadsAsText(const std::string& path, Context& context,
                 platform::Error& error) {
  const std::unique_ptr<platform::InputFile> input =
      platform::OpenInput(path, &error);
  if (!input) return false;
  LineChunks chunks(*input, context.input_buffer, kChunkSize, false);
  std::string_view lines;
  while (chunks.Next(lines)) {
  }
  if (!chunks.Failed()) return true;
  error = chunks.error();
  return false;
}

bool ShowChanges(const std::string& source_path, const std::string& output_path,
                 const RunState& state, Context& context, std::int64_t& changes,
                 platform::Error& error) {
  const std::unique_ptr<platform::InputFile> input =
      platform::OpenInput(source_path, &error);
  if (!input) return false;
  DiffStyle style;
  style.colour = state.DiffColour;
  UnifiedDiff diff(
      source_path, output_path,
      // Set apart by a blank line, as each report is, from what came
      // before: a report, or a question's prompt.
      [&context, first = true](std::string_view piece) mutable {
        if (first) context.console.Write("\n");
        first = false;
        context.console.Write(piece);
      },
      style);
  LineChunks chunks(*input, context.input_buffer, kChunkSize, true);
  std::string_view lines;
  while (chunks.Next(lines))
    AddChunk(lines, state, context.case_map, diff, changes);
  diff.Finish();
  if (!chunks.Failed()) return true;
  error = chunks.error();
  return false;
}

}  // namespace textswap
