// What encoding a text for the user is in, so that a console window can
// show its characters and a pipe or a file get the right bytes.
//
// The program's own text (its messages, the questions, the answers read,
// file names and the system's reasons) is UTF-8 on Windows and bytes on
// POSIX; a file's text (the lines of a dry run) is in the encoding of its
// file. A console window shows the characters of either (Windows:
// WriteConsoleW). A pipe or a file gets bytes: a file's text as it is, and
// the program's own on Windows in the ANSI code page, whose default
// character ("?") stands for what it cannot spell, so that a name it can
// spell gives exactly the bytes of its ANSI name; on POSIX as it is.
#pragma once

namespace common {

enum class TextEncoding : unsigned char {
  kProgram,  // the program's own text
  kAnsi,     // a file's text in the ANSI code page (POSIX: 8-bit charset)
  kUtf8,     // a file's text in UTF-8
};

}  // namespace common
