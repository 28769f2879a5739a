#include "test_support/engine_model.h"

#include <algorithm>

namespace test_support {

EngineModel::EngineModel(bool ignore_case, bool words_only,
                         std::string_view dividers,
                         const common::LeadBytes& lead_bytes, Upper upper)
    : ignore_case_(ignore_case),
      words_only_(words_only),
      lead_(lead_bytes),
      upper_(upper) {
  const std::vector<bool> second = SecondBytes(dividers);
  for (std::size_t i = 0; i < dividers.size(); ++i)
    if (!second[i]) divider_[static_cast<unsigned char>(dividers[i])] = true;
}

std::vector<bool> EngineModel::SecondBytes(std::string_view text) const {
  std::vector<bool> second(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lead_[static_cast<unsigned char>(text[i])] && i + 1 < text.size())
      second[++i] = true;
  }
  return second;
}

bool EngineModel::ReplaceInLine(std::string_view line, std::string_view search,
                                std::string_view replacement,
                                std::int64_t& count, std::string& out,
                                std::size_t max_out) const {
  const auto append = [&](std::string_view text) {
    if (text.size() > max_out - std::min(max_out, out.size())) return false;
    out.append(text);
    return true;
  };
  if (search.empty()) return append(line);
  std::string probe(line);
  if (ignore_case_) upper_(probe.data(), probe.size());
  const std::vector<bool> second = SecondBytes(probe);
  const auto is_divider = [&](std::size_t i) {
    return divider_[static_cast<unsigned char>(line[i])];
  };
  const std::size_t len = search.size();
  std::size_t consumed = 0;  // bytes of the line taken care of
  std::size_t from = 0;      // where the next candidate may start
  for (;;) {
    const std::size_t p = probe.find(search, from);
    if (p == std::string::npos) break;
    if (second[p]) {
      from = p + 1;
      continue;
    }
    const bool accept =
        !words_only_ || ((p == 0 || is_divider(p - 1)) &&
                         (p + len == line.size() || is_divider(p + len)));
    if (accept) {
      if (!append(line.substr(consumed, p - consumed)) || !append(replacement))
        return false;
      consumed = p + len;
      ++count;
    }
    from = accept ? p + len : p + 1;
  }
  return append(line.substr(consumed));
}

std::optional<std::string> EngineModel::RewriteText(
    std::string_view content, const std::vector<std::string>& search,
    const std::vector<std::string>& replacement, std::int64_t& count,
    std::size_t max_out) const {
  std::string text;
  std::string line, next;
  for (const std::string_view original : ModelLines(content)) {
    line.assign(original);
    for (std::size_t j = 0; j < search.size(); ++j) {
      next.clear();
      if (!ReplaceInLine(line, search[j], replacement[j], count, next, max_out))
        return std::nullopt;
      line.swap(next);
    }
    if (line.size() + 2 > max_out - std::min(max_out, text.size()))
      return std::nullopt;
    text += line;
    text += "\r\n";
  }
  return text;
}

std::vector<std::string_view> ModelLines(std::string_view content) {
  std::vector<std::string_view> lines;
  std::size_t i = 0;
  while (i < content.size()) {
    const std::size_t begin = i;
    while (i < content.size() && content[i] != '\r' && content[i] != '\n') ++i;
    lines.push_back(content.substr(begin, i - begin));
    if (i < content.size() && content[i] == '\r') ++i;
    if (i < content.size() && content[i] == '\n') ++i;
  }
  return lines;
}

}  // namespace test_support
