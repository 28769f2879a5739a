// The changes of a rewrite shown as a unified diff.
//
// A rewrite changes lines in place: line i of the input becomes line i of
// the output, and no line is ever added, removed or moved. The diff is
// therefore taken line by line, not by a longest common subsequence: such a
// search would pair lines that merely happen to be equal (with a -> aa,
// the input "a", "aa" becomes "aa", "aaaa", and it would show the second
// line as unchanged context), where the user needs to see what the table
// did to each line.
//
// The text made, for lines given as pairs (old, new):
//   --- <old label>
//   +++ <new label>
//   @@ -<first>,<count> +<first>,<count> @@
//   followed by the hunk's lines
// The two label lines come first, as a piece of their own (the labels are
// names, the rest is the text's own). Nothing at all when no pair differs. A hunk holds a run of changed pairs
// with up to `context` unchanged lines before and after it; runs whose gap is
// at most 2 * context unchanged lines share one hunk. Within a hunk, each run
// of changed pairs is shown as its old lines ("-" and the line), then its new
// lines ("+" and the line); an unchanged line is " " and the line. Every line
// of the diff ends with "\n". <first> counts lines from 1; ",<count>" is
// left out when the count is 1. Old and new ranges of a hunk are equal.
// Line ends are not part of the lines, so a text whose lines only change
// their line ends shows no change. The one exception: where the old text's
// last line has no line end (the new text's always has one) and a hunk
// shows that line, it is marked as unified diffs mark it, its "-" line
// followed by "\ No newline at end of file" (as context, it becomes a "-"
// line, that mark and a "+" line), so that patch applies the diff to the
// old text as it is.
//
// A hunk is held until it is complete (its header needs its length). One
// that grows past `hunk_limit` bytes is closed after the pair that took it
// there, and the next change starts a new hunk with no context before it,
// so that a file changed on every line is shown with bounded memory. A line
// too long to hold is given as a writer instead (see AddStreamed). A hunk
// cut short before the end keeps no more context before its first change
// than after its last, as patch reads a hunk with less context after it
// as one that ends the file.
//
// The contract a reader of the diff may rely on: the hunks come in line
// order and never overlap; the " " and "-" lines of a hunk are the old lines
// of its range, in order; replacing, in each hunk, those lines by its " "
// and "+" lines, in order, turns the old lines into the new lines.
//
// With `colour`, the lines carry the escape sequences of a terminal:
// "---" and "+++" lines bold, "@@" lines cyan, "-" lines red, "+" lines
// green, each followed by the reset sequence before its "\n".
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace textswap {

struct DiffStyle {
  std::size_t context = 3;
  bool colour = false;
  std::size_t hunk_limit = std::size_t{1} << 20;
};

class UnifiedDiff {
 public:
  // Takes the diff in pieces, in order.
  using Sink = std::function<void(std::string_view)>;

  UnifiedDiff(std::string old_label, std::string new_label, Sink sink,
              DiffStyle style = {});

  // The next line: as it was, and as it is now.
  void Add(std::string_view old_line, std::string_view new_line);

  // Lines too long to hold. Each writer hands its line (without line end)
  // to the sink it is given, in pieces.
  using Writer = std::function<void(const Sink&)>;
  // The next line, unchanged and too long to hold: never shown as
  // context, so the hunk before it closes with the context held, and the
  // next one has none before it.
  void AddUnheld();
  // The next line, changed and too long to hold: shown as it comes, and
  // its hunk closes after it with no context after it. `old_unended`: it
  // is the last line, and has no line end in the old text.
  void AddStreamed(const Writer& old_line, const Writer& new_line,
                   bool old_unended = false);
  // Every line was added: hands on what is held. `old_unended`: the last
  // line added by Add has no line end in the old text.
  void Finish(bool old_unended = false);
  // Whether some pair differed.
  bool Changed() const { return changed_; }

 private:
  void StartHunk();
  void JoinHunk();
  void SendHeader(std::size_t count);
  void SendMarked(char mark, const Writer& line);
  void CloseHunk(std::size_t trailing, bool at_end = false,
                 bool old_unended = false);
  void CloseIfFull();
  void TrimLeading(std::size_t keep);
  void EndRun();
  void Mark(char mark, std::string_view line, std::string& out) const;

  std::string old_label_;
  std::string new_label_;
  Sink sink_;
  DiffStyle style_;
  bool changed_ = false;
  std::size_t line_ = 0;  // lines added so far
  // Unchanged lines after the last change (in a hunk: at most 2 * context;
  // outside one: at most context).
  std::vector<std::string> tail_;
  bool in_hunk_ = false;
  // The hunk grew past hunk_limit with the last pair: it closes before
  // the next, or at Finish, which may still have to mark that pair.
  bool hunk_full_ = false;
  std::size_t hunk_first_ = 0;   // 1-based
  std::size_t last_change_ = 0;  // 1-based
  std::string body_;
  std::vector<std::size_t> leading_;  // bytes of each context line before
                                      // the hunk's first change
  std::string added_;  // "+" lines of the run of changes in progress
};

// The diff of the pairs (old_lines[i], new_lines[i]), as one string; lines
// past the end of the shorter list are left out.
std::string UnifiedDiffOfLines(std::string_view old_label,
                               std::string_view new_label,
                               const std::vector<std::string>& old_lines,
                               const std::vector<std::string>& new_lines,
                               DiffStyle style = {});

}  // namespace textswap
