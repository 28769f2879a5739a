#include "replace/run/options.h"

#include <optional>
#include <string>

namespace textswap {
namespace {

constexpr char kBuiltInDividerBytes[] = ",./\\?{}[]()%-=+*#@!|\xB9`\"';:<>";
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
constexpr std::string_view kOptionsKeys[] = {"Case", "WordsOnly", "Dividers"};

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

}  // namespace

const std::string_view kBuiltInDividers(kBuiltInDividerBytes,
                                        sizeof(kBuiltInDividerBytes) - 1);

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

ReplaceTable LoadOptions(platform::Profile& profile, const CaseMap& case_map,
                         const common::LeadBytes& lead_bytes,
                         std::vector<std::string>* warnings) {
  ReplaceTable table;
  MatchRules& rules = table.Rules;
  rules.ignore_case = ParseNumber(ReadOr(profile, "OPTIONS", "Case", "0")) == 0;
  rules.words_only =
      ParseNumber(ReadOr(profile, "OPTIONS", "WordsOnly", "0")) != 0;
  const std::string dividers =
      ReadOr(profile, "OPTIONS", "Dividers", std::string(kBuiltInDividers)) +
      " \n\r";
  rules.UseLeadBytes(lead_bytes);
  rules.divider = MakeDividerSet(dividers, lead_bytes);
  const std::optional<std::string> default_out = profile.Read("REPLACE", "Out");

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
    if (rules.ignore_case) search = case_map.Upper(search);
    table.SearchList.push_back(std::move(search));
    const std::string out_key = "Out" + std::to_string(n);
    std::optional<std::string> replace = profile.Read("REPLACE", out_key);
    if (!replace && !default_out)
      deleting.push_back("In" + std::to_string(n) + " has no " + out_key +
                         " and there is no Out: its matches are deleted");
    table.ReplaceList.push_back(replace ? std::move(*replace)
                                        : default_out.value_or(""));
  }
  if (warnings) {
    ReportUnread(profile, n, *warnings);
    warnings->insert(warnings->end(), deleting.begin(), deleting.end());
  }
  return table;
}

}  // namespace textswap
