// A plain model of the C runtime's split of a command line, against which
// the tests and the fuzzer check what is quoted for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/characters.h"

namespace test_support {

// The arguments in `text` by the rules of the current Microsoft C
// runtimes: runs of blanks and tabs outside quotes separate; 2n
// backslashes before a quote give n backslashes and the quote opens or
// closes a quoted section, 2n+1 give n and a literal quote; other
// backslashes are literal; inside a quoted section "" is a literal quote.
// A lead byte takes the next byte with it (a second byte 0x5C is no
// backslash). `text` holds no program word.
inline std::vector<std::string> CRuntimeArguments(
    std::string_view text, const common::LeadBytes& lead = {}) {
  const std::size_t n = text.size();
  const auto length = [&](std::size_t i) -> std::size_t {
    return lead[static_cast<unsigned char>(text[i])] && i + 1 < n ? 2 : 1;
  };
  std::vector<std::string> args;
  std::size_t i = 0;
  for (;;) {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= n) return args;
    std::string arg;
    bool quoted = false;
    while (i < n) {
      const char c = text[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        std::size_t backslashes = 0;
        while (i < n && text[i] == '\\') ++backslashes, ++i;
        if (i < n && text[i] == '"') {
          arg.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            arg.push_back('"');
            ++i;
          }
        } else {
          arg.append(backslashes, '\\');
        }
        continue;
      }
      if (c == '"') {
        if (quoted && i + 1 < n && text[i + 1] == '"') {
          arg.push_back('"');
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
        continue;
      }
      const std::size_t len = length(i);
      arg.append(text.substr(i, len));
      i += len;
    }
    args.push_back(std::move(arg));
  }
}

}  // namespace test_support
