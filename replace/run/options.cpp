#include "replace/run/options.h"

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
                         const common::LeadBytes& lead_bytes) {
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
  const std::string default_out = ReadOr(profile, "REPLACE", "Out", "");

  int budget = kMissBudget;
  for (int n = 1;; ++n) {
    std::string search =
        ReadOr(profile, "REPLACE", "In" + std::to_string(n), "");
    if (IsBlankOnly(search)) {
      if (--budget == 0) break;
      continue;
    }
    if (rules.ignore_case) search = case_map.Upper(search);
    table.SearchList.push_back(std::move(search));
    table.ReplaceList.push_back(
        ReadOr(profile, "REPLACE", "Out" + std::to_string(n), default_out));
  }
  return table;
}

}  // namespace textswap
