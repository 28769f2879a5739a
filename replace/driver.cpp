/*
 * Carries out one whole run: the arguments become slots and switches, the options file is found
 * and loaded, and each pattern of inpath is expanded into files that go one by one through
 * ProcessFile. A single RunState travels through all of it, holding the switches, the counters,
 * the files already seen and the result that stops the run. The exit code is 2 for the usage
 * screen or a stopped run, 1 when files failed but the run went on, otherwise 0.
 */
#include "replace/driver.h"

#include <array>
#include <cstdio>

#include "platform/ini_parser.h"
#include "replace/ask_user.h"
#include "replace/options.h"
#include "replace/paths.h"
#include "replace/process_file.h"
#include "replace/run_state.h"

namespace textswap {
namespace {

bool HasWildcard(const std::string& path) {
  return path.find_first_of("*?") != std::string::npos;
}

void PrintSummary(const RunState& state, common::Console& console) {
  char summary[128];
  // Two numbers of at most 20 characters and 38 characters of fixed text fit the buffer.
  std::snprintf(summary, sizeof summary,
                "\n%5lld file(s) processed.\n%5lld change(s) made.\n",
                static_cast<long long>(state.FileCount),
                static_cast<long long>(state.TotalChanges));
  console.Write(summary);
  console.Write("\n Press Enter... ");
  console.WaitForEnter();
}

// ProcessFile for a file not yet seen in this run, however its path is
// spelled; a file seen before, or written by this run, passes over
// without a word.
int ProcessOnce(const std::string& source_path, const std::string& output_path,
                RunState& state, FileContext& context) {
  // A source that cannot be stamped still goes to ProcessFile, so the failure is dealt with there.
  const std::optional<platform::FileStamp> input =
      platform::StampFile(source_path);
  if (input && !state.SeenFiles.insert(input->id).second) return ResultYes;
  const std::int64_t written_before = state.FileCount;
  const int result = ProcessFile(source_path, output_path, state, context);
  // A grown FileCount is the sign that the output was written. Only then is its id recorded, and
  // it is taken after the write, when the file is sure to exist. An output left alone stays
  // eligible as an input.
  if (state.FileCount != written_before) {
    if (const auto output = platform::StampFile(output_path))
      state.SeenFiles.insert(output->id);
  }
  return result;
}

}  // namespace

// The program's own name takes the first slot, so filled < 2 means no inpath yet, and only until
// then is "-y" or "-s" a switch: "p in -y" makes "-y" the outdir. Switches use up the kSlots limit
// too; arguments beyond it are ignored.
Arguments ScanCommandLine(const std::vector<std::string>& args,
                          const CaseMap& case_map, RunState& state) {
  Arguments a;
  for (size_t i = 0; i < args.size() && i < kSlots; ++i) {
    const bool switches_count = a.filled < 2;
    const std::string upper = case_map.Upper(args[i]);
    if (switches_count && upper == "-Y") {
      state.RewriteAll = 1;
    } else if (switches_count && upper == "-S") {
      state.Silent = 1;
    } else {
      a.slot[a.filled++] = args[i];
    }
  }
  // Only program and inpath were given. Raising filled to 3 lets the caller read anything lower as
  // a missing inpath.
  if (a.filled == 2) {
    a.slot[kOutDir] = "out";
    a.filled = 3;
  }
  return a;
}

const char kUsageText[] =
    "\n"
    " Replace strings in text files:\n"
    "   textswap [-y] [-s] inpath [outdir [inifile]]\n"
    " where:\n"
    "   -y      - rewrite existing file(s)\n"
    "   -s      - work silent\n"
    "   inpath  - path(s) to input file(s)\n"
    "   outdir  - directory of output file(s) (out by default)\n"
    "   inifile - options file (textswap.ini by default)\n"
    "\n"
    " Example :\n"
    "   textswap \"*.htm;*.js\" \"C:\\Tmp\" myfile.ini\n"
    "\n"
    " Content of options file ('textswap.ini' or 'inifile'):\n"
    "   [OPTIONS]\n"
    "   Case=1       case sensitive mode\n"
    "   WordsOnly=1  words only mode\n"
    "   Dividers=.,;:%?!|/\\}{][)(-=+*@#`\"'<>  - words dividers\n"
    "   ;...\n"
    "   [REPLACE]\n"
    "   In1=\"1st replaced string\"\n"
    "   In2=\"2nd replaced string\"\n"
    "   ;...\n"
    "   Out=\"default replacing string\"\n"
    "   Out1=\"1st replacing string\"\n"
    "   Out2=\"2nd replacing string\"\n"
    "   ;...\n"
    "\n"
    " Press Enter... ";

int RunTextSwap(const std::vector<std::string>& args, Context& context) {
  RunState state;
  state.Dividers = std::string(kBuiltInDividers);
  const Arguments a = ScanCommandLine(args, context.case_map, state);

  state.OptionsPath = a.slot[kIniFile];
  // An inifile given as "" counts as left out.
  if (state.OptionsPath.empty()) {
    state.OptionsPath = DriveAndDirectory(a.slot[kProgram], context.path_style,
                                          context.lead_bytes) +
                        "textswap.ini";
  }
  const std::vector<std::string> options_found =
      platform::FindFiles(state.OptionsPath);
  if (options_found.empty() || a.filled < 3) {
    // The answer is dropped; the question only holds the screen until a line is read.
    AskUser(context.console, context.case_map, kUsageText);
    return 2;
  }
  // Names match without regard to case; read the file that was found.
  if (!HasWildcard(state.OptionsPath)) {
    // FindFiles gives bare names, so the directory is put back in front.
    state.OptionsPath = DriveAndDirectory(state.OptionsPath, context.path_style,
                                          context.lead_bytes) +
                        options_found.front();
  }
  {
    const std::unique_ptr<platform::Profile> profile =
        platform::OpenProfile(state.OptionsPath);
    platform::IniProfile no_keys("");
    LoadOptions(profile ? *profile : no_keys, context.case_map,
                context.lead_bytes, state);
  }

  FileContext file_context{context.console, context.case_map};
  const std::string output_dir =
      OutputDirectory(a.slot[kOutDir], context.path_style, context.lead_bytes);
  state.TotalChanges = 0;
  std::string remaining = a.slot[kInPath];
  while (state.RunResult == 0 && !remaining.empty()) {
    // TakePattern has to shorten remaining on every call, even when it yields an empty pattern, or
    // the loop would not end.
    const std::string pattern = TakePattern(remaining, context.lead_bytes);
    if (pattern.empty()) continue;
    const std::string source_dir =
        DriveAndDirectory(pattern, context.path_style, context.lead_bytes);
    for (const std::string& name : platform::FindFiles(pattern)) {
      // The output keeps only the bare name, so files of the same name from two directories meet
      // in one output.
      if (ProcessOnce(source_dir + name, output_dir + name, state,
                      file_context) != ResultYes) {
        // The break leaves only this pattern's files; RunResult ends the outer loop as well.
        state.RunResult = 2;
        break;
      }
    }
  }

  if (!state.Silent) PrintSummary(state, context.console);
  // A stopped run outranks failures passed over earlier.
  if (state.RunResult != 0) return state.RunResult;
  return state.FailedFiles > 0 ? 1 : 0;
}

}  // namespace textswap
