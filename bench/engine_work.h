// The engine's benchmark work, shared by engine_bench (Google Benchmark)
// and engine_timing (plain clock, built for Windows too).
#pragma once

#include <string>

#include "replace/engine/engine.h"
#include "replace/engine/replace_table.h"
#include "replace/run/options.h"

namespace textswap::engine_work {

inline ReplaceTable MakeTable(bool ignore_case, bool words_only, int pairs) {
  ReplaceTable table;
  table.Rules.ignore_case = ignore_case;
  table.Rules.words_only = words_only;
  table.Rules.divider =
      MakeDividerSet(std::string(kBuiltInDividers) + " \n\r", {});
  static const char* const kWords[] = {"needle", "ipsum",  "dolor", "amet",
                                       "elit",   "tempor", "magna", "aliqua",
                                       "veniam", "nostrud"};
  for (int i = 0; i < pairs; ++i) {
    table.SearchList.push_back(ignore_case ? "NEEDLE" : kWords[i]);
    table.ReplaceList.push_back("pin");
  }
  return table;
}

// One line of `megabytes` MB with an occurrence every 10 bytes.
inline std::string LongLine(size_t megabytes) {
  std::string line;
  while (line.size() < (megabytes << 20)) line += "a needle, ";
  return line + "\r\n";
}

// Short CR LF lines where every byte pair is a near miss: many candidates,
// few occurrences.
inline std::string ManyCandidates() {
  std::string text;
  while (text.size() < (size_t{8} << 20))
    text += "nee need needl eedle needlx needle, ne n\r\n";
  return text;
}

// Text without a single candidate: the cost of the pass itself.
inline std::string NoOccurrence() {
  std::string text;
  while (text.size() < (size_t{8} << 20))
    text += "the quick brown fox jumps over the lazy dog again and again\r\n";
  return text;
}

// Short CR LF lines of French and German words, a fifth of them with a
// letter beyond ASCII, and an occasional needle; UTF-8.
inline std::string AccentedText() {
  static const char* const kWords[] = {
      "Größe", "und",   "café",  "der",    "naïve", "Straße", "über", "les",
      "Ärger", "élève", "nicht", "crème",  "zwölf", "à",      "Noël", "Bäume",
      "mit",   "été",   "Frühe", "der",    "déjà",  "Käse",   "wir",  "où",
      "die",   "Öl",    "sind",  "garçon", "Tür",   "pour",   "eine", "fête"};
  std::string text;
  unsigned state = 1;
  size_t line = 0;
  while (text.size() < (size_t{8} << 20)) {
    state = state * 1103515245u + 12345u;
    text += (state >> 16) % 97 == 0 ? "needle" : kWords[(state >> 16) % 32];
    if (++line % 10 == 0) {
      text += "\r\n";
    } else {
      text += ' ';
    }
  }
  return text;
}

// UTF-8 text of characters below U+0100 in Latin-1, the 8-bit text that
// holds the same characters.
inline std::string Latin1(std::string_view utf8) {
  std::string text;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      text += static_cast<char>(b);
    } else {
      text += static_cast<char>(((b & 0x03) << 6) |
                                (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    }
  }
  return text;
}

// MakeTable for UTF-8 text.
inline ReplaceTable MakeUtf8Table(bool ignore_case, bool words_only,
                                  int pairs) {
  ReplaceTable table = MakeTable(ignore_case, words_only, pairs);
  table.Rules.UseUtf8(std::string(kBuiltInDividers) + " \n\r");
  return table;
}

}  // namespace textswap::engine_work
