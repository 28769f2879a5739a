// The command-line splitter: any raw line splits without a fault and
// never grows; and arguments quoted by the rules split back unchanged.
//
// Input: a flags byte (1: random lead bytes from the first field), then
// NUL-separated fields: the raw line, then the arguments to round-trip.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "fuzz/fuzz_input.h"

namespace {

// One argument as a user would type it: in quotes, a quote as \" , and
// the trailing backslashes after the closing quote so that none of them
// stands right before it.
std::string Quote(const std::string& arg) {
  size_t body = arg.size();
  while (body > 0 && arg[body - 1] == '\\') --body;
  std::string typed = "\"";
  for (size_t i = 0; i < body; ++i) {
    if (arg[i] == '"') typed += '\\';
    typed += arg[i];
  }
  typed += '"';
  typed.append(arg, body, std::string::npos);
  return typed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const fuzz::FuzzInput in = fuzz::SplitFuzzInput(data, size);
  std::array<bool, 256> lead{};
  if (in.flags & 1) {
    for (unsigned char b : in.Field(1)) lead[b | 0x80] = true;
  }
  const std::string& raw = in.Field(0);
  size_t total = 0;
  for (const std::string& arg : common::SplitCommandLine(raw, lead))
    total += arg.size();
  if (total > raw.size()) std::abort();

  const std::vector<std::string> args(
      in.fields.begin() + (in.fields.empty() ? 0 : 1), in.fields.end());
  std::string typed = "\"C:\\Program Files\\textswapc.exe\"";
  for (const std::string& arg : args) typed += " " + Quote(arg);
  if (common::SplitCommandLine(typed, std::array<bool, 256>{}) != args)
    std::abort();
  return 0;
}
