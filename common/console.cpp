/*
 * Joins the parts into one line before writing, so the console gets it in a single call.
 */
#include "common/console.h"

#include <string>

namespace common {

void WriteReason(Console& console, std::string_view tool, std::string_view what,
                 std::string_view why) {
  std::string line(tool);
  line.append(": ").append(what).append(": ").append(why);
  console.WriteError(line);
}

}  // namespace common
