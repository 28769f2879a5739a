// The driver's path helpers against a plain model, byte by byte (the
// program's paths are UTF-8 or bytes, in which no byte of a character is a
// separator): the directory part, the output directory's separator, the
// ";" list of patterns; and a name joined to an output directory splits
// off again as that directory.
//
// Input: a flags byte (1: Windows paths), then NUL-separated fields: a
// path, a name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf16.h"
#include "fuzz/fuzz_input.h"
#include "replace/run/paths.h"

namespace {

bool IsSeparator(char c, bool windows) {
  return c == '/' || (windows && c == '\\');
}

std::string ModelDirectory(std::string_view path, bool windows) {
  if (windows) path = path.substr(0, common::BytesOfUtf16Units(path, 260));
  const std::size_t drive =
      windows && path.size() >= 2 && path[1] == ':' ? 2 : 0;
  std::size_t upto = 0;  // bytes through the last separator
  for (std::size_t i = 0; i < path.size(); ++i)
    if (IsSeparator(path[i], windows)) upto = i + 1;
  return std::string(path.substr(0, upto > drive ? upto : drive));
}

std::string ModelOutputDirectory(std::string_view dir, bool windows) {
  const char join = windows ? '\\' : '/';
  if (!dir.empty() && dir.back() == join) return std::string(dir);
  return std::string(dir) + join;
}

std::vector<std::string> ModelPatterns(std::string_view list) {
  std::vector<std::string> patterns(1);
  for (const char c : list) {
    if (c == ';')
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
  const std::string& path = in.Field(0);
  const std::string& name = in.Field(1);

  const std::string dir = textswap::DriveAndDirectory(path, style);
  const std::string want_dir = ModelDirectory(path, style.windows);
  if (dir != want_dir) Fail("DriveAndDirectory", dir, want_dir);

  const std::string out = textswap::OutputDirectory(path, style);
  const std::string want_out = ModelOutputDirectory(path, style.windows);
  if (out != want_out) Fail("OutputDirectory", out, want_out);

  std::string remaining = path;
  std::vector<std::string> patterns;
  do {
    patterns.push_back(textswap::TakePattern(remaining));
  } while (!remaining.empty());
  if (patterns != ModelPatterns(path)) {
    std::string got, want;
    for (const std::string& p : patterns) got += p + "|";
    for (const std::string& p : ModelPatterns(path)) want += p + "|";
    Fail("TakePattern", got, want);
  }

  // A name with no separator (nor ":", which no Windows file name holds)
  // joined to the output directory splits off again.
  bool plain_name = true;
  for (const char c : name)
    plain_name = plain_name && !IsSeparator(c, style.windows) &&
                 !(style.windows && c == ':');
  const std::string joined = out + name;
  if (plain_name && (!style.windows ||
                     common::BytesOfUtf16Units(joined, 260) == joined.size())) {
    const std::string back = textswap::DriveAndDirectory(joined, style);
    if (back != out) Fail("the joined name's directory", back, out);
  }
  return 0;
}
