// The POSIX build's 8-bit charset: the locale's where it has one, else
// code page 1252, the one the files of such a tool are mostly in.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "common/unicode_text.h"
#include "platform/platform.h"

namespace platform {
namespace {

// U+0000 where a byte has no character.
using ByteTable = std::array<char32_t, 256>;

// Code page 1252's 0x80-0x9F; the bytes it leaves undefined stand for the
// control characters of their value, as the Windows conversion takes them.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

struct Charset {
  std::string name;
  ByteTable to_unicode{};
  std::unordered_map<char32_t, char> from_unicode;
};

std::string LocaleCodeset() {
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", locale_t(0));
  if (locale == locale_t(0)) return std::string();
  std::string codeset = ::nl_langinfo_l(CODESET, locale);
  ::freelocale(locale);
  return codeset;
}

// The locale's charset byte by byte; false where it is no 8-bit charset
// that iconv knows.
bool ReadLocaleCharset(const std::string& codeset, ByteTable& table) {
  if (codeset.empty() || codeset == "UTF-8" || codeset == "ANSI_X3.4-1968")
    return false;
  const iconv_t cd = ::iconv_open("UTF-32LE", codeset.c_str());
  if (cd == iconv_t(-1)) return false;
  bool eight_bit = true;
  for (int b = 1; b < 256 && eight_bit; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[8];
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out);
    std::size_t in_left = 1, out_left = sizeof out;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const std::size_t r = ::iconv(cd, &in_at, &in_left, &out_at, &out_left);
    if (r == std::size_t(-1) && errno == EINVAL) eight_bit = false;
    if (r == std::size_t(-1) || sizeof out - out_left != 4) continue;
    table[b] = char32_t(out[0]) | char32_t(out[1]) << 8 |
               char32_t(out[2]) << 16 | char32_t(out[3]) << 24;
  }
  ::iconv_close(cd);
  return eight_bit;
}

Charset MakeCharset() {
  Charset charset;
  const std::string codeset = LocaleCodeset();
  if (ReadLocaleCharset(codeset, charset.to_unicode)) {
    charset.name = codeset;
  } else {
    charset.name = "code page 1252";
    for (int b = 0; b < 256; ++b)
      charset.to_unicode[b] =
          b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char32_t(b);
  }
  for (int b = 255; b > 0; --b)
    if (charset.to_unicode[b] != 0)
      charset.from_unicode[charset.to_unicode[b]] = static_cast<char>(b);
  return charset;
}

const Charset& TheCharset() {
  static const Charset charset = MakeCharset();
  return charset;
}

}  // namespace

std::optional<std::string> AnsiToUtf8(std::string_view text) {
  const ByteTable& table = TheCharset().to_unicode;
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const char32_t u = table[static_cast<unsigned char>(c)];
    if (u == 0 && c != '\0') return std::nullopt;
    common::AppendUtf8(u, out);
  }
  return out;
}

std::optional<std::string> Utf8ToAnsi(std::string_view text) {
  const auto& from_unicode = TheCharset().from_unicode;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = common::SequenceLength(text, i);
    if (n == 0) return std::nullopt;
    const char32_t c = common::CodePointOf(text.substr(i, n));
    if (c == 0) {
      out.push_back('\0');
    } else {
      const auto found = from_unicode.find(c);
      if (found == from_unicode.end()) return std::nullopt;
      out.push_back(found->second);
    }
    i += n;
  }
  return out;
}

std::string AnsiCharsetName() { return TheCharset().name; }

}  // namespace platform
