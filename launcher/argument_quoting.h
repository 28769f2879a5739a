// The parameter string handed to a program started through the Windows
// shell, built so that the program's C runtime splits it back into exactly
// the arguments quietrun received.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quietrun {

// Longest command line CreateProcess accepts, in characters.
constexpr std::size_t kCommandLineMax = 32766;

// Appends `arg` to `out` by the Microsoft C runtime's rules: an argument
// that is empty or holds a blank, tab, newline, vertical tab or double quote
// goes inside double quotes, each inner quote gets a backslash, and
// backslashes are doubled only where they come before a quote (an inner one
// or the closing one). Any other argument is appended unchanged.
void AppendQuotedArgument(std::string_view arg, std::string& out);

// command[1..] quoted by AppendQuotedArgument and joined by one blank; empty
// when command holds only the file. Nothing is cut or dropped.
// Throws std::bad_alloc.
std::string BuildParameters(const std::vector<std::string>& command);

// Whether the command line the shell makes of `file` and `parameters` (the
// file in quotes, a blank, the parameters) stays within kCommandLineMax.
bool FitsCommandLine(std::string_view file, std::string_view parameters);

}  // namespace quietrun
