// The engine's benchmark work, shared by engine_bench (Google Benchmark)
// and engine_timing (plain clock, built for Windows too).
#pragma once

#include <string>

#include "replace/engine/engine.h"
#include "replace/engine/replace_table.h"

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

// 8 MB of lines of ten words each, ended by CR LF: words drawn from
// `words`, and now and then `needle`.
template <size_t kCount>
std::string WordLines(const char* const (&words)[kCount], const char* needle) {
  std::string text;
  unsigned state = 1;
  size_t word = 0;
  while (text.size() < (size_t{8} << 20)) {
    state = state * 1103515245u + 12345u;
    text += (state >> 16) % 97 == 0 ? needle : words[(state >> 16) % kCount];
    text += ++word % 10 == 0 ? "\r\n" : " ";
  }
  return text;
}

// French and German words, a fifth of them with a letter beyond ASCII;
// UTF-8.
inline std::string AccentedText() {
  static const char* const kWords[] = {
      "Größe", "und",   "café",  "der",    "naïve", "Straße", "über", "les",
      "Ärger", "élève", "nicht", "crème",  "zwölf", "à",      "Noël", "Bäume",
      "mit",   "été",   "Frühe", "der",    "déjà",  "Käse",   "wir",  "où",
      "die",   "Öl",    "sind",  "garçon", "Tür",   "pour",   "eine", "fête"};
  return WordLines(kWords, "needle");
}

// Russian words, every letter in А-я; UTF-8.
inline std::string CyrillicText() {
  static const char* const kWords[] = {
      "и",      "в",     "не",    "на",      "Москва", "он",    "что",
      "город",  "была",  "очень", "большой", "река",   "дом",   "мы",
      "Россия", "время", "год",   "день",    "рука",   "жизнь", "глаза"};
  return WordLines(kWords, "иголка");
}

// UTF-8 text of ASCII and two-byte characters in an 8-bit code page, each
// character beyond ASCII given by `byte_of` its code point.
inline std::string EightBit(std::string_view utf8,
                            unsigned char (*byte_of)(unsigned code)) {
  std::string text;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      text += static_cast<char>(b);
      continue;
    }
    const unsigned code =
        ((b & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
    text += static_cast<char>(byte_of(code));
  }
  return text;
}

// The same characters in Latin-1 (below U+0100) and in code page 1251
// (the letters А-я).
inline std::string Latin1(std::string_view utf8) {
  return EightBit(
      utf8, [](unsigned code) { return static_cast<unsigned char>(code); });
}
inline std::string Cp1251(std::string_view utf8) {
  return EightBit(utf8, [](unsigned code) {
    return static_cast<unsigned char>(code - 0x410 + 0xC0);
  });
}

// MakeTable for UTF-8 text.
inline ReplaceTable MakeUtf8Table(bool ignore_case, bool words_only,
                                  int pairs) {
  ReplaceTable table = MakeTable(ignore_case, words_only, pairs);
  table.Rules.UseUtf8(std::string(kBuiltInDividers) + " \n\r");
  return table;
}

}  // namespace textswap::engine_work
