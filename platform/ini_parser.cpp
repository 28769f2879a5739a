#include "platform/ini_parser.h"

#include <unordered_set>

#include "common/unicode_text.h"

namespace platform {
namespace {

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Joins the lower-cased section and key with a NUL, so that "ab" + "c" and "a" + "bc" stay
// different entries. Bytes outside A-Z are kept as they are.
std::string MapKey(std::string_view section, std::string_view key) {
  std::string k;
  k.reserve(section.size() + key.size() + 1);
  for (char c : section) k.push_back((c >= 'A' && c <= 'Z') ? c + 32 : c);
  k.push_back('\0');
  for (char c : key) k.push_back((c >= 'A' && c <= 'Z') ? c + 32 : c);
  return k;
}

}  // namespace

IniData::IniData(std::string_view content, bool utf8) {
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  std::unordered_set<std::string> sections_seen;
  std::string section;
  bool in_section = false;  // false before the first and in repeated ones
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find('\n', pos);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      std::string_view name = Trim(line.substr(
          1, close == std::string_view::npos ? std::string_view::npos
                                             : close - 1));
      const std::string folded = MapKey(name, "");
      in_section = sections_seen.insert(folded).second;
      section = std::string(name);
      continue;
    }
    const size_t eq = line.find('=');
    if (!in_section || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) continue;
    std::string_view value = Trim(line.substr(eq + 1));
    const size_t nul = value.find('\0');
    if (nul != std::string_view::npos) value = value.substr(0, nul);
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\'')) {
      value = value.substr(1, value.size() - 2);
    }
    value = utf8 ? common::Utf8Prefix(value, kProfileValueMax)
                 : value.substr(0, kProfileValueMax);
    if (values_.emplace(MapKey(section, key), std::string(value)).second)
      keys_[MapKey(section, "")].emplace_back(key);
  }
}

std::optional<std::string> IniData::Find(std::string_view section,
                                         std::string_view key) const {
  const auto it = values_.find(MapKey(section, key));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> IniData::Keys(std::string_view section) const {
  const auto it = keys_.find(MapKey(section, ""));
  if (it == keys_.end()) return {};
  return it->second;
}

std::optional<ProfileText> ReadProfileText(std::string content) {
  const common::Mark mark = common::MarkOf(content);
  if (mark == common::Mark::kUtf16Le || mark == common::Mark::kUtf16Be) {
    ProfileText text{std::string(), true};
    if (!common::Utf16ToUtf8(
            std::string_view(content).substr(common::MarkSize(mark)),
            mark == common::Mark::kUtf16Be, text.text))
      return std::nullopt;
    return text;
  }
  const bool utf8 = mark == common::Mark::kUtf8 || common::IsUtf8Text(content);
  return ProfileText{std::move(content), utf8};
}

}  // namespace platform
