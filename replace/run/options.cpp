#include "replace/run/options.h"

#include <optional>
#include <string>
#include <vector>

#include "common/characters.h"
#include "common/unicode_text.h"

namespace textswap {
namespace {

constexpr int kMissBudget = 100;

std::string ReadOr(platform::Profile& profile, const char* section,
                   const std::string& key, const std::string& fallback) {
  std::optional<std::string> value = profile.Read(section, key);
  return value ? std::move(*value) : fallback;
}

bool IsBlankOnly(const std::string& s) {
  return s.find_first_not_of(" \t") == std::string::npos;
}

// Every key of [OPTIONS] that LoadOptions reads; any other is reported as
// unknown.
constexpr std::string_view kOptionsKeys[] = {"Case", "WordsOnly", "Dividers",
                                             "Encoding"};

// Key names match regardless of ASCII case, as the reader matches them.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The number n of a key "<prefix><n>" spelled as the scan spells it:
// decimal, from 1, without sign or leading zero; a number too large for
// the scan ever to reach counts as the largest. Nothing for another name.
std::optional<std::uint64_t> KeyNumber(std::string_view key,
                                       std::string_view prefix) {
  if (key.size() <= prefix.size() ||
      !SameName(key.substr(0, prefix.size()), prefix))
    return std::nullopt;
  const std::string_view digits = key.substr(prefix.size());
  if (digits.front() == '0') return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n > UINT32_MAX ? n : n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// The keys LoadOptions never reads. `scan_end`: the key number at which
// the scan of In values stopped.
void ReportUnread(platform::Profile& profile, int scan_end,
                  std::vector<std::string>& warnings) {
  for (const std::string& key : profile.Keys("OPTIONS")) {
    bool known = false;
    for (const std::string_view name : kOptionsKeys)
      known = known || SameName(key, name);
    if (!known) warnings.push_back("unknown key " + key + " in [OPTIONS]");
  }
  for (const std::string& key : profile.Keys("REPLACE")) {
    if (SameName(key, "Out") || KeyNumber(key, "Out")) continue;
    if (const std::optional<std::uint64_t> n = KeyNumber(key, "In")) {
      if (*n > static_cast<std::uint64_t>(scan_end) &&
          !IsBlankOnly(ReadOr(profile, "REPLACE", key, "")))
        warnings.push_back(
            key + " is not read: the scan of In keys ends at In" +
            std::to_string(scan_end) + ", after " +
            std::to_string(kMissBudget) + " numbers without one");
      continue;
    }
    warnings.push_back("unknown key " + key + " in [REPLACE]");
  }
}

// A value of the options file, and whether it is UTF-8 (else ANSI).
struct Value {
  std::string text;
  bool utf8;
};

// `value` in the ANSI code page, or in UTF-8; nothing where that cannot
// spell it (or it is no text of its own encoding).
std::optional<std::string> InAnsi(const Value& value) {
  return value.utf8 ? platform::Utf8ToAnsi(value.text)
                    : std::optional(value.text);
}
std::optional<std::string> InUtf8(const Value& value) {
  if (!value.utf8) return platform::AnsiToUtf8(value.text);
  if (!common::IsValidUtf8(value.text)) return std::nullopt;
  return value.text;
}

// The characters of `value` that the other kind of text can spell, in it.
std::string DividersIn(TextKind kind, const Value& value,
                       const common::LeadBytes& lead_bytes) {
  if ((kind == TextKind::kUtf8) == value.utf8) return value.text;
  std::string out;
  for (std::size_t i = 0; i < value.text.size();) {
    std::size_t n = value.utf8
                        ? common::SequenceLength(value.text, i)
                        : common::CharacterLength(value.text, i, lead_bytes);
    if (n == 0) n = 1;  // no UTF-8: spells nothing
    const Value character{value.text.substr(i, n), value.utf8};
    if (const auto spelled =
            kind == TextKind::kAnsi ? InAnsi(character) : InUtf8(character))
      out += *spelled;
    i += n;
  }
  return out;
}

// One pair as read: its strings and the number of its Out key.
struct ReadPair {
  Value search, replacement;
  std::uint32_t out_key;
};

void AddPairs(TextKind kind, const std::vector<ReadPair>& pairs,
              const CaseMap& case_map, ReplaceTable& table) {
  for (const ReadPair& pair : pairs) {
    std::optional<std::string> search =
        kind == TextKind::kAnsi ? InAnsi(pair.search) : InUtf8(pair.search);
    if (!search) continue;
    std::optional<std::string> replacement = kind == TextKind::kAnsi
                                                 ? InAnsi(pair.replacement)
                                                 : InUtf8(pair.replacement);
    if (!replacement) {
      table.UnspellableList.push_back(
          {table.SearchList.size(),
           pair.out_key |
               (kind == TextKind::kUtf8 ? platform::Error::kInUtf8 : 0)});
      replacement.emplace();
    }
    // UTF-8 text folds its search strings itself.
    if (table.Rules.ignore_case && kind == TextKind::kAnsi)
      *search = case_map.Upper(*search);
    table.SearchList.push_back(std::move(*search));
    table.ReplaceList.push_back(std::move(*replacement));
  }
}

std::optional<EncodingChoice> ParseEncoding(const std::string& value) {
  std::string lower;
  for (const char c : value)
    lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a')
                                         : c);
  if (lower == "auto") return EncodingChoice::kAuto;
  if (lower == "ansi") return EncodingChoice::kAnsi;
  if (lower == "utf-8" || lower == "utf8") return EncodingChoice::kUtf8;
  return std::nullopt;
}

}  // namespace

std::int32_t ParseNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() &&
         (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint32_t value = 0;  // unsigned, so that overflow wraps as defined
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

TextTables LoadOptions(platform::Profile& profile, const CaseMap& case_map,
                       const common::LeadBytes& lead_bytes,
                       std::vector<std::string>* warnings) {
  const bool utf8 = profile.Utf8();
  MatchRules rules;
  rules.ignore_case = ParseNumber(ReadOr(profile, "OPTIONS", "Case", "0")) == 0;
  rules.words_only =
      ParseNumber(ReadOr(profile, "OPTIONS", "WordsOnly", "0")) != 0;
  std::optional<std::string> dividers = profile.Read("OPTIONS", "Dividers");
  // The built-in set is of the ANSI code page, whatever the file's text.
  const Value divider_value =
      dividers ? Value{std::move(*dividers), utf8}
               : Value{std::string(kBuiltInDividers), false};
  TextTables tables;
  std::vector<std::string> unknown_encoding;
  if (const std::optional<std::string> encoding =
          profile.Read("OPTIONS", "Encoding")) {
    if (const std::optional<EncodingChoice> choice = ParseEncoding(*encoding))
      tables.Choice = *choice;
    else
      unknown_encoding.push_back("Encoding=" + *encoding +
                                 " is none of auto, ansi and utf-8; auto is "
                                 "used");
  }

  tables.Ansi.Rules = rules;
  tables.Ansi.Rules.UseLeadBytes(lead_bytes);
  tables.Ansi.Rules.divider = MakeDividerSet(
      DividersIn(TextKind::kAnsi, divider_value, lead_bytes) + " \n\r",
      lead_bytes);
  tables.Utf8.Rules = rules;
  tables.Utf8.Rules.UseUtf8(
      DividersIn(TextKind::kUtf8, divider_value, lead_bytes) + " \n\r");

  const std::optional<std::string> default_out = profile.Read("REPLACE", "Out");
  std::vector<ReadPair> pairs;
  std::vector<std::string> deleting;  // In<n> without Out<n> nor Out
  int budget = kMissBudget;
  int n = 1;
  for (;; ++n) {
    std::string search =
        ReadOr(profile, "REPLACE", "In" + std::to_string(n), "");
    if (IsBlankOnly(search)) {
      if (--budget == 0) break;
      continue;
    }
    const std::string out_key = "Out" + std::to_string(n);
    std::optional<std::string> out = profile.Read("REPLACE", out_key);
    if (!out && !default_out)
      deleting.push_back("In" + std::to_string(n) + " has no " + out_key +
                         " and there is no Out: its matches are deleted");
    pairs.push_back({{std::move(search), utf8},
                     {out ? std::move(*out) : default_out.value_or(""), utf8},
                     out ? static_cast<std::uint32_t>(n) : 0});
  }
  AddPairs(TextKind::kAnsi, pairs, case_map, tables.Ansi);
  AddPairs(TextKind::kUtf8, pairs, case_map, tables.Utf8);
  if (warnings) {
    warnings->insert(warnings->end(), unknown_encoding.begin(),
                     unknown_encoding.end());
    ReportUnread(profile, n, *warnings);
    warnings->insert(warnings->end(), deleting.begin(), deleting.end());
  }
  return tables;
}

}  // namespace textswap
