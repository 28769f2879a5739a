// textswapc: rewrites text files in bulk by a table of replacements.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/console.h"
#include "platform/platform.h"
#include "platform/std_console.h"
#include "replace/engine/case_map.h"
#include "replace/run/ask_user.h"
#include "replace/run/driver.h"
#include "replace/run/process_file.h"
#include "replace/run/work_ahead.h"

namespace {

// A dry run's diff is coloured on a terminal that shows colours, unless
// the user has asked for none (https://no-color.org: NO_COLOR set and not
// empty).
bool ColourWanted() {
  const char* no_colour = std::getenv("NO_COLOR");
  if (no_colour != nullptr && *no_colour != '\0') return false;
  return platform::StandardOutputShowsColour();
}

}  // namespace

int main(int argc, char** argv) {
  if (!platform::OpenMissingStandardStreams()) {
    std::fputs(
        "textswapc: the null device: cannot be opened in place of a "
        "closed standard stream\n",
        stderr);
    return 2;
  }
  std::vector<std::string> args;
  try {
    args = platform::CommandLineArguments(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("textswapc: out of memory while reading the command line\n",
               stderr);
    return 1;
  }
  try {
    platform::PrepareHeapForFiles();
    platform::PrepareProcessForSaves();
    platform::StdConsole console;
    const common::LeadBytes lead_bytes = platform::ReadLeadBytes();
    const textswap::CaseMap case_map(platform::UpperCaseInPlace, lead_bytes);
    textswap::Context context{console, case_map, lead_bytes,
                              platform::NativePathStyle()};
    context.colour_wanted = ColourWanted;
    context.workers = textswap::WorkersFor(platform::UsableCores());
    int code = textswap::RunTextSwap(args, context);
    // Reports that never reached standard output make no complete run.
    if (const int error = console.FinishOutput(); error != 0) {
      textswap::Complain(console, "standard output", std::strerror(error));
      if (code == 0) code = 1;
    }
    return code;
  } catch (const textswap::RewriteFailure& failure) {
    // The file's name is the program's text, for the console to show.
    platform::StdConsole console;
    console.WriteError(
        std::string("textswapc: out of memory while rewriting ") +
        failure.what());
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fputs("textswapc: out of memory\n", stderr);
  }
  return 2;
}
