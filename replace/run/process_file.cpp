#include "replace/run/process_file.h"

#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#include "platform/platform.h"
#include "replace/engine/line_model.h"
#include "replace/engine/rewrite.h"
#include "replace/run/ask_user.h"
#include "replace/run/line_chunks.h"
#include "replace/run/preview.h"

namespace textswap {
namespace {

constexpr std::string_view kRuler = "--------------------------";  // 26

int OverwriteQuestion(const std::string& output_path, RunState& state,
                      Context& context) {
  if (!platform::OutputExists(output_path)) return ResultYes;
  if (state.RewriteAll) return ResultYes;
  std::string answer = state.Silent ? "N" : "?";
  const std::string text = "\n File \"" + output_path +
                           "\" already exists.\n Rewrite it (y-Yes, a-All, "
                           "n-No, c-Cancel)?\n ";
  while (answer.size() != 1 ||
         std::string_view("YANC").find(answer) == std::string_view::npos) {
    answer = AskUser(context.console, context.case_map, text);
  }
  if (answer == "Y") return ResultYes;
  if (answer == "A") {
    state.RewriteAll = true;
    return ResultYes;
  }
  if (answer == "C") return ResultCancel;
  return ResultNo;
}

int LoadFailureQuestion(const std::string& source_path, RunState& state,
                        Context& context) {
  if (state.RewriteAll) return ResultNo;
  const std::string text =
      " File " + source_path + "\nnot open. Continue (Y/N)?\n ";
  return AskUser(context.console, context.case_map, text) == "Y" ? ResultYes
                                                                 : ResultNo;
}

int SaveFailureQuestion(const std::string& output_path, RunState& state,
                        Context& context) {
  // Nothing to take back: a file's changes count only once it is saved.
  if (state.RewriteAll || state.Silent) return ResultYes;
  const std::string text =
      " File " + output_path + "\n not created. Continue (N/Y)?\n ";
  return AskUser(context.console, context.case_map, text) == "Y" ? ResultYes
                                                                 : ResultNo;
}

void PrintReport(const std::string& output_path, const RunState& state,
                 common::Console& console) {
  console.Write("\n " + output_path + "\n");
  console.Write(" " + std::string(kRuler) + "\n");
  char count[64];
  std::snprintf(count, sizeof count, "    ^---->  %5lld change(s)\n",
                static_cast<long long>(state.FileChanges));
  console.Write(count);
}

}  // namespace

Ending RewriteIntoSave(platform::InputFile& input, platform::AtomicSave* save,
                       const ReplaceTable& table, const CaseMap& case_map,
                       std::string& input_buffer, std::int64_t& changes) {
  TextRewriter rewriter(
      table, case_map, changes,
      [save](std::string_view piece) { return save->Write(piece); },
      static_cast<std::size_t>(input.Size()));
  LineChunks chunks(input, input_buffer, kChunkSize, rewriter.WholeLines());
  std::string_view lines;
  bool written = save != nullptr;
  while (written && chunks.Next(lines)) written = rewriter.Add(lines);
  // A load failure further on comes first, as if the file had been
  // loaded before it was written.
  while (!written && chunks.Next(lines)) {
  }
  if (chunks.Failed()) return {Ending::kNotLoaded, chunks.error()};
  if (!save) return {Ending::kNotSaved};
  if (!written || !rewriter.Finish()) return {Ending::kNotSaved, save->error()};
  return {Ending::kWritten};
}

void TrimInputBuffer(std::string& buffer) {
  if (buffer.size() > kChunkSize) std::string().swap(buffer);
}

int CountWritten(const std::string& output_path, std::int64_t changes,
                 RunState& state, Context& context) {
  state.FileChanges = changes;
  state.TotalChanges += changes;
  ++state.FileCount;
  if (!state.Silent) PrintReport(output_path, state, context.console);
  return ResultYes;
}

std::string OutputKey(const std::string& path, const Context& context) {
  return context.path_style.windows ? context.case_map.Upper(path) : path;
}

void NoteWritten(const std::string& output_path,
                 std::optional<platform::FileId> saved,
                 const std::optional<platform::FileId>& input,
                 RunState& state) {
  if (!saved) {
    if (const auto output = platform::StampFile(output_path))
      saved = output->id;
  }
  if (saved && saved->Known() && *saved != input)
    state.WrittenFiles.insert(*saved);
}

int ProcessOnce(const std::string& source_path, const std::string& output_path,
                const ReplaceTable& table, RunState& state, Context& context) {
  const std::optional<platform::FileStamp> input =
      platform::StampFile(source_path);
  if (input && input->id.Known()) {
    // The output as the save reaches it, so that a symlink to a file
    // already taken is the same output in a dry run too, where the file
    // keeps its identity; a hard link is not.
    std::string output_key =
        OutputKey(platform::FinalPath(output_path), context);
    if (state.WrittenFiles.contains(input->id) ||
        !state.TakenInputs.emplace(input->id, std::move(output_key)).second)
      return ResultYes;
  }
  const std::int64_t written_before = state.FileCount;
  std::optional<platform::FileId> saved;
  const int result =
      ProcessFile(source_path, output_path, table, state, context, &saved);
  if (state.FileCount != written_before) {
    NoteWritten(output_path, saved,
                input ? std::optional(input->id) : std::nullopt, state);
  }
  return result;
}

namespace {

// Rewrites the input into the save as it is read, so that a large file is
// never held whole nor read twice into memory. Only where no overwrite
// question can come: the load must be judged before that question.
Ending RewriteAsRead(const std::string& source_path,
                     const std::string& output_path, const ReplaceTable& table,
                     Context& context, std::int64_t& changes,
                     std::optional<platform::FileId>& saved) {
  platform::Error error;
  std::unique_ptr<platform::InputFile> input =
      platform::OpenInput(source_path, &error);
  if (!input) return {Ending::kNotLoaded, error};
  const std::unique_ptr<platform::AtomicSave> save =
      platform::BeginSave(output_path, &error);
  Ending ending = RewriteIntoSave(*input, save.get(), table, context.case_map,
                                  context.input_buffer, changes);
  if (ending.kind == Ending::kNotSaved && !save) ending.error = error;
  if (ending.kind != Ending::kWritten) return ending;
  // Closed before the save takes the path: in place, Windows refuses to
  // replace a file that is open.
  input.reset();
  if (!save->Commit()) return {Ending::kNotSaved, save->error()};
  saved = save->Id();
  return {Ending::kWritten};
}

// Whether a save found the disk full while the work ahead held room for
// later files, which it has now given up.
bool OutOfRoomForNow(const Ending& ending, Context& context) {
  return ending.kind == Ending::kNotSaved &&
         platform::IsOutOfSpace(ending.error) && context.make_room &&
         context.make_room();
}

// The whole content of a file that can be taken as text.
std::optional<std::string> LoadText(const std::string& path,
                                    platform::Error& error) {
  std::optional<std::string> content = platform::LoadFile(path, &error);
  if (content && !IsText(*content)) {
    error = {platform::Error::kNotText};
    content.reset();
  }
  return content;
}

int AskAfterFailedSave(const std::string& output_path,
                       const platform::Error& error, RunState& state,
                       Context& context) {
  Complain(context.console, output_path, platform::ErrorText(error));
  state.FileChanges = 0;
  const int result = SaveFailureQuestion(output_path, state, context);
  if (result == ResultYes) ++state.Failures;
  return result;
}

int AskAfterFailedLoad(const std::string& source_path,
                       const platform::Error& error, RunState& state,
                       Context& context) {
  Complain(context.console, source_path, platform::ErrorText(error));
  const int result = LoadFailureQuestion(source_path, state, context);
  if (result == ResultYes) ++state.Failures;
  return result;
}

// A file's rewrite counted and reported, or its failure told and asked
// about.
int Conclude(const Ending& ending, const std::string& source_path,
             const std::string& output_path, std::int64_t changes,
             RunState& state, Context& context) {
  switch (ending.kind) {
    case Ending::kWritten:
      return CountWritten(output_path, changes, state, context);
    case Ending::kNotLoaded:
      return AskAfterFailedLoad(source_path, ending.error, state, context);
    case Ending::kNotSaved:
      break;
  }
  return AskAfterFailedSave(output_path, ending.error, state, context);
}

// The dry run's course through a file: the real run's, with the changes
// shown where the save would be (kWritten), as if every overwrite question
// were answered y. Nothing where -s leaves the output alone.
std::optional<Ending> ShowOrJudge(const std::string& source_path,
                                  const std::string& output_path,
                                  const ReplaceTable& table, RunState& state,
                                  Context& context, std::int64_t& changes) {
  platform::Error error;
  // Judged whole first, as the load before the question is: nothing is
  // shown of a file that cannot be read.
  std::vector<LongLine> long_lines;
  if (!ReadsAsText(source_path, context, long_lines, error))
    return Ending{Ending::kNotLoaded, error};
  // -s leaves an existing output alone, and one this run would have
  // written by now.
  const std::string output_key = OutputKey(output_path, context);
  if (state.Silent && !state.RewriteAll &&
      (platform::OutputExists(output_path) ||
       state.PreviewedOutputs.contains(output_key)))
    return std::nullopt;
  // A save that would be refused is the real run's failed save, and
  // nothing of the file is shown.
  if (!platform::SaveWouldBegin(output_path, &error))
    return Ending{Ending::kNotSaved, error};
  if (!ShowChanges(source_path, output_path, long_lines, table, state, context,
                   changes, error))
    return Ending{Ending::kNotLoaded, error};
  state.PreviewedOutputs.insert(output_key);
  return Ending{Ending::kWritten};
}

int Preview(const std::string& source_path, const std::string& output_path,
            const ReplaceTable& table, RunState& state, Context& context) {
  std::int64_t changes = 0;
  std::optional<Ending> ending;
  try {
    ending =
        ShowOrJudge(source_path, output_path, table, state, context, changes);
  } catch (const std::bad_alloc&) {
    throw RewriteFailure(source_path);
  }
  TrimInputBuffer(context.input_buffer);
  if (!ending) return ResultYes;
  return Conclude(*ending, source_path, output_path, changes, state, context);
}

}  // namespace

int ProcessFile(const std::string& source_path, const std::string& output_path,
                const ReplaceTable& table, RunState& state, Context& context,
                std::optional<platform::FileId>* saved_to) {
  if (state.DryRun)
    return Preview(source_path, output_path, table, state, context);
  std::optional<platform::FileId> saved_id;
  if (state.RewriteAll || !platform::OutputExists(output_path)) {
    std::int64_t changes = 0;
    Ending ending;
    try {
      ending = RewriteAsRead(source_path, output_path, table, context, changes,
                             saved_id);
      if (OutOfRoomForNow(ending, context)) {
        changes = 0;
        ending = RewriteAsRead(source_path, output_path, table, context,
                               changes, saved_id);
      }
    } catch (const std::bad_alloc&) {
      throw RewriteFailure(source_path);
    }
    TrimInputBuffer(context.input_buffer);
    if (saved_to) *saved_to = saved_id;
    return Conclude(ending, source_path, output_path, changes, state, context);
  }

  // Taken before the load: a change during the load shows too.
  const std::optional<platform::FileStamp> read =
      platform::StampFile(source_path);
  platform::Error error;
  std::optional<std::string> content = LoadText(source_path, error);
  if (!content) return AskAfterFailedLoad(source_path, error, state, context);

  const int overwrite = OverwriteQuestion(output_path, state, context);
  if (overwrite == ResultNo) return ResultYes;
  if (overwrite == ResultCancel) return ResultCancel;
  // The answer was about replacing the file, not about the text read
  // before the question: an edit saved while it waited is what gets
  // rewritten.
  if (platform::StampFile(source_path) != read) {
    content = LoadText(source_path, error);
    if (!content) return AskAfterFailedLoad(source_path, error, state, context);
  }

  bool saved = false;
  std::int64_t changes = 0;
  try {
    // The output goes to the save as it is made, so that a large file's
    // output is never held whole.
    const auto save_text = [&] {
      changes = 0;
      const std::unique_ptr<platform::AtomicSave> save =
          platform::BeginSave(output_path, &error);
      saved = save &&
              RewriteText(*content, table, context.case_map, changes,
                          [&save](std::string_view piece) {
                            return save->Write(piece);
                          }) &&
              save->Commit();
      if (save && !saved) error = save->error();
      if (saved) saved_id = save->Id();
    };
    save_text();
    if (!saved && OutOfRoomForNow({Ending::kNotSaved, error}, context))
      save_text();
  } catch (const std::bad_alloc&) {
    throw RewriteFailure(source_path);
  }

  if (!saved) return AskAfterFailedSave(output_path, error, state, context);
  if (saved_to) *saved_to = saved_id;
  return CountWritten(output_path, changes, state, context);
}

}  // namespace textswap
