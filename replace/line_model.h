// How a file's bytes become lines and lines become the output text.
#pragma once

#include <string>
#include <string_view>

namespace textswap {

// Steps to the next line of `content` from `pos`: the bytes up to the next
// CR or LF. CR LF, a lone LF and a lone CR each end one line; a line end at
// the very end adds no empty line. Returns false when no line is left.
// `content` holds no NUL byte (LoadLines refuses such files).
bool NextLine(std::string_view content, size_t& pos, std::string_view& line);

// Whether `content` can be carried over whole as lines: it holds no NUL.
bool IsText(std::string_view content);

// Every output line ends with this.
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace textswap
