#include "common/unicode_text.h"

#include <cstring>

namespace common {
namespace {

using Byte = unsigned char;

bool IsContinuation(Byte b) { return (b & 0xC0) == 0x80; }

// The length a sequence beginning with `lead` has, and the range its
// second byte must fall in (overlong forms, surrogates and code points
// past U+10FFFF fall outside). 0 where `lead` begins none.
struct LeadRule {
  std::size_t length;
  Byte low, high;
};

LeadRule RuleOf(Byte lead, bool surrogates_allowed) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead < 0xC2) return {0, 0, 0};
  if (lead < 0xE0) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, Byte(surrogates_allowed ? 0xBF : 0x9F)};
  if (lead < 0xF0) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead < 0xF4) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// How many bytes of `p[0, n)` form a valid beginning of one sequence: the
// whole length when complete, fewer when cut off at n, 0 when invalid.
std::size_t ValidPrefix(const Byte* p, std::size_t n, bool surrogates_allowed) {
  const LeadRule rule = RuleOf(p[0], surrogates_allowed);
  if (rule.length == 0) return 0;
  std::size_t i = 1;
  for (; i < rule.length && i < n; ++i) {
    const bool ok =
        i == 1 ? p[1] >= rule.low && p[1] <= rule.high : IsContinuation(p[i]);
    if (!ok) return 0;
  }
  return i;
}

bool AllAscii8(const Byte* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ull) == 0;
}

void PutUnit(std::uint16_t unit, bool big_endian, std::string& out) {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  if (big_endian) {
    out.push_back(high);
    out.push_back(low);
  } else {
    out.push_back(low);
    out.push_back(high);
  }
}

bool IsHighSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

Mark MarkOf(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) return Mark::kUtf8;
  if (head.starts_with("\xFF\xFE")) return Mark::kUtf16Le;
  if (head.starts_with("\xFE\xFF")) return Mark::kUtf16Be;
  return Mark::kNone;
}

std::size_t MarkSize(Mark mark) { return MarkBytes(mark).size(); }

std::string_view MarkBytes(Mark mark) {
  switch (mark) {
    case Mark::kUtf8:
      return "\xEF\xBB\xBF";
    case Mark::kUtf16Le:
      return "\xFF\xFE";
    case Mark::kUtf16Be:
      return "\xFE\xFF";
    case Mark::kNone:
      break;
  }
  return {};
}

void Utf8Judge::Feed(std::string_view bytes) {
  const Byte* p = reinterpret_cast<const Byte*>(bytes.data());
  std::size_t n = bytes.size();
  std::size_t i = 0;
  // A sequence cut off by the piece before is completed first.
  while (pending_size_ != 0 && i < n && !invalid_) {
    pending_[pending_size_++] = p[i++];
    const std::size_t valid = ValidPrefix(pending_, pending_size_, false);
    if (valid == 0) invalid_ = true;
    if (valid == RuleOf(pending_[0], false).length) pending_size_ = 0;
  }
  while (i < n && !invalid_) {
    if (i + 8 <= n && AllAscii8(p + i)) {
      i += 8;
      continue;
    }
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    non_ascii_ = true;
    const std::size_t valid = ValidPrefix(p + i, n - i, false);
    if (valid == 0) {
      invalid_ = true;
    } else if (valid < RuleOf(p[i], false).length) {
      std::memcpy(pending_, p + i, valid);
      pending_size_ = valid;
    }
    i += valid;
  }
}

bool IsUtf8Text(std::string_view bytes) {
  Utf8Judge judge;
  judge.Feed(bytes);
  return judge.IsUtf8();
}

bool IsValidUtf8(std::string_view bytes) {
  Utf8Judge judge;
  judge.Feed(bytes);
  return judge.Valid();
}

void Utf16Decoder::Feed(std::string_view bytes, std::string& out) {
  std::size_t i = 0;
  const auto next_unit = [&](std::uint16_t& unit) {
    Byte first, second;
    if (has_odd_) {
      if (i >= bytes.size()) return false;
      first = odd_;
      second = static_cast<Byte>(bytes[i++]);
      has_odd_ = false;
    } else {
      if (i + 2 > bytes.size()) {
        if (i < bytes.size()) {
          odd_ = static_cast<Byte>(bytes[i++]);
          has_odd_ = true;
        }
        return false;
      }
      first = static_cast<Byte>(bytes[i]);
      second = static_cast<Byte>(bytes[i + 1]);
      i += 2;
    }
    unit = big_endian_ ? std::uint16_t(first << 8 | second)
                       : std::uint16_t(second << 8 | first);
    return true;
  };
  std::uint16_t unit;
  while (next_unit(unit)) {
    if (high_ != 0) {
      const std::uint16_t high = high_;
      high_ = 0;
      if (IsLowSurrogate(unit)) {
        AppendUtf8(0x10000 + ((char32_t(high) - 0xD800) << 10) +
                       (char32_t(unit) - 0xDC00),
                   out);
        continue;
      }
      AppendUtf8(high, out);
    }
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else if (IsHighSurrogate(unit)) {
      high_ = unit;
    } else {
      AppendUtf8(unit, out);
    }
  }
}

bool Utf16Decoder::Finish(std::string& out) {
  if (high_ != 0) AppendUtf8(high_, out);
  high_ = 0;
  return !has_odd_;
}

bool Utf16Encoder::Feed(std::string_view text, std::string& out) {
  const Byte* p = reinterpret_cast<const Byte*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  const auto put = [&](std::string_view sequence) {
    const char32_t c = CodePointOf(sequence);
    if (c >= 0x10000) {
      PutUnit(std::uint16_t(0xD800 + ((c - 0x10000) >> 10)), big_endian_, out);
      PutUnit(std::uint16_t(0xDC00 + ((c - 0x10000) & 0x3FF)), big_endian_,
              out);
    } else {
      PutUnit(std::uint16_t(c), big_endian_, out);
    }
  };
  while (pending_size_ != 0 && i < n) {
    pending_[pending_size_++] = p[i++];
    const std::size_t valid = ValidPrefix(pending_, pending_size_, true);
    if (valid == 0) return false;
    if (valid == RuleOf(pending_[0], true).length) {
      put({reinterpret_cast<const char*>(pending_), valid});
      pending_size_ = 0;
    }
  }
  out.reserve(out.size() + 2 * (n - i));
  while (i < n) {
    if (p[i] < 0x80) {
      PutUnit(p[i++], big_endian_, out);
      continue;
    }
    const std::size_t valid = ValidPrefix(p + i, n - i, true);
    if (valid == 0) return false;
    if (valid < RuleOf(p[i], true).length) {
      std::memcpy(pending_, p + i, valid);
      pending_size_ = valid;
    } else {
      put(text.substr(i, valid));
    }
    i += valid;
  }
  return true;
}

bool Utf16ToUtf8(std::string_view bytes, bool big_endian, std::string& out) {
  Utf16Decoder decoder(big_endian);
  decoder.Feed(bytes, out);
  return decoder.Finish(out);
}

std::size_t SequenceLength(std::string_view text, std::size_t pos) {
  const Byte* p = reinterpret_cast<const Byte*>(text.data()) + pos;
  const std::size_t valid = ValidPrefix(p, text.size() - pos, true);
  return valid == RuleOf(p[0], true).length ? valid : 0;
}

char32_t CodePointOf(std::string_view sequence) {
  const Byte* p = reinterpret_cast<const Byte*>(sequence.data());
  switch (sequence.size()) {
    case 1:
      return p[0];
    case 2:
      return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    case 3:
      return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 |
             (p[2] & 0x3F);
    default:
      return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
             char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
  }
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace common
