#include "launcher/argument_quoting.h"

namespace quietrun {

void AppendQuotedArgument(std::string_view arg, std::string& out) {
  if (!arg.empty() &&
      arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    out.append(arg);
    return;
  }
  out.push_back('"');
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // The run of backslashes before a quote must survive as literal
    // backslashes and leave the quote escaped: 2n+1 of them.
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    out.push_back(c);
    backslashes = 0;
  }
  // Doubled so that the closing quote stays a closing quote.
  out.append(2 * backslashes, '\\');
  out.push_back('"');
}

std::string BuildParameters(const std::vector<std::string>& command) {
  std::string parameters;
  for (std::size_t i = 1; i < command.size(); ++i) {
    if (i > 1) parameters.push_back(' ');
    AppendQuotedArgument(command[i], parameters);
  }
  return parameters;
}

bool FitsCommandLine(std::string_view file, std::string_view parameters) {
  // Written so that huge sizes cannot overflow the sum.
  const std::size_t fixed = 3;  // the file's two quotes and the blank
  return file.size() <= kCommandLineMax - fixed &&
         parameters.size() <= kCommandLineMax - fixed - file.size();
}

}  // namespace quietrun
