// The entry of textswapc: command line, options, the pattern loop, the
// summary and the exit code.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/platform.h"
#include "replace/engine/case_map.h"
#include "replace/run/run_state.h"

namespace textswap {

// The first six command-line entries sorted into slots: program, inpath,
// outdir, inifile and two that are never read.
constexpr size_t kSlots = 6;
enum Slot { kProgram, kInPath, kOutDir, kIniFile };
struct Arguments {
  std::array<std::string, kSlots> slot;
  size_t filled = 0;    // with outdir "out" filled in after a lone inpath
  size_t examined = 0;  // entries looked at; those after them are ignored
  // The first entry in a switch position that begins with "--" and is
  // neither --help nor --version: a mistyped switch, which refuses the run.
  std::string unknown_switch;
};

// Looks at the first six entries; switches -y, -s, -n and -r (any case,
// whole entries, before inpath only) set RewriteAll, Silent, DryRun and
// Recursive, every other entry fills the next slot, apart from an unknown
// "--" switch. Each -n or -r lets one more entry be looked at, so that
// either changes nothing else about the command.
Arguments ScanCommandLine(const std::vector<std::string>& args,
                          const CaseMap& case_map, RunState& state);

// The usage screen, shown when the options file or inpath is missing.
extern const char kUsageText[];

// Runs textswapc on `args` ([0] the program file's full path) and returns
// the exit code: 0 when every matched file was written or deliberately left
// alone, and after --help, -h (Windows also /?) or --version alone; 1 when
// the run went to its end past files that could not be read or written or
// a directory that did not exist or could not be listed; 2 after the usage
// screen or a stopped run. A mistyped "--" switch and an empty outdir get
// the usage screen. Each failure, a missing or unreadable options file, one
// without pairs, a pattern that matched nothing, ignored arguments and the
// refusals get one line on the console's standard error. With -r a
// pattern's files are those of its directory and of every one below it,
// each output at the same path below outdir (tree_files.h). Throws
// RewriteFailure and std::bad_alloc.
int RunTextSwap(const std::vector<std::string>& args, Context& context);

}  // namespace textswap
