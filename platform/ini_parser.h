// An INI reader with the rules of the Windows profile functions, for
// platforms that have none.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Longest value handed out; a longer one is cut.
constexpr size_t kProfileValueMax = 2047;

class IniData {
 public:
  // A UTF-8 byte order mark at the start is skipped, as an editor writes
  // one. Lines end at LF (a CR before it is dropped). Leading blanks and tabs
  // of a line are skipped; ";" starts a comment line; "[name]" a section; a
  // line with "=" a key. Names match regardless of ASCII case; the first of
  // duplicate sections, and of duplicate keys in a section, wins. A value
  // is trimmed of blanks and tabs, loses one enclosing pair of double or
  // single quotes, ends at a NUL byte, and is cut to kProfileValueMax
  // bytes; with `utf8`, at the last whole character within them.
  explicit IniData(std::string_view content, bool utf8 = false);

  std::optional<std::string> Find(std::string_view section,
                                  std::string_view key) const;
  // The keys of `section` as written, in file order, each once.
  std::vector<std::string> Keys(std::string_view section) const;

 private:
  std::unordered_map<std::string, std::string> values_;
  // By section name, folded as values_ folds it.
  std::unordered_map<std::string, std::vector<std::string>> keys_;
};

// A Profile over the content of an INI file.
class IniProfile : public Profile {
 public:
  explicit IniProfile(std::string_view content, bool utf8 = false)
      : data_(content, utf8) {
    utf8_ = utf8;
  }
  std::optional<std::string> Read(const std::string& section,
                                  const std::string& key) override {
    return data_.Find(section, key);
  }
  std::vector<std::string> Keys(const std::string& section) override {
    return data_.Keys(section);
  }

 private:
  IniData data_;
};

// An options file's content as its profile reads it: UTF-16 by its mark
// becomes UTF-8 without the mark; `utf8` tells whether the text is UTF-8.
// Nothing for UTF-16 of an odd number of bytes.
struct ProfileText {
  std::string text;
  bool utf8 = false;
};
std::optional<ProfileText> ReadProfileText(std::string content);

}  // namespace platform
