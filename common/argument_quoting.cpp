#include "common/argument_quoting.h"

namespace common {
namespace {

// Appends `arg` inside double quotes with the C runtime's backslash rules;
// a quote inside is written as `inner_quote`.
void AppendInQuotes(std::string_view arg, const LeadBytes& lead_bytes,
                    std::string_view inner_quote, std::string& out) {
  out.push_back('"');
  std::size_t backslashes = 0;
  for (std::size_t i = 0; i < arg.size();) {
    const std::size_t length = CharacterLength(arg, i, lead_bytes);
    const char c = arg[i];
    if (length == 1 && c == '\\') {
      ++backslashes;
      ++i;
      continue;
    }
    // The run of backslashes before a quote must survive as literal
    // backslashes and leave the quote escaped.
    const bool quote = length == 1 && c == '"';
    out.append(quote ? 2 * backslashes : backslashes, '\\');
    if (quote) {
      out.append(inner_quote);
    } else {
      out.append(arg.substr(i, length));
    }
    backslashes = 0;
    i += length;
  }
  // Doubled so that the closing quote stays a closing quote.
  out.append(2 * backslashes, '\\');
  out.push_back('"');
}

bool HasAnyOf(std::string_view text, std::string_view bytes) {
  return text.find_first_of(bytes) != std::string_view::npos;
}

// What the command interpreter reads as nothing special, outside quotes too.
bool IsPlainForBatch(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') ||
         std::string_view("#$*+-./:?@\\_").find(c) != std::string_view::npos;
}

// Carriage return and line feed end the command; "%" is expanded even
// inside quotes. Neither of these bytes is ever a second byte.
constexpr std::string_view kUnsafeForBatch("\r\n%");

}  // namespace

void AppendQuotedArgument(std::string_view arg, const LeadBytes& lead_bytes,
                          std::string& out) {
  bool needs_quotes = arg.empty();
  for (std::size_t i = 0; i < arg.size() && !needs_quotes;) {
    const std::size_t length = CharacterLength(arg, i, lead_bytes);
    needs_quotes = length == 1 && HasAnyOf(" \t\n\v\"", arg.substr(i, 1));
    i += length;
  }
  if (!needs_quotes) {
    out.append(arg);
    return;
  }
  AppendInQuotes(arg, lead_bytes, "\\\"", out);
}

std::string BuildParameters(const std::vector<std::string>& command,
                            const LeadBytes& lead_bytes) {
  std::string parameters;
  for (std::size_t i = 1; i < command.size(); ++i) {
    if (i > 1) parameters.push_back(' ');
    AppendQuotedArgument(command[i], lead_bytes, parameters);
  }
  return parameters;
}

bool IsBatchFile(std::string_view program) {
  // Byte by byte on purpose: "." and blanks are never second bytes, and
  // reading more names as batch files is the safe side.
  while (!program.empty() && (program.back() == '.' || program.back() == ' '))
    program.remove_suffix(1);
  if (program.size() < 4) return false;
  std::string extension(program.substr(program.size() - 4));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension == ".bat" || extension == ".cmd";
}

std::optional<std::string> BuildBatchParameters(
    const std::vector<std::string>& command, const LeadBytes& lead_bytes) {
  if (command.empty()) return std::nullopt;
  if (HasAnyOf(command[0], kUnsafeForBatch) || HasAnyOf(command[0], "\""))
    return std::nullopt;
  std::string parameters = "/d /e:on /v:off /c \"\"";
  parameters += command[0];
  parameters.push_back('"');
  for (std::size_t i = 1; i < command.size(); ++i) {
    const std::string& arg = command[i];
    if (HasAnyOf(arg, kUnsafeForBatch)) return std::nullopt;
    parameters.push_back(' ');
    bool plain = !arg.empty() && arg.back() != '\\';
    for (const char c : arg) plain = plain && IsPlainForBatch(c);
    if (plain) {
      parameters += arg;
    } else {
      AppendInQuotes(arg, lead_bytes, "\"\"", parameters);
    }
  }
  // Closes the quote opened after /c: the interpreter drops both.
  parameters.push_back('"');
  return parameters;
}

bool FitsCommandLine(std::size_t file_length, std::size_t parameters_length) {
  // Written so that huge sizes cannot overflow the sum.
  const std::size_t fixed = 3;  // the file's two quotes and the blank
  return file_length <= kCommandLineMax - fixed &&
         parameters_length <= kCommandLineMax - fixed - file_length;
}

}  // namespace common
