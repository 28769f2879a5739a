/*
 * Cuts a raw command line into arguments in one forward pass, stepping past the program word and
 * then gathering each argument byte by byte.
 */
#include "common/command_line.h"

namespace common {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view raw,
                                          const LeadBytes& lead_bytes) {
  const size_t n = raw.size();
  size_t i = 0;
  // With no closing quote the program word takes the whole line, so no arguments come out.
  if (n > 0 && raw[0] == '"') {
    const size_t close = raw.find('"', 1);
    i = close == std::string_view::npos ? n : close + 1;
  } else {
    while (i < n && !IsBlank(raw[i])) ++i;
  }

  std::vector<std::string> args;
  for (;;) {
    while (i < n && IsBlank(raw[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n) {
      const char c = raw[i];
      // Tested first, so that a pair's second byte is never taken for a blank, backslash or quote.
      if (lead_bytes[static_cast<unsigned char>(c)] && i + 1 < n) {
        arg.append(raw.substr(i, 2));
        i += 2;
      } else if (IsBlank(c) && !quoted) {
        break;
      } else if (c == '\\' && i + 1 < n && raw[i + 1] == '"') {
        arg.push_back('"');
        i += 2;
      } else if (c == '"') {
        quoted = !quoted;
        ++i;
      } else {
        arg.push_back(c);
        ++i;
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace common
