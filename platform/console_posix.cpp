#include "platform/platform.h"

namespace platform {

// A terminal takes bytes: the program's text goes to it as to a pipe.
bool IsConsole(StandardStream) { return false; }

bool WriteToConsole(StandardStream, std::string_view, common::TextEncoding) {
  return false;
}

std::string BytesForFile(std::string_view text, common::TextEncoding) {
  return std::string(text);
}

std::optional<std::string> ReadConsoleLine() { return std::nullopt; }

}  // namespace platform
