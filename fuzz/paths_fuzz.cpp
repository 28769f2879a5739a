// The driver's path helpers with a lead-byte set, against a plain model
// that first cuts the path into characters: the directory part, the
// output directory's separator, the ";" list of patterns; and a name joined
// to an output directory splits off again as that directory.
//
// Input: a flags byte (1 Windows paths, 2: the bytes of field 0, with the
// high bit set, are lead bytes), then NUL-separated fields: the lead bytes,
// a path, a name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/characters.h"
#include "common/utf16.h"
#include "fuzz/fuzz_input.h"
#include "replace/run/paths.h"

namespace {

// The characters of `text`: a lead byte takes the byte after it.
std::vector<std::string_view> Characters(std::string_view text,
                                         const common::LeadBytes& lead) {
  std::vector<std::string_view> chars;
  for (size_t i = 0; i < text.size();) {
    const size_t len =
        lead[static_cast<unsigned char>(text[i])] && i + 1 < text.size() ? 2
                                                                         : 1;
    chars.push_back(text.substr(i, len));
    i += len;
  }
  return chars;
}

bool IsSeparator(std::string_view c, bool windows) {
  return c == "/" || (windows && c == "\\");
}

std::string ModelDirectory(std::string_view path, bool windows,
                           const common::LeadBytes& lead) {
  if (windows) path = path.substr(0, common::BytesOfUtf16Units(path, 260));
  const std::vector<std::string_view> chars = Characters(path, lead);
  std::string drive;
  if (windows && chars.size() >= 2 && chars[0].size() == 1 && chars[1] == ":")
    drive = std::string(path.substr(0, 2));
  size_t end = 0, upto = 0;  // bytes through the last separator
  for (const std::string_view c : chars) {
    end += c.size();
    if (IsSeparator(c, windows)) upto = end;
  }
  return upto > drive.size() ? std::string(path.substr(0, upto)) : drive;
}

std::string ModelOutputDirectory(std::string_view dir, bool windows,
                                 const common::LeadBytes& lead) {
  const std::vector<std::string_view> chars = Characters(dir, lead);
  const std::string_view join = windows ? "\\" : "/";
  if (!chars.empty() && chars.back() == join) return std::string(dir);
  return std::string(dir) + std::string(join);
}

std::vector<std::string> ModelPatterns(std::string_view list,
                                       const common::LeadBytes& lead) {
  std::vector<std::string> patterns(1);
  for (const std::string_view c : Characters(list, lead)) {
    if (c == ";")
      patterns.emplace_back();
    else
      patterns.back() += c;
  }
  if (patterns.back().empty() && list.size() > 0 && patterns.size() > 1)
    patterns.pop_back();  // a ";" at the end starts no pattern
  return patterns;
}

[[noreturn]] void Fail(const char* what, const std::string& got,
                       const std::string& want) {
  std::fprintf(stderr, "%s:\n got  [%s]\n want [%s]\n", what, got.c_str(),
               want.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const fuzz::FuzzInput in = fuzz::SplitFuzzInput(data, size);
  const platform::PathStyle style{(in.flags & 1) != 0};
  common::LeadBytes lead{};
  if (in.flags & 2) {
    for (unsigned char b : in.Field(0)) lead[b | 0x80] = true;
  }
  const std::string& path = in.Field(1);
  const std::string& name = in.Field(2);

  const std::string dir = textswap::DriveAndDirectory(path, style, lead);
  const std::string want_dir = ModelDirectory(path, style.windows, lead);
  if (dir != want_dir) Fail("DriveAndDirectory", dir, want_dir);

  const std::string out = textswap::OutputDirectory(path, style, lead);
  const std::string want_out = ModelOutputDirectory(path, style.windows, lead);
  if (out != want_out) Fail("OutputDirectory", out, want_out);

  std::string remaining = path;
  std::vector<std::string> patterns;
  do {
    patterns.push_back(textswap::TakePattern(remaining, lead));
  } while (!remaining.empty());
  if (patterns != ModelPatterns(path, lead)) {
    std::string got, want;
    for (const std::string& p : patterns) got += p + "|";
    for (const std::string& p : ModelPatterns(path, lead)) want += p + "|";
    Fail("TakePattern", got, want);
  }

  // A name with no separator (nor ":", which no Windows file name holds)
  // joined to the output directory splits off again, unless the directory
  // ends in a lone lead byte: the separator added then becomes its second
  // byte, as it would for the system too.
  const std::vector<std::string_view> path_chars = Characters(path, lead);
  const bool lone_lead_at_end =
      !path_chars.empty() && path_chars.back().size() == 1 &&
      lead[static_cast<unsigned char>(path_chars.back()[0])];
  // The driver refuses such an output directory by this test.
  if (common::EndsInLoneLeadByte(path, lead) != lone_lead_at_end)
    Fail("EndsInLoneLeadByte", lone_lead_at_end ? "false" : "true",
         lone_lead_at_end ? "true" : "false");
  bool plain_name = true;
  for (const std::string_view c : Characters(name, lead))
    plain_name = plain_name && !IsSeparator(c, style.windows) &&
                 !(style.windows && c == ":");
  const std::string joined = out + name;
  if (plain_name && !lone_lead_at_end &&
      (!style.windows ||
       common::BytesOfUtf16Units(joined, 260) == joined.size())) {
    const std::string back = textswap::DriveAndDirectory(joined, style, lead);
    if (back != out) Fail("the joined name's directory", back, out);
  }
  return 0;
}
