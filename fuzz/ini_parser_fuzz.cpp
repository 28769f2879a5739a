// The options reader, by properties that hold whatever the shape of the
// parser: a file written by a small writer reads back what was written,
// and in any content a comment line changes no value.
//
// Input: a flags byte (1: any content), then NUL-separated fields. Any
// content: field 0 is the content, field 1 the comment line's text, and
// the comment goes in before the (flags >> 1)-th line. Otherwise field 0
// is a script, one byte for each value, and the other fields are the
// values.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/ini_parser.h"

namespace {

// Script bits for one value.
constexpr unsigned kQuoted = 1;          // in quotes even when it needs none
constexpr unsigned kSingleQuotes = 2;    // ' instead of "
constexpr unsigned kBlanks = 4;          // blanks and tabs around the parts
constexpr unsigned kComment = 8;         // a comment line first, naming it
constexpr unsigned kNewSection = 16;     // a section of its own
constexpr unsigned kDuplicate = 32;      // the key again later, other value
constexpr unsigned kRepeatSection = 64;  // the section again later, ignored
constexpr unsigned kOtherCase = 128;     // names written in the other case

std::string FlipCase(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z')
      c -= 32;
    else if (c >= 'A' && c <= 'Z')
      c += 32;
  }
  return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the reader would change `value` if it were written bare.
bool NeedsQuotes(std::string_view value) {
  if (value.empty()) return false;
  if (IsBlank(value.front()) || IsBlank(value.back())) return true;
  return value.size() >= 2 && value.front() == value.back() &&
         (value.front() == '"' || value.front() == '\'');
}

std::string Blanks(unsigned script, unsigned salt) {
  if ((script & kBlanks) == 0) return "";
  return salt % 2 ? " \t " : "\t";
}

struct Written {
  std::string section, key, value;
};

[[noreturn]] void Fail(const char* what, const Written& w,
                       const std::optional<std::string>& got) {
  std::fprintf(stderr, "%s: [%s] %s: want %zu bytes, got %s\n", what,
               w.section.c_str(), w.key.c_str(), w.value.size(),
               got ? std::to_string(got->size()).c_str() : "none");
  std::abort();
}

void WrittenValuesReadBack(const fuzz::FuzzInput& in) {
  std::string content;
  std::vector<Written> expected;  // the first value of each key
  std::string duplicates;         // key lines again, before the section ends
  std::string repeats;            // sections again, at the end
  const std::string& script = in.Field(0);
  std::string section = "S0";
  content += "[" + section + "]\r\n";
  for (size_t i = 0; i + 1 < in.fields.size() && i < script.size(); ++i) {
    const unsigned s = static_cast<unsigned char>(script[i]);
    std::string value = in.Field(i + 1);
    for (char& c : value)
      if (c == '\r' || c == '\n') c = ' ';
    if (s & kNewSection) {
      content += duplicates;
      duplicates.clear();
      section = "S" + std::to_string(i + 1);
      content += Blanks(s, i) + "[" + Blanks(s, i + 1) +
                 (s & kOtherCase ? FlipCase(section) : section) + Blanks(s, i) +
                 "]" + Blanks(s, i + 1) + "\n";
    }
    const std::string key = "Key" + std::to_string(i);
    if (s & kComment) {
      // Comments that look like a key line and a section line.
      content +=
          Blanks(s, i) + ";" + key + "=" + value + "\n;[" + value + "]\r\n";
    }
    const bool quoted = (s & kQuoted) || NeedsQuotes(value);
    const char quote = s & kSingleQuotes ? '\'' : '"';
    const std::string written = quoted ? quote + value + quote : value;
    content += Blanks(s, i) + (s & kOtherCase ? FlipCase(key) : key) +
               Blanks(s, i + 1) + "=" + Blanks(s, i) + written +
               Blanks(s, i + 1) + (i % 2 ? "\r\n" : "\n");
    if (s & kDuplicate) duplicates += FlipCase(key) + "=other " + value + "\n";
    if (s & kRepeatSection)
      repeats += "[" + FlipCase(section) + "]\n" + key + "=repeated\n";
    expected.push_back({section, key, value});
  }
  content += duplicates + repeats;

  const platform::IniData ini(content);
  for (const Written& w : expected) {
    const std::string want = w.value.substr(0, platform::kProfileValueMax);
    const std::optional<std::string> got = ini.Find(w.section, w.key);
    if (got != want) Fail("written value", w, got);
    if (ini.Find(FlipCase(w.section), FlipCase(w.key)) != got)
      Fail("other case", w, got);
    if (ini.Find(w.section, w.key + "x")) Fail("longer key", w, got);
    if (ini.Find(w.section, ";" + w.key)) Fail("comment as a key", w, got);
  }
}

// Every section and key a line of `content` might name.
std::vector<std::pair<std::string, std::string>> Names(
    std::string_view content) {
  std::vector<std::pair<std::string, std::string>> names = {{"", ""}};
  std::string section;
  size_t pos = 0;
  while (pos <= content.size()) {
    size_t end = content.find('\n', pos);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (IsBlank(line.front()) || line.front() == '\r'))
      line.remove_prefix(1);
    while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r'))
      line.remove_suffix(1);
    if (!line.empty() && line.front() == '[') {
      std::string_view name = line.substr(1, line.find(']') - 1);
      while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
      while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
      section = std::string(name);
      continue;
    }
    std::string_view key = line.substr(0, line.find('='));
    while (!key.empty() && IsBlank(key.back())) key.remove_suffix(1);
    names.emplace_back(section, std::string(key));
    if (names.size() > 200) break;  // enough to ask about
  }
  return names;
}

void CommentChangesNothing(const fuzz::FuzzInput& in) {
  const std::string& content = in.Field(0);
  std::string comment = in.Field(1);
  for (char& c : comment)
    if (c == '\n') c = ' ';
  // The comment line goes in at the start of a line.
  size_t at = 0;
  for (unsigned line = in.flags >> 1; line > 0 && at < content.size(); --line) {
    const size_t lf = content.find('\n', at);
    at = lf == std::string::npos ? content.size() : lf + 1;
  }
  std::string commented = content.substr(0, at);
  if (at == content.size() && !content.empty() && content.back() != '\n')
    commented += '\n';
  commented += "\t ;" + comment + "\n" + content.substr(at);

  const platform::IniData ini(content);
  const platform::IniData with_comment(commented);
  for (const auto& [section, key] : Names(commented)) {
    const std::optional<std::string> got = ini.Find(section, key);
    if (got && got->size() > platform::kProfileValueMax) std::abort();
    if (with_comment.Find(section, key) != got) {
      std::fprintf(stderr, "a comment changed [%s] %s\n", section.c_str(),
                   key.c_str());
      std::abort();
    }
    // Every key listed is one that can be read, and a comment is none.
    const std::vector<std::string> keys = ini.Keys(section);
    if (with_comment.Keys(section) != keys) std::abort();
    for (const std::string& listed : keys)
      if (!ini.Find(section, listed)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const fuzz::FuzzInput in = fuzz::SplitFuzzInput(data, size);
  if (in.flags & 1)
    CommentChangesNothing(in);
  else
    WrittenValuesReadBack(in);
  return 0;
}
