// Path handling of the run driver, for either spelling of paths. The
// program's paths are UTF-8 on Windows and bytes on POSIX, in which no
// byte of a character is a separator: they are walked byte by byte,
// whatever the code page of the files' text.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace textswap {

// The drive and directory part of `path`. Windows: the first two bytes when
// the second is ":", then everything up to and including the last "\" or
// "/", of the path's first 260 characters (UTF-16 units, as Windows counts
// them). POSIX: up to and including the last "/". Empty when there is none.
std::string DriveAndDirectory(std::string_view path, platform::PathStyle style);

// `outdir` with the joining separator appended unless it already ends in
// it (Windows: only "\" counts, so "C:/Tmp/" gets one; POSIX: "/"). An
// empty outdir gives the root.
std::string OutputDirectory(std::string_view outdir, platform::PathStyle style);

// Takes the next ";"-separated pattern off the front of `remaining`.
std::string TakePattern(std::string& remaining);

}  // namespace textswap
