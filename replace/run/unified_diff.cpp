/*
 * Turns pairs of old and new lines into the pieces of a unified diff, handed to a sink. Unchanged
 * lines wait in tail_ until a change opens or continues a hunk; the hunk then gathers in body_,
 * with the "+" lines of the current run apart in added_, and goes out behind its header once its
 * length is known. The line numbers in line_, hunk_first_ and last_change_ give that length.
 * Finish has to come last, as it sends the hunk still held.
 */
#include "replace/run/unified_diff.h"

#include <algorithm>
#include <utility>

namespace textswap {
namespace {

constexpr std::string_view kReset = "\x1b[m";
constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kCyan = "\x1b[36m";
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kGreen = "\x1b[32m";
constexpr std::string_view kNoLineEnd = "\\ No newline at end of file\n";

// Range(2, 7) gives "2,7" and Range(3, 1) gives "3".
std::string Range(std::size_t first, std::size_t count) {
  std::string range = std::to_string(first);
  if (count != 1) range += "," + std::to_string(count);
  return range;
}

void AppendLine(std::string_view start, std::string_view text, bool colour,
                std::string& out) {
  if (colour) out.append(start);
  out.append(text);
  if (colour) out.append(kReset);
  out.push_back('\n');
}

}  // namespace

UnifiedDiff::UnifiedDiff(std::string old_label, std::string new_label,
                         Sink sink, DiffStyle style)
    : old_label_(std::move(old_label)),
      new_label_(std::move(new_label)),
      sink_(std::move(sink)),
      style_(style) {}

void UnifiedDiff::Mark(char mark, std::string_view line,
                       std::string& out) const {
  const std::string_view colour = mark == '-'   ? kRed
                                  : mark == '+' ? kGreen
                                                : std::string_view();
  if (style_.colour && !colour.empty()) out.append(colour);
  out.push_back(mark);
  out.append(line);
  if (style_.colour && !colour.empty()) out.append(kReset);
  out.push_back('\n');
}

void UnifiedDiff::Add(std::string_view old_line, std::string_view new_line) {
  // A full hunk must close before this line is counted or kept, while the last pair added is still
  // its last change.
  CloseIfFull();
  ++line_;
  const std::size_t context = style_.context;
  if (old_line == new_line) {
    tail_.emplace_back(old_line);
    // With a context of 3, the seventh unchanged line closes the hunk: three lines end it, and the
    // last three stay in tail_ for the next one.
    if (in_hunk_ && tail_.size() > 2 * context) CloseHunk(context);
    if (!in_hunk_ && tail_.size() > context) tail_.erase(tail_.begin());
    return;
  }
  JoinHunk();
  Mark('-', old_line, body_);
  Mark('+', new_line, added_);
  last_change_ = line_;
  // Context and "-" lines count through body_, "+" lines through added_.
  hunk_full_ = body_.size() + added_.size() >= style_.hunk_limit;
}

void UnifiedDiff::CloseIfFull() {
  if (!hunk_full_) return;
  hunk_full_ = false;
  // The last pair was a change, so tail_ is empty; with no context after it, the hunk also loses
  // the context before it.
  CloseHunk(0);
}

void UnifiedDiff::AddUnheld() {
  CloseIfFull();
  if (in_hunk_) CloseHunk(style_.context);
  // StartHunk takes the lines in tail_ to be the ones directly before the change, so nothing from
  // before the unheld line may stay.
  tail_.clear();
  ++line_;
}

void UnifiedDiff::AddStreamed(const Writer& old_line, const Writer& new_line,
                              bool old_unended) {
  CloseIfFull();
  ++line_;
  JoinHunk();
  last_change_ = line_;
  TrimLeading(0);
  // The hunk ends with this line, so its length is known before the line is written and the header
  // can go first.
  SendHeader(line_ - hunk_first_ + 1);
  sink_(body_);
  body_.clear();
  SendMarked('-', old_line);
  if (old_unended) sink_(kNoLineEnd);
  sink_(added_);
  added_.clear();
  SendMarked('+', new_line);
  in_hunk_ = false;
}

void UnifiedDiff::SendMarked(char mark, const Writer& line) {
  std::string start;
  if (style_.colour) start.append(mark == '-' ? kRed : kGreen);
  start.push_back(mark);
  sink_(start);
  line(sink_);
  sink_(style_.colour ? std::string(kReset) + "\n" : std::string("\n"));
}

void UnifiedDiff::JoinHunk() {
  if (!in_hunk_) {
    StartHunk();
  } else if (!tail_.empty()) {
    // The "+" lines of the run before must enter body_ ahead of the unchanged lines that followed
    // them.
    EndRun();
    for (const std::string& line : tail_) Mark(' ', line, body_);
    tail_.clear();
  }
}

void UnifiedDiff::SendHeader(std::size_t count) {
  const std::string range = Range(hunk_first_, count);
  std::string header;
  AppendLine(kCyan, "@@ -" + range + " +" + range + " @@", style_.colour,
             header);
  sink_(header);
}

void UnifiedDiff::StartHunk() {
  if (!changed_) {
    std::string head;
    AppendLine(kBold, "--- " + old_label_, style_.colour, head);
    AppendLine(kBold, "+++ " + new_label_, style_.colour, head);
    sink_(head);
  }
  changed_ = true;
  in_hunk_ = true;
  hunk_first_ = line_ - tail_.size();
  leading_.clear();
  for (const std::string& line : tail_) {
    const std::size_t before = body_.size();
    Mark(' ', line, body_);
    leading_.push_back(body_.size() - before);
  }
  tail_.clear();
}

void UnifiedDiff::TrimLeading(std::size_t keep) {
  if (leading_.size() <= keep) return;
  const std::size_t drop = leading_.size() - keep;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < drop; ++i) bytes += leading_[i];
  // The leading context sits at the front of body_, so it can be cut even after changes were
  // appended. Keeping one of " 2", " 3", " 4" erases 6 bytes and moves hunk_first_ from 2 to 4.
  body_.erase(0, bytes);
  hunk_first_ += drop;
  leading_.erase(leading_.begin(),
                 leading_.begin() + static_cast<std::ptrdiff_t>(drop));
}

void UnifiedDiff::EndRun() {
  body_.append(added_);
  added_.clear();
}

void UnifiedDiff::CloseHunk(std::size_t trailing, bool at_end,
                            bool old_unended) {
  // The "-" lines of the run are in body_, its "+" lines still apart.
  if (old_unended && last_change_ == line_) body_.append(kNoLineEnd);
  EndRun();
  trailing = std::min(trailing, tail_.size());
  // patch takes a hunk with less context after than before it for the
  // end of the file: one cut short keeps no more before it.
  if (!at_end) TrimLeading(trailing);
  for (std::size_t i = 0; i < trailing; ++i) {
    // tail_[i] is line last_change_ + i + 1 of the text, so this finds the old text's last line.
    if (old_unended && last_change_ + i + 1 == line_) {
      // Unchanged but for the line end the new text gives it.
      Mark('-', tail_[i], body_);
      body_.append(kNoLineEnd);
      Mark('+', tail_[i], body_);
    } else {
      Mark(' ', tail_[i], body_);
    }
  }
  SendHeader(last_change_ + trailing - hunk_first_ + 1);
  sink_(body_);
  body_.clear();
  in_hunk_ = false;
  // What follows the trailing context may lead into the next hunk.
  tail_.erase(tail_.begin(),
              tail_.begin() + static_cast<std::ptrdiff_t>(trailing));
  if (tail_.size() > style_.context)
    tail_.erase(tail_.begin(),
                tail_.end() - static_cast<std::ptrdiff_t>(style_.context));
}

void UnifiedDiff::Finish(bool old_unended) {
  // A full hunk closes as a cut one, without context before its first change; otherwise at_end
  // keeps that context. If no hunk is open, nothing is sent.
  if (hunk_full_) {
    hunk_full_ = false;
    CloseHunk(0, false, old_unended);
  } else if (in_hunk_) {
    CloseHunk(style_.context, true, old_unended);
  }
  tail_.clear();
}

std::string UnifiedDiffOfLines(std::string_view old_label,
                               std::string_view new_label,
                               const std::vector<std::string>& old_lines,
                               const std::vector<std::string>& new_lines,
                               DiffStyle style) {
  std::string out;
  UnifiedDiff diff(
      std::string(old_label), std::string(new_label),
      [&out](std::string_view piece) { out.append(piece); }, style);
  const std::size_t n = std::min(old_lines.size(), new_lines.size());
  for (std::size_t i = 0; i < n; ++i) diff.Add(old_lines[i], new_lines[i]);
  diff.Finish();
  return out;
}

}  // namespace textswap
