// The parameter string handed to a program started through the Windows
// shell: for a program, built so that its C runtime splits it back into
// exactly the arguments quietrun received; for a batch file, built so that
// the command interpreter runs that file and nothing else.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/characters.h"

namespace common {

// Longest command line CreateProcess accepts, in characters.
constexpr std::size_t kCommandLineMax = 32766;

// Appends `arg` to `out` by the Microsoft C runtime's rules: an argument
// that is empty or holds a blank, tab, newline, vertical tab or double quote
// goes inside double quotes, each inner quote gets a backslash, and
// backslashes are doubled only where they come before a quote (an inner one
// or the closing one). Any other argument is appended unchanged. The text
// is walked by characters: the second byte of a double-byte character is
// never a backslash or a quote. An argument that ends in a lone lead byte
// has no quoting: the byte after it would be read as its second byte
// (common::EndsInLoneLeadByte; the caller refuses it).
void AppendQuotedArgument(std::string_view arg, const LeadBytes& lead_bytes,
                          std::string& out);

// command[1..] quoted by AppendQuotedArgument and joined by one blank; empty
// when command holds only the file. Nothing is cut or dropped.
// Throws std::bad_alloc.
std::string BuildParameters(const std::vector<std::string>& command,
                            const LeadBytes& lead_bytes);

// Whether `program` names a batch file, which the command interpreter runs:
// its name ends in ".bat" or ".cmd" in any case, once the trailing dots and
// blanks that Windows drops from a file name are dropped.
bool IsBatchFile(std::string_view program);

// The parameters for the command interpreter that run the batch file
// command[0] with command[1..], for the switches /d /e:on /v:off (no
// AutoRun commands, no delayed expansion of !name!):
//   /d /e:on /v:off /c ""<command[0]>" <arguments>"
// Each argument that is empty, ends in a backslash or holds anything but
// letters, digits and # $ * + - . / : ? @ \ _ goes inside double quotes, so
// that no character of it is outside quotes; an inner quote is doubled and
// the backslashes before a quote are doubled as for the C runtime. Each
// argument so reaches the batch file as one of %1..%9, and a C runtime
// splitting %* gets the arguments back exactly (with the rules of the
// current Microsoft C runtimes: the old msvcrt.dll ends a quoted part after
// "" and so splits "a"" b" in two). As for a program, an argument ending in
// a lone lead byte is the caller's to refuse.
//
// Nothing when that cannot be done safely: an
// argument or the file name holds a carriage return or line feed (which
// end the command) or "%" (which the interpreter expands inside quotes
// too, and which no quoting keeps out of reach of every interpreter), or
// the file name holds a double quote. Throws std::bad_alloc.
std::optional<std::string> BuildBatchParameters(
    const std::vector<std::string>& command, const LeadBytes& lead_bytes);

// Whether the command line the shell makes of a file and parameters of
// these lengths (the file in quotes, a blank, the parameters) stays within
// kCommandLineMax, counted in the UTF-16 units the system counts.
bool FitsCommandLine(std::size_t file_length, std::size_t parameters_length);

}  // namespace common
