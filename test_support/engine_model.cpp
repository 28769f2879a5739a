#include "test_support/engine_model.h"

#include <algorithm>

#include "replace/engine/case_folding.h"

namespace test_support {
namespace {

// Appends `text` unless `out` would grow past `max_out` bytes.
bool AppendWithin(std::string_view text, std::size_t max_out,
                  std::string& out) {
  if (text.size() > max_out - std::min(max_out, out.size())) return false;
  out.append(text);
  return true;
}

}  // namespace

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

EngineModel::EngineModel(bool ignore_case, bool words_only,
                         std::string_view dividers, Utf8)
    : utf8_(true),
      ignore_case_(ignore_case),
      words_only_(words_only),
      lead_{},
      upper_(nullptr) {
  dividers = dividers.substr(0, dividers.find('\0'));
  for (const Character& c : Characters(dividers, false))
    if (!c.opaque) wide_divider_.insert(c.key);
}

// Decodes by the definition: a lead byte, then continuation bytes, whose
// code point is one that takes exactly that many bytes, is no surrogate
// and lies in Unicode's range.
std::vector<EngineModel::Character> EngineModel::Characters(
    std::string_view text, bool fold) const {
  std::vector<Character> chars;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned lead = static_cast<unsigned char>(text[i]);
    std::size_t size = 0;
    char32_t code = 0;
    for (std::size_t n = 2; n <= 4 && size == 0; ++n) {
      if ((lead >> (7 - n)) != ((0xFFu >> (7 - n)) & ~1u) ||
          i + n > text.size())
        continue;
      code = lead & (0x7F >> n);
      bool continued = true;
      for (std::size_t k = 1; k < n; ++k) {
        const unsigned char b = static_cast<unsigned char>(text[i + k]);
        continued = continued && (b & 0xC0) == 0x80;
        code = (code << 6) | (b & 0x3F);
      }
      const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
      if (continued && code >= least[n] && code <= 0x10FFFF &&
          !(code >= 0xD800 && code <= 0xDFFF))
        size = n;
    }
    if (lead < 0x80) {
      chars.push_back({i, 1, fold ? textswap::SimpleFold(lead) : lead, false});
      ++i;
    } else if (size == 0) {
      chars.push_back({i, 1, char32_t{0x110000} + lead, true});
      ++i;
    } else {
      chars.push_back(
          {i, size, fold ? textswap::SimpleFold(code) : code, false});
      i += size;
    }
  }
  return chars;
}

bool EngineModel::ReplaceCharacters(std::string_view line,
                                    std::string_view search,
                                    std::string_view replacement,
                                    std::int64_t& count, std::string& out,
                                    std::size_t max_out) const {
  const auto append = [&](std::string_view text) {
    return AppendWithin(text, max_out, out);
  };
  const std::vector<Character> text = Characters(line, ignore_case_);
  const std::vector<Character> needle = Characters(search, ignore_case_);
  const auto is_divider = [&](const Character& c) {
    return !c.opaque && wide_divider_.count(c.key) != 0;
  };
  // Dividers are compared as written, case kept.
  const std::vector<Character> as_written = Characters(line, false);
  std::size_t consumed = 0;  // bytes of the line taken care of
  const std::size_t m = needle.size();
  for (std::size_t i = 0; m != 0 && i + m <= text.size();) {
    bool match = true;
    for (std::size_t k = 0; k < m && match; ++k)
      match = text[i + k].key == needle[k].key &&
              text[i + k].opaque == needle[k].opaque;
    const bool accept =
        match && (!words_only_ ||
                  ((i == 0 || is_divider(as_written[i - 1])) &&
                   (i + m == text.size() || is_divider(as_written[i + m]))));
    if (!accept) {
      ++i;
      continue;
    }
    const std::size_t begin = text[i].begin;
    if (!append(line.substr(consumed, begin - consumed)) ||
        !append(replacement))
      return false;
    consumed = text[i + m - 1].begin + text[i + m - 1].size;
    ++count;
    i += m;
  }
  return append(line.substr(consumed));
}

std::vector<bool> EngineModel::SecondBytes(std::string_view text) const {
  std::vector<bool> second(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A skipped second byte is not tested as a lead byte, and a lead byte at the very end stands
    // alone: with 0x81 as lead, 81 81 81 marks only the middle one.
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
    return AppendWithin(text, max_out, out);
  };
  if (utf8_)
    return ReplaceCharacters(line, search, replacement, count, out, max_out);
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
    // `replacement` needs at least as many entries as `search`.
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

// The views point into `content`, which must outlive them. "a\r\n\nb" gives "a", "" and "b".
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
