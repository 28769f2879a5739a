// The options reader against a plain model of its rules, asked for every
// section and key that the content names and for some it does not.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_parser.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

struct Entry {
  std::string section, key, value;
};

// Every key line in file order with its section; the first match wins on
// lookup, and a repeated section adds nothing.
struct Model {
  std::vector<Entry> entries;
  std::vector<std::string> sections;

  explicit Model(std::string_view content) {
    std::string section;
    bool live = false;
    size_t pos = 0;
    while (pos < content.size()) {
      size_t end = content.find('\n', pos);
      if (end == std::string_view::npos) end = content.size();
      std::string_view line = content.substr(pos, end - pos);
      pos = end + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      line = Trim(line);
      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[') {
        const size_t close = line.find(']');
        section = std::string(Trim(close == std::string_view::npos
                                       ? line.substr(1)
                                       : line.substr(1, close - 1)));
        live = true;
        for (const std::string& s : sections)
          if (SameName(s, section)) live = false;
        sections.push_back(section);
        continue;
      }
      const size_t eq = line.find('=');
      if (!live || eq == std::string_view::npos) continue;
      const std::string_view key = Trim(line.substr(0, eq));
      if (key.empty()) continue;
      std::string value(Trim(line.substr(eq + 1)));
      value = value.substr(0, value.find('\0'));
      if (value.size() >= 2 && value.front() == value.back() &&
          (value.front() == '"' || value.front() == '\''))
        value = value.substr(1, value.size() - 2);
      entries.push_back({section, std::string(key), value.substr(0, 2047)});
    }
  }

  std::optional<std::string> Find(std::string_view section,
                                  std::string_view key) const {
    for (const Entry& e : entries)
      if (SameName(e.section, section) && SameName(e.key, key)) return e.value;
    return std::nullopt;
  }
};

std::string Flip(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z')
      c -= 32;
    else if (c >= 'A' && c <= 'Z')
      c += 32;
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const platform::IniData ini(content);
  const Model model(content);
  std::vector<std::pair<std::string, std::string>> asks = {
      {"OPTIONS", "Case"}, {"REPLACE", "In1"}, {"", ""}};
  for (const Entry& e : model.entries) {
    asks.emplace_back(e.section, e.key);
    asks.emplace_back(Flip(e.section), Flip(e.key));
    asks.emplace_back(e.section, e.key + "x");
  }
  for (const auto& [section, key] : asks) {
    const std::optional<std::string> got = ini.Find(section, key);
    if (got != model.Find(section, key)) std::abort();
    if (got && got->size() > platform::kProfileValueMax) std::abort();
  }
  return 0;
}
