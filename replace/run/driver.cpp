#include "replace/run/driver.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

#include "common/characters.h"
#include "platform/wildcard.h"
#include "replace/run/ask_user.h"
#include "replace/run/options.h"
#include "replace/run/paths.h"
#include "replace/run/process_file.h"
#include "replace/run/run_state.h"
#include "replace/run/tree_files.h"
#include "replace/run/work_ahead.h"

namespace textswap {
namespace {

bool HasWildcard(const std::string& path) {
  return path.find_first_of("*?") != std::string::npos;
}

// Why a path without wildcards found no file: what an open of it says,
// or, for a file the search passes over but that opens, its attributes.
std::string WhyNotFound(const std::string& path) {
  platform::Error error;
  if (platform::OpenInput(path, &error))
    error = {platform::Error::kHiddenOrSystem};
  return platform::ErrorText(error);
}

// A pattern's directory part (which ends in its separator, or in the
// drive's ":") as the user would name the directory: without the separator
// that joins a name to it, unless that is the root ("/", "C:\\").
std::string DirectoryName(const std::string& source_dir) {
  std::string name = source_dir;
  if (name.size() > 1 && name.back() != ':' && name[name.size() - 2] != ':')
    name.pop_back();
  return name;
}

// Why the options file was not found.
void ReportMissingOptions(const std::string& path, common::Console& console) {
  Complain(console, path,
           HasWildcard(path) ? "no options file matches" : WhyNotFound(path));
}

// Entries past inifile are never read: one line names the first of them.
void ReportIgnored(const std::vector<std::string>& args, const Arguments& a,
                   common::Console& console) {
  std::vector<std::string> ignored;
  for (size_t i = kIniFile + 1; i < a.filled; ++i) ignored.push_back(a.slot[i]);
  ignored.insert(ignored.end(), args.begin() + a.examined, args.end());
  if (ignored.empty()) return;
  std::string why = "extra argument ignored";
  if (ignored.size() > 1)
    why += ", and " + std::to_string(ignored.size() - 1) + " more after it";
  Complain(console, ignored.front(), why);
}

// --help, -h (Windows also /?) and --version as the only argument: the
// answer, with no wait. False for any other argument.
bool AnswersAlone(const std::string& arg, Context& context) {
  if (arg == "--version") {
    context.console.Write("textswapc " TEXTSWAP_VERSION "\n");
    return true;
  }
  if (arg == "--help" || arg == "-h" ||
      (context.path_style.windows && arg == "/?")) {
    std::string_view usage = kUsageText;
    usage.remove_suffix(std::string_view("\n Press Enter... ").size());
    context.console.Write(usage);
    return true;
  }
  return false;
}

void PrintSummary(const RunState& state, common::Console& console) {
  char summary[128];
  std::snprintf(summary, sizeof summary,
                "\n%5lld file(s) processed.\n%5lld change(s) made.\n",
                static_cast<long long>(state.FileCount),
                static_cast<long long>(state.TotalChanges));
  console.Write(summary);
  console.Write("\n Press Enter... ");
  console.WaitForEnter();
}

// A dry run makes no output, but the real run would by now have written
// the ones it showed, and a pattern would find them there.
bool MeetsAShownOutput(const std::string& pattern,
                       const std::string& source_dir, const RunState& state,
                       const Context& context) {
  if (!state.DryRun) return false;
  const std::string dir = OutputKey(source_dir);
  const std::string_view name =
      std::string_view(pattern).substr(source_dir.size());
  const std::string_view separators = context.path_style.windows ? "\\/" : "/";
  for (const auto& shown : state.PreviewedOutputs) {
    const std::string& output = shown.first;
    if (!output.starts_with(dir)) continue;
    const std::string_view rest = std::string_view(output).substr(dir.size());
    if (rest.find_first_of(separators) == std::string_view::npos &&
        platform::WildcardMatch(name, rest))
      return true;
  }
  return false;
}

// Marks the outputs whose names the listing of their directory (by the
// name pattern that found the inputs) lacks, so that the work ahead looks
// at their paths only as it commits them. Where a directory cannot be
// listed, none of its outputs.
void MarkUnlistedOutputs(const std::string& name_pattern,
                         std::vector<FilePair>& files, const Context& context) {
  for (std::size_t begin = 0, end; begin < files.size(); begin = end) {
    const std::string dir =
        DriveAndDirectory(files[begin].output, context.path_style);
    end = begin + 1;
    while (end < files.size() && files[end].output.size() > dir.size() &&
           files[end].output.starts_with(dir) &&
           files[end].output.find_first_of(
               context.path_style.windows ? "\\/" : "/", dir.size()) ==
               std::string::npos)
      ++end;
    // A directory still to be made holds none of them.
    platform::Error error;
    std::vector<std::string> listed =
        platform::FindFiles(dir + name_pattern, &error);
    if (error.kind != platform::Error::kNone &&
        error.kind != platform::Error::kNoDirectory)
      continue;
    std::sort(listed.begin(), listed.end());
    for (std::size_t i = begin; i < end; ++i)
      files[i].output_listed = std::binary_search(
          listed.begin(), listed.end(), files[i].output.substr(dir.size()));
  }
}

// Processes `files` in order, rewriting ahead where no question can come;
// false once the run is stopped. With -r the directories their outputs
// need are made as they come within reach of the work ahead, and those
// still empty after them removed.
bool ProcessFiles(std::vector<FilePair>& files, bool in_place,
                  const std::string& name_pattern,
                  const std::string& output_dir, const TextTables& tables,
                  RunState& state, Context& context) {
  const WorkAheadLimits limits = LimitsFor(platform::OpenFilesAllowed());
  std::optional<OutputDirectories> directories;
  if (state.Recursive && !state.DryRun && !in_place)
    directories.emplace(output_dir, context);
  // Workers begin files up to limits.files past the one the caller takes.
  std::size_t reached = 0;
  const auto make_directories_before = [&](std::size_t end) {
    for (; directories && reached < std::min(end, files.size()); ++reached)
      directories->MakeFor(files[reached]);
  };
  make_directories_before(limits.files + 1);
  // A pattern is listed before its first file is written, and after the
  // patterns before it are done. A dry run writes nothing to do ahead.
  std::unique_ptr<WorkAhead> ahead;
  if (context.workers > 0 && files.size() > 1 && !state.DryRun &&
      limits.files > 1) {
    // In place the outputs are the inputs just listed.
    if (!in_place) MarkUnlistedOutputs(name_pattern, files, context);
    try {
      ahead = std::make_unique<WorkAhead>(files, tables, state.RewriteAll,
                                          context.case_map, context.workers,
                                          limits);
    } catch (const std::system_error&) {
    }  // one file at a time, then
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FilePair& file = files[i];
    if (state.Recursive && state.DryRun && !in_place)
      NoteNewDirectories(file.output, output_dir, state, context);
    make_directories_before(i + limits.files + 1);
    const int result =
        ahead ? ahead->Process(i, state, context)
              : ProcessOnce(file.source, file.output, tables, state, context);
    state.DirectoriesToShow.clear();
    if (result != ResultYes) {
      state.RunResult = 2;
      break;
    }
  }
  return state.RunResult == 0;
}

// The table of the options file at `path`, with what in it is most likely
// a mistake told; nothing, with the reason told, where the file cannot be
// read.
std::optional<TextTables> ReadTable(const std::string& path, Context& context) {
  platform::Error error;
  const std::unique_ptr<platform::Profile> profile =
      platform::OpenProfile(path, &error);
  if (!profile) {
    // Taken as a file without keys, it would run the whole job with an
    // empty table.
    Complain(context.console, path,
             HasWildcard(path) ? "wildcards name no options file"
                               : platform::ErrorText(error));
    return std::nullopt;
  }
  std::vector<std::string> warnings;
  TextTables tables =
      LoadOptions(*profile, context.case_map, context.lead_bytes, &warnings);
  for (const std::string& warning : warnings)
    Complain(context.console, path, warning);
  return tables;
}

}  // namespace

Arguments ScanCommandLine(const std::vector<std::string>& args,
                          const CaseMap& case_map, RunState& state) {
  Arguments a;
  // -n and -r take no entry of the six, so that a command with either
  // added is read as it is without it.
  size_t examined = kSlots;
  for (size_t i = 0; i < args.size() && i < examined; ++i) {
    const bool switches_count = a.filled < 2;
    const std::string upper = case_map.Upper(args[i]);
    if (switches_count && upper == "-Y") {
      state.RewriteAll = true;
    } else if (switches_count && upper == "-S") {
      state.Silent = true;
    } else if (switches_count && upper == "-N") {
      state.DryRun = true;
      ++examined;
    } else if (switches_count && upper == "-R") {
      state.Recursive = true;
      ++examined;
    } else if (switches_count && i > 0 && args[i].starts_with("--") &&
               args[i] != "--help" && args[i] != "--version") {
      if (a.unknown_switch.empty()) a.unknown_switch = args[i];
    } else {
      a.slot[a.filled++] = args[i];
    }
  }
  a.examined = std::min(examined, args.size());
  if (a.filled == 2) {
    a.slot[kOutDir] = "out";
    a.filled = 3;
  }
  return a;
}

const char kUsageText[] =
    "\n"
    " Replace strings in text files:\n"
    "   textswap [-y] [-s] [-n] [-r] inpath [outdir [inifile]]\n"
    " where:\n"
    "   -y      - rewrite existing file(s)\n"
    "   -s      - work silent\n"
    "   -n      - dry run: show the changes, write nothing\n"
    "             (the line ends made CR LF are not shown)\n"
    "   -r      - also every folder below inpath's, mirrored under outdir\n"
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
  if (args.size() == 2 && AnswersAlone(args[1], context)) return 0;
  RunState state;
  const Arguments a = ScanCommandLine(args, context.case_map, state);
  // Taken as inpath, a mistyped switch would shift every argument after it.
  if (!a.unknown_switch.empty()) {
    Complain(context.console, a.unknown_switch,
             "unknown switch (the switches are -y, -s, -n and -r)");
    AskUser(context.console, context.case_map, kUsageText);
    return 2;
  }
  ReportIgnored(args, a, context.console);

  state.OptionsPath = a.slot[kIniFile];
  if (state.OptionsPath.empty()) {
    state.OptionsPath =
        DriveAndDirectory(a.slot[kProgram], context.path_style) +
        "textswap.ini";
  }
  const std::vector<std::string> options_found =
      platform::FindFiles(state.OptionsPath);
  if (options_found.empty() || a.filled < 3) {
    // Without inpath the usage screen says enough.
    if (a.filled >= 3) ReportMissingOptions(state.OptionsPath, context.console);
    AskUser(context.console, context.case_map, kUsageText);
    return 2;
  }
  // Names match without regard to case; read the file that was found, the
  // one of the very name where case tells files apart.
  if (!HasWildcard(state.OptionsPath)) {
    const std::string dir =
        DriveAndDirectory(state.OptionsPath, context.path_style);
    const std::string name = state.OptionsPath.substr(dir.size());
    const bool exact = std::find(options_found.begin(), options_found.end(),
                                 name) != options_found.end();
    state.OptionsPath = dir + (exact ? name : options_found.front());
  }
  if (a.slot[kOutDir].empty()) {
    // Most often an unset variable: the root would take every output.
    context.console.WriteError(
        "textswapc: the output directory is empty; name the root as / (or \\ "
        "on Windows) to mean it");
    AskUser(context.console, context.case_map, kUsageText);
    return 2;
  }
  const std::optional<TextTables> read = ReadTable(state.OptionsPath, context);
  if (!read) {
    AskUser(context.console, context.case_map, kUsageText);
    return 2;
  }
  const TextTables& tables = *read;
  if (tables.Empty()) {
    Complain(context.console, state.OptionsPath,
             "no pairs in [REPLACE]; files are copied unchanged");
  }

  if (state.DryRun && context.colour_wanted)
    state.DiffColour = context.colour_wanted();

  const std::string output_dir =
      OutputDirectory(a.slot[kOutDir], context.path_style);
  std::string remaining = a.slot[kInPath];
  while (state.RunResult == 0 && !remaining.empty()) {
    const std::string pattern = TakePattern(remaining);
    if (pattern.empty()) continue;
    const std::string source_dir =
        DriveAndDirectory(pattern, context.path_style);
    const bool in_place = output_dir == source_dir;
    const std::string name_pattern = pattern.substr(source_dir.size());
    const auto process = [&](std::vector<FilePair>& files) {
      return ProcessFiles(files, in_place, name_pattern, output_dir, tables,
                          state, context);
    };
    platform::Error error;
    std::vector<std::string> names;
    std::size_t found = 0;
    if (state.Recursive) {
      found = ForEachFileOfTree(pattern, source_dir, output_dir, state, context,
                                process, error);
    } else {
      names = platform::FindFiles(pattern, &error);
      found = names.size();
    }
    if (error.kind == platform::Error::kNoDirectory) {
      Complain(context.console, pattern,
               "directory " + DirectoryName(source_dir) + " does not exist");
      ++state.Failures;
    } else if (error.kind != platform::Error::kNone) {
      Complain(context.console, pattern, platform::ErrorText(error));
      ++state.Failures;
    } else if (found == 0 &&
               !MeetsAShownOutput(pattern, source_dir, state, context)) {
      // Not a failure: "*.htm;*.js" where no .js file is must keep working.
      Complain(context.console, pattern,
               HasWildcard(pattern) ? "no file matches" : WhyNotFound(pattern));
    }
    std::vector<FilePair> files;
    for (const std::string& name : names)
      files.push_back({source_dir + name, output_dir + name});
    process(files);
  }

  if (!state.Silent) PrintSummary(state, context.console);
  if (state.RunResult != 0) return state.RunResult;
  return state.Failures > 0 ? 1 : 0;
}

}  // namespace textswap
