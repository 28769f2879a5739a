/*
 * Rewrites one source file into its output path, with the user's consent where the output exists.
 * ProcessFile loads and checks the text, settles the overwrite question, streams the rewritten
 * text into an atomic save and commits it, and only then adds to the run's totals and prints the
 * report. The question helpers turn answers into result codes, and an "All" answer is kept in the
 * run state for later files.
 */
#include "replace/process_file.h"

#include <cstdio>
#include <memory>
#include <new>

#include "platform/platform.h"
#include "replace/ask_user.h"
#include "replace/line_model.h"
#include "replace/rewrite.h"

namespace textswap {
namespace {

constexpr std::string_view kRuler = "--------------------------";  // 26

int OverwriteQuestion(const std::string& output_path, RunState& state,
                      FileContext& context) {
  // A new output needs no consent. RewriteAll is looked at before Silent, so with both set an
  // existing file is overwritten.
  if (!platform::OutputExists(output_path)) return ResultYes;
  if (state.RewriteAll) return ResultYes;
  // "N" keeps the loop below from running, so a silent run leaves an existing file alone; "?" is
  // no valid answer and forces the first question.
  std::string answer = state.Silent ? "N" : "?";
  const std::string text = "\n File \"" + output_path +
                           "\" already exists.\n Rewrite it (y-Yes, a-All, "
                           "n-No, c-Cancel)?\n ";
  // The size test is needed because find looks for substrings: an empty answer would be found at 0
  // and "AN" at 1.
  while (answer.size() != 1 || std::string_view("YANC").find(answer) ==
                                   std::string_view::npos) {
    answer = AskUser(context.console, context.case_map, text);
  }
  if (answer == "Y") return ResultYes;
  if (answer == "A") {
    state.RewriteAll = 1;
    return ResultYes;
  }
  if (answer == "C") return ResultCancel;
  return ResultNo;
}

int LoadFailureQuestion(const std::string& source_path, RunState& state,
                        FileContext& context) {
  if (state.RewriteAll) return ResultNo;
  const std::string text =
      " File " + source_path + "\nnot open. Continue (Y/N)?\n ";
  return AskUser(context.console, context.case_map, text) == "Y" ? ResultYes
                                                                 : ResultNo;
}

int SaveFailureQuestion(const std::string& output_path, RunState& state,
                        FileContext& context) {
  // Nothing to take back: a file's changes count only once it is saved.
  if (state.RewriteAll || state.Silent) return ResultYes;
  const std::string text =
      " File " + output_path + "\n not created. Continue (N/Y)?\n ";
  // Any answer but exactly "Y" counts as no.
  return AskUser(context.console, context.case_map, text) == "Y" ? ResultYes
                                                                 : ResultNo;
}

// Reads FileChanges, which therefore has to be set before the call.
void PrintReport(const std::string& output_path, const RunState& state,
                 common::Console& console) {
  console.Write("\n " + output_path + "\n");
  console.Write(" " + std::string(kRuler) + "\n");
  char count[64];
  // The width 5 is a minimum; even a 20-character number makes 43 characters and fits the buffer.
  // The cast matches %lld whatever integer type the field has.
  std::snprintf(count, sizeof count, "    ^---->  %5lld change(s)\n",
                static_cast<long long>(state.FileChanges));
  console.Write(count);
}

}  // namespace

int ProcessFile(const std::string& source_path, const std::string& output_path,
                RunState& state, FileContext& context) {
  std::optional<std::string> content = platform::LoadFile(source_path);
  if (!content || !IsText(*content)) {
    const int result = LoadFailureQuestion(source_path, state, context);
    if (result == ResultYes) ++state.FailedFiles;
    return result;
  }

  // Asked only after the source has proved readable, so nobody is asked about overwriting for a
  // file that cannot be used.
  const int overwrite = OverwriteQuestion(output_path, state, context);
  // Declining skips this file without counting it as failed, and the result is still ResultYes.
  if (overwrite == ResultNo) return ResultYes;
  if (overwrite == ResultCancel) return ResultCancel;

  // Cleared first, so that a failed save does not leave the previous file's count here.
  state.FileChanges = 0;
  bool saved = false;
  std::int64_t changes = 0;
  try {
    // The output goes to the save as it is made, so that a large file's
    // output is never held whole.
    const std::unique_ptr<platform::AtomicSave> save =
        platform::BeginSave(output_path);
    // The order of the && chain matters: without a save nothing is rewritten, and Commit is
    // reached only when RewriteText has returned true.
    saved = save &&
            RewriteText(*content, state, context.case_map, changes,
                        [&save](std::string_view piece) {
                          return save->Write(piece);
                        }) &&
            save->Commit();
  } catch (const std::bad_alloc&) {
    // Names the file that was being rewritten, which a bare bad_alloc cannot; main prints that
    // name.
    throw RewriteFailure(source_path);
  }

  if (!saved) {
    const int result = SaveFailureQuestion(output_path, state, context);
    // Counted only when the run goes on; otherwise the result itself tells the caller.
    if (result == ResultYes) ++state.FailedFiles;
    return result;
  }
  // The local count reaches the state only here, after the commit, so the totals cover saved files
  // alone.
  state.FileChanges = changes;
  state.TotalChanges += changes;
  ++state.FileCount;
  if (!state.Silent) PrintReport(output_path, state, context.console);
  return ResultYes;
}

}  // namespace textswap
