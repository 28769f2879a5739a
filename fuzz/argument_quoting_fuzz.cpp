// quietrun's parameter strings, split back by plain models of their
// readers. For a program: the C runtime's rules give the arguments back.
// For a batch file: the command interpreter, as it reads "cmd /c", runs the
// file and nothing else (no operator outside quotes), hands it each
// argument as one of %1..%9, and a C runtime splitting %* gets the
// arguments back; and it is refused exactly when a line end or "%" is in
// it, or a quote in the file name.
//
// Input: a flags byte (1: the bytes of field 0, with the high bit set, are
// lead bytes), then NUL-separated fields: the lead bytes, the file, the
// arguments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/argument_quoting.h"
#include "common/characters.h"
#include "fuzz/fuzz_input.h"
#include "test_support/c_runtime_split.h"

namespace {

using common::LeadBytes;

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: [%.*s]\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

size_t Length(std::string_view text, size_t i, const LeadBytes& lead) {
  return lead[static_cast<unsigned char>(text[i])] && i + 1 < text.size() ? 2
                                                                          : 1;
}

// The arguments after the program word (up to the closing quote, or the
// first blank), by the C runtime's rules.
std::vector<std::string> CRuntimeSplit(std::string_view line,
                                       const LeadBytes& lead) {
  size_t i = 0;
  const size_t n = line.size();
  if (n > 0 && line[0] == '"') {
    i = 1;
    while (i < n && line[i] != '"') i += Length(line, i, lead);
    if (i < n) ++i;
  } else {
    while (i < n && line[i] != ' ' && line[i] != '\t')
      i += Length(line, i, lead);
  }
  return test_support::CRuntimeArguments(line.substr(i), lead);
}

bool HasAnyOf(std::string_view text, std::string_view bytes) {
  return text.find_first_of(bytes) != std::string_view::npos;
}

// The batch file's command as the interpreter reads "/c <rest>" (the quotes
// of rest are more than two, so it drops the first one and the last one),
// checked for operators outside quotes and for the file as the first word;
// returns what follows the file (%* and the %1..%9 read from it).
std::string_view BatchArguments(const std::string& parameters,
                                const std::string& file, const LeadBytes& lead,
                                std::string& command) {
  const std::string_view switches = "/d /e:on /v:off /c ";
  if (parameters.rfind(switches, 0) != 0) Fail("switches", parameters);
  std::string rest = parameters.substr(switches.size());
  const size_t last = rest.rfind('"');
  if (rest.empty() || rest[0] != '"' || last == 0) Fail("outer quotes", rest);
  command = rest.substr(1, last - 1) + rest.substr(last + 1);
  bool quoted = false;
  for (size_t i = 0; i < command.size(); i += Length(command, i, lead)) {
    const char c = command[i];
    if (Length(command, i, lead) == 2) continue;
    if (c == '"') quoted = !quoted;
    if (c == '%' || c == '\r' || c == '\n')
      Fail("expansion or line end", command);
    if (!quoted && HasAnyOf("&|<>^()", std::string_view(&c, 1)))
      Fail("an operator outside quotes", command);
  }
  if (quoted) Fail("a quote left open", command);
  const std::string head = "\"" + file + "\"";
  if (command.rfind(head, 0) != 0) Fail("not the file first", command);
  std::string_view after(command);
  after.remove_prefix(head.size());
  if (!after.empty() && after[0] != ' ') Fail("the file runs on", command);
  return after;
}

// %1..%n: words at blanks, tabs, commas, semicolons and equals signs outside
// quotes, the quotes kept.
std::vector<std::string> BatchWords(std::string_view text,
                                    const LeadBytes& lead) {
  const auto delimiter = [](char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=';
  };
  std::vector<std::string> words;
  size_t i = 0;
  for (;;) {
    while (i < text.size() && delimiter(text[i])) ++i;
    if (i >= text.size()) return words;
    std::string word;
    bool quoted = false;
    while (i < text.size() && (quoted || !delimiter(text[i]))) {
      const size_t len = Length(text, i, lead);
      if (len == 1 && text[i] == '"') quoted = !quoted;
      word.append(text.substr(i, len));
      i += len;
    }
    words.push_back(std::move(word));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const fuzz::FuzzInput in = fuzz::SplitFuzzInput(data, size);
  LeadBytes lead{};
  if (in.flags & 1) {
    for (unsigned char b : in.Field(0)) lead[b | 0x80] = true;
  }
  std::vector<std::string> command(
      in.fields.begin() + (in.fields.empty() ? 0 : 1), in.fields.end());
  if (command.empty()) command.push_back("");
  const std::vector<std::string> args(command.begin() + 1, command.end());
  // A part that ends in a lone lead byte has no quoting that a reader
  // walking characters splits back: whatever follows it, a blank or a
  // quote, becomes its second byte. quietrun refuses such a command by
  // common::EndsInLoneLeadByte before quoting it, so that test must see
  // exactly these parts.
  bool refused = false;
  for (const std::string& part : command) {
    size_t i = 0;
    while (i < part.size() && i + Length(part, i, lead) < part.size())
      i += Length(part, i, lead);
    const bool lone = i < part.size() && Length(part, i, lead) == 1 &&
                      lead[static_cast<unsigned char>(part[i])];
    if (common::EndsInLoneLeadByte(part, lead) != lone)
      Fail("a lone lead byte at the end", part);
    refused = refused || lone;
  }
  if (refused) return 0;

  const std::string parameters = common::BuildParameters(command, lead);
  if (CRuntimeSplit("x " + parameters, lead) != args)
    Fail("a program does not get its arguments back", parameters);

  bool unsafe = HasAnyOf(command[0], "\"");
  for (const std::string& part : command)
    unsafe = unsafe || HasAnyOf(part, "\r\n%");
  const std::optional<std::string> batch =
      common::BuildBatchParameters(command, lead);
  if (!batch) {
    if (!unsafe) Fail("refused for nothing", command[0]);
    return 0;
  }
  if (unsafe) Fail("not refused", *batch);
  std::string cmd_line;
  const std::string_view after =
      BatchArguments(*batch, command[0], lead, cmd_line);
  if (BatchWords(after, lead).size() != args.size())
    Fail("an argument is not one of %1..%9", *batch);
  if (CRuntimeSplit("x" + std::string(after), lead) != args)
    Fail("%* does not give the arguments back", *batch);
  return 0;
}
