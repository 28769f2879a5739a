#include "replace/run/process_file.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "platform/platform.h"
#include "replace/engine/line_model.h"
#include "replace/engine/rewrite.h"
#include "replace/run/ask_user.h"
#include "replace/run/line_chunks.h"
#include "replace/run/paths.h"
#include "replace/run/preview.h"
#include "replace/run/same_output.h"
#include "replace/run/text_input.h"
#include "replace/run/text_output.h"

namespace textswap {
namespace {

// The three courses of ProcessFile. Each takes the file as far as its
// Ending, which Conclude then counts or asks about.
Ending Preview(const std::string& source_path, const std::string& output_path,
               const TextTables& tables, RunState& state, Context& context,
               std::int64_t& changes);
Ending RewriteAsRead(const std::string& source_path,
                     const std::string& output_path, const TextTables& tables,
                     Context& context, std::int64_t& changes,
                     std::optional<platform::FileId>& saved);
Ending LoadAskAndSave(const std::string& source_path,
                      const std::string& output_path, const TextTables& tables,
                      RunState& state, Context& context, std::int64_t& changes,
                      std::optional<platform::FileId>& saved);

// Runs `attempt`, and once more where its save found the disk full while
// the work ahead held room for later files, which it has now given up.
// Memory running out in it ends the run.
Ending SaveWithRoom(const std::string& source_path, Context& context,
                    const std::function<Ending()>& attempt);

int OverwriteQuestion(const std::string& output_path, RunState& state,
                      Context& context);
int AskAfterFailedLoad(const std::string& source_path,
                       const platform::Error& error, RunState& state,
                       Context& context);
int AskAfterFailedSave(const std::string& output_path, const Ending& ending,
                       RunState& state, Context& context);
std::optional<std::string> WrittenFrom(const std::string& output_path,
                                       const RunState& state);
void PrintReport(const std::string& output_path, const RunState& state,
                 common::Console& console);

}  // namespace

bool TakenBefore(const platform::FileId& input, const std::string& input_key,
                 const std::string& output_key, const RunState& state) {
  return state.WrittenFiles.contains(input) ||
         state.TakenNames.contains(input_key) ||
         state.TakenInputs.contains({input, output_key});
}

void NoteTaken(const platform::FileId& input, std::string input_key,
               std::string output_key, RunState& state) {
  state.TakenNames.insert(std::move(input_key));
  state.TakenInputs.emplace(input, std::move(output_key));
}

std::string InputKey(const std::string& source_path,
                     platform::PathStyle style) {
  return InputKeys().Of(source_path, style);
}

std::string InputKeys::Of(const std::string& source_path,
                          platform::PathStyle style) {
  const std::string::size_type slash =
      source_path.find_last_of(style.windows ? "\\/:" : "/");
  const std::string_view dir =
      std::string_view(source_path)
          .substr(0, slash == std::string::npos ? 0 : slash + 1);
  if (!any_ || dir != dir_) {
    dir_ = dir;
    resolved_ = platform::ResolvedDirectory(dir_);
    any_ = true;
  }
  return OutputKey(resolved_ + source_path.substr(dir.size()));
}

int ProcessOnce(const std::string& source_path, const std::string& output_path,
                const TextTables& tables, RunState& state, Context& context) {
  const std::optional<platform::FileStamp> input =
      platform::StampFile(source_path);
  if (input && input->id.Known()) {
    // The output as the save reaches it, so that a symlink to a file
    // already taken is the same output in a dry run too, where the file
    // keeps its identity; a hard link is not.
    std::string input_key = InputKey(source_path, context.path_style);
    std::string output_key = OutputKey(platform::FinalPath(output_path));
    if (TakenBefore(input->id, input_key, output_key, state)) return ResultYes;
    NoteTaken(input->id, std::move(input_key), std::move(output_key), state);
  }
  const std::int64_t written_before = state.FileCount;
  std::optional<platform::FileId> saved;
  const int result =
      ProcessFile(source_path, output_path, tables, state, context, &saved);
  if (state.FileCount != written_before) {
    NoteWritten(source_path, output_path, saved,
                input ? std::optional(input->id) : std::nullopt, state);
  }
  return result;
}

int ProcessFile(const std::string& source_path, const std::string& output_path,
                const TextTables& tables, RunState& state, Context& context,
                std::optional<platform::FileId>* saved_to) {
  std::int64_t changes = 0;
  std::optional<platform::FileId> saved;
  Ending ending;
  if (std::optional<std::string> from = WrittenFrom(output_path, state)) {
    // The first result would be lost without a word.
    ending = {Ending::kNotSaved, {}, std::move(*from)};
  } else if (state.DryRun) {
    ending = Preview(source_path, output_path, tables, state, context, changes);
  } else if (state.RewriteAll || !platform::OutputExists(output_path)) {
    ending = SaveWithRoom(source_path, context, [&] {
      changes = 0;
      return RewriteAsRead(source_path, output_path, tables, context, changes,
                           saved);
    });
  } else {
    ending = LoadAskAndSave(source_path, output_path, tables, state, context,
                            changes, saved);
  }
  TrimInputBuffer(context.input_buffer);
  if (saved_to) *saved_to = saved;
  return Conclude(ending, source_path, output_path, changes, state, context);
}

int Conclude(const Ending& ending, const std::string& source_path,
             const std::string& output_path, std::int64_t changes,
             RunState& state, Context& context) {
  switch (ending.kind) {
    case Ending::kWritten:
      state.FileChanges = changes;
      state.TotalChanges += changes;
      ++state.FileCount;
      if (!state.Silent) PrintReport(output_path, state, context.console);
      return ResultYes;
    case Ending::kLeftAlone:
      return ResultYes;
    case Ending::kCancelled:
      return ResultCancel;
    case Ending::kNotLoaded:
      return AskAfterFailedLoad(source_path, ending.error, state, context);
    case Ending::kNotSaved:
      break;
  }
  return AskAfterFailedSave(output_path, ending, state, context);
}

std::string OutputKey(const std::string& path) {
  return platform::NameKey(path);
}

void NoteWritten(const std::string& source_path, const std::string& output_path,
                 std::optional<platform::FileId> saved,
                 const std::optional<platform::FileId>& input,
                 RunState& state) {
  if (!saved) {
    if (const auto output = platform::StampFile(output_path))
      saved = output->id;
  }
  if (saved && saved->Known() && *saved != input)
    state.WrittenFiles.emplace(*saved, source_path);
}

RoomForNow::RoomForNow(Context& context, std::function<bool()> make_room)
    : context_(context),
      before_(std::exchange(context.make_room, std::move(make_room))) {}

RoomForNow::~RoomForNow() { context_.make_room = std::move(before_); }

namespace {

// The dry run's course: the real run's, with the changes shown where the
// save would be (kWritten), as if every overwrite question were answered
// y.
Ending ShowOrJudge(const std::string& source_path,
                   const std::string& output_path, const TextTables& tables,
                   RunState& state, Context& context, std::int64_t& changes) {
  platform::Error error;
  // Judged whole first, as the load before the question is: nothing is
  // shown of a file that cannot be read.
  std::vector<LongLine> long_lines;
  Encoding encoding = Encoding::kAnsi;
  if (!ReadsAsText(source_path, tables, context, encoding, long_lines, error))
    return {Ending::kNotLoaded, error};
  // -s leaves an existing output alone.
  const std::string output_key = OutputKey(output_path);
  if (state.Silent && !state.RewriteAll && platform::OutputExists(output_path))
    return {Ending::kLeftAlone};
  // A save that would be refused is the real run's failed save, and
  // nothing of the file is shown.
  const bool in_new_directory =
      !state.DirectoriesToShow.empty() ||
      state.ShownDirectories.contains(
          OutputKey(DriveAndDirectory(output_path, context.path_style)));
  if (!in_new_directory && !platform::SaveWouldBegin(output_path, &error))
    return {Ending::kNotSaved, error};
  if (const std::optional<std::uint32_t> key =
          UnspellableUsed(source_path, tables, encoding, context, error))
    return {Ending::kNotSaved, {platform::Error::kUnspellable, *key}};
  if (error.kind != platform::Error::kNone) return {Ending::kNotLoaded, error};
  for (std::string& dir : state.DirectoriesToShow) {
    context.console.Write("\nNew directory: " + dir + "\n");
    state.ShownDirectories.insert(OutputKey(std::move(dir)));
  }
  state.DirectoriesToShow.clear();
  if (!ShowChanges(source_path, output_path, long_lines, tables, encoding,
                   state, context, changes, error))
    return {Ending::kNotLoaded, error};
  state.PreviewedOutputs.emplace(output_key, source_path);
  return {Ending::kWritten};
}

Ending Preview(const std::string& source_path, const std::string& output_path,
               const TextTables& tables, RunState& state, Context& context,
               std::int64_t& changes) {
  try {
    return ShowOrJudge(source_path, output_path, tables, state, context,
                       changes);
  } catch (const std::bad_alloc&) {
    throw RewriteFailure(source_path);
  }
}

// Rewrites the input into the save as it is read, so that a large file is
// never held whole nor read twice into memory. Only where no overwrite
// question can come: the load must be judged before that question.
// An output that would come out as it is, left so as if saved: the save's
// refusals still hold, as a real save would meet them.
Ending LeaveAsItIs(const std::string& output_path) {
  platform::Error error;
  if (!platform::SaveWouldBegin(output_path, &error))
    return {Ending::kNotSaved, error};
  return {Ending::kWritten};
}

Ending RewriteAsRead(const std::string& source_path,
                     const std::string& output_path, const TextTables& tables,
                     Context& context, std::int64_t& changes,
                     std::optional<platform::FileId>& saved) {
  platform::Error error;
  std::unique_ptr<platform::InputFile> input =
      platform::OpenInput(source_path, &error);
  if (!input) return {Ending::kNotLoaded, error};
  if (std::unique_ptr<platform::InputFile> existing =
          platform::OpenInput(output_path)) {
    switch (CompareRewrite(*input, *existing, tables, context.case_map,
                           context.input_buffer, changes, error)) {
      case Comparison::kSame:
        saved = existing->Id();
        return LeaveAsItIs(output_path);
      case Comparison::kNotLoaded:
        return {Ending::kNotLoaded, error};
      case Comparison::kDiffers:
        break;
    }
    changes = 0;
    existing.reset();
    input = platform::OpenInput(source_path, &error);
    if (!input) return {Ending::kNotLoaded, error};
  }
  const std::unique_ptr<platform::AtomicSave> save =
      platform::BeginSave(output_path, &error);
  Ending ending = RewriteIntoSave(*input, save.get(), tables, context.case_map,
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

// The whole content of a file that can be taken as text.
std::optional<std::string> LoadText(const std::string& path,
                                    const TextTables& tables, Context& context,
                                    platform::Error& error) {
  std::optional<std::string> content = platform::LoadFile(path, &error);
  if (!content) return content;
  ContentInput input(*content);
  TextChunks chunks(input, tables.Choice, context.input_buffer);
  std::string_view chunk;
  while (chunks.Next(chunk)) {
  }
  if (chunks.Failed()) {
    error = chunks.error();
    content.reset();
  }
  return content;
}

// The course of a file whose output exists: loaded whole and judged before
// the overwrite question, then saved.
Ending LoadAskAndSave(const std::string& source_path,
                      const std::string& output_path, const TextTables& tables,
                      RunState& state, Context& context, std::int64_t& changes,
                      std::optional<platform::FileId>& saved) {
  // Taken before the load: a change during the load shows too.
  const std::optional<platform::FileStamp> read =
      platform::StampFile(source_path);
  platform::Error error;
  std::optional<std::string> content =
      LoadText(source_path, tables, context, error);
  if (!content) return {Ending::kNotLoaded, error};

  const int overwrite = OverwriteQuestion(output_path, state, context);
  if (overwrite == ResultNo) return {Ending::kLeftAlone};
  if (overwrite == ResultCancel) return {Ending::kCancelled};
  // The answer was about replacing the file, not about the text read
  // before the question: an edit saved while it waited is what gets
  // rewritten.
  if (platform::StampFile(source_path) != read) {
    content = LoadText(source_path, tables, context, error);
    if (!content) return {Ending::kNotLoaded, error};
  }

  // The output goes to the save as it is made, so that a large file's
  // output is never held whole.
  if (std::unique_ptr<platform::InputFile> existing =
          platform::OpenInput(output_path)) {
    if (RewritesToTheSame(*content, *existing, tables, context.case_map,
                          context.input_buffer, changes)) {
      saved = existing->Id();
      return LeaveAsItIs(output_path);
    }
  }
  return SaveWithRoom(source_path, context, [&]() -> Ending {
    changes = 0;
    const std::unique_ptr<platform::AtomicSave> save =
        platform::BeginSave(output_path, &error);
    if (!save) return {Ending::kNotSaved, error};
    ContentInput input(*content);
    const Ending ending =
        RewriteIntoSave(input, save.get(), tables, context.case_map,
                        context.input_buffer, changes);
    if (ending.kind != Ending::kWritten) return ending;
    if (!save->Commit()) return {Ending::kNotSaved, save->error()};
    saved = save->Id();
    return {Ending::kWritten};
  });
}

Ending SaveWithRoom(const std::string& source_path, Context& context,
                    const std::function<Ending()>& attempt) {
  try {
    Ending ending = attempt();
    if (ending.kind == Ending::kNotSaved &&
        platform::IsOutOfSpace(ending.error) && context.make_room &&
        context.make_room())
      ending = attempt();
    return ending;
  } catch (const std::bad_alloc&) {
    throw RewriteFailure(source_path);
  }
}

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

int AskAfterFailedLoad(const std::string& source_path,
                       const platform::Error& error, RunState& state,
                       Context& context) {
  Complain(context.console, source_path, platform::ErrorText(error));
  if (state.RewriteAll) return ResultNo;
  const std::string text =
      " File " + source_path + "\nnot open. Continue (Y/N)?\n ";
  if (AskUser(context.console, context.case_map, text) != "Y") return ResultNo;
  ++state.Failures;
  return ResultYes;
}

int AskAfterFailedSave(const std::string& output_path, const Ending& ending,
                       RunState& state, Context& context) {
  const platform::Error& error = ending.error;
  Complain(context.console, output_path,
           !ending.written_from.empty()
               ? "already written by this run from " + ending.written_from
           : error.kind == platform::Error::kUnspellable
               ? platform::UnspellableText(error)
               : platform::ErrorText(error));
  // Nothing to take back: a file's changes count only once it is saved.
  if (!state.RewriteAll && !state.Silent) {
    const std::string text =
        " File " + output_path + "\n not created. Continue (N/Y)?\n ";
    if (AskUser(context.console, context.case_map, text) != "Y")
      return ResultNo;
  }
  ++state.Failures;
  return ResultYes;
}

// The input from which this run wrote the file at `output_path` (a dry
// run: would have written it by now); nothing for any other file.
std::optional<std::string> WrittenFrom(const std::string& output_path,
                                       const RunState& state) {
  if (state.DryRun) {
    const auto shown = state.PreviewedOutputs.find(OutputKey(output_path));
    if (shown == state.PreviewedOutputs.end()) return std::nullopt;
    return shown->second;
  }
  if (state.WrittenFiles.empty()) return std::nullopt;
  const std::optional<platform::FileStamp> output =
      platform::StampFile(output_path);
  if (!output || !output->id.Known()) return std::nullopt;
  const auto written = state.WrittenFiles.find(output->id);
  if (written == state.WrittenFiles.end()) return std::nullopt;
  return written->second;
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
}  // namespace textswap
