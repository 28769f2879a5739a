// Path handling of the run driver, for either spelling of paths. Paths are
// walked character by character with the lead bytes given: the second byte
// of a double-byte character is never a separator. The program's paths are
// UTF-8 on Windows and bytes on POSIX, in which no byte of a character is a
// separator; the driver gives none.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace textswap {

// The drive and directory part of `path`. Windows: the first two bytes when
// the second is ":", then everything up to and including the last "\" or
// "/", of the path's first 260 characters (UTF-16 units, as Windows counts
// them). POSIX: up to and including the last
// "/". Empty when there is none.
std::string DriveAndDirectory(std::string_view path, platform::PathStyle style,
                              const common::LeadBytes& lead_bytes);

// `outdir` with the joining separator appended unless it already ends in
// it (Windows: only "\" counts, so "C:/Tmp/" gets one; POSIX: "/"). An
// empty outdir gives the root. An outdir that ends in a lone lead byte has
// no such join (the separator would be its second byte); the driver
// refuses it.
std::string OutputDirectory(std::string_view outdir, platform::PathStyle style,
                            const common::LeadBytes& lead_bytes);

// Takes the next ";"-separated pattern off the front of `remaining`. A ";"
// that is the second byte of a double-byte character does not count.
std::string TakePattern(std::string& remaining,
                        const common::LeadBytes& lead_bytes);

}  // namespace textswap
