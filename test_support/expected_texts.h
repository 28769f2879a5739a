// The texts textswapc prints, written out again here and not taken from
// the program, so that a test comparing its output byte for byte notices
// when one of them changes.
#pragma once

#include <cstdio>
#include <string>

namespace test_support {

// After each file written.
inline std::string Report(const std::string& output_path, long long changes) {
  char count[64];
  std::snprintf(count, sizeof count, "    ^---->  %5lld change(s)\n", changes);
  return "\n " + output_path + "\n --------------------------\n" + count;
}

// At the end of a run.
inline std::string Summary(long long files, long long changes) {
  char text[128];
  std::snprintf(text, sizeof text,
                "\n%5lld file(s) processed.\n%5lld change(s) made.\n", files,
                changes);
  return text;
}

// After the summary, unless the run is silent.
constexpr char kPressEnter[] = "\n Press Enter... ";

inline std::string OverwriteQuestion(const std::string& output_path) {
  return "\n File \"" + output_path +
         "\" already exists.\n Rewrite it (y-Yes, a-All, n-No, c-Cancel)?\n ";
}

inline std::string LoadFailureQuestion(const std::string& source_path) {
  return " File " + source_path + "\nnot open. Continue (Y/N)?\n ";
}

inline std::string SaveFailureQuestion(const std::string& output_path) {
  return " File " + output_path + "\n not created. Continue (N/Y)?\n ";
}

// The usage screen, shown when the options file or inpath is missing.
constexpr char kUsageScreen[] =
    "\n"
    " Replace strings in text files:\n"
    "   textswap [-y] [-s] [-n] [-r] inpath [outdir [inifile]]\n"
    " where:\n"
    "   -y      - rewrite existing file(s)\n"
    "   -s      - work silent\n"
    "   -n      - dry run: show the changes, write nothing\n"
    "             (the line ends made CR LF are not shown)\n"
    "   -r      - also every folder below inpath's, mirrored under outdir\n"
    "   inpath  - path(s) to input file(s)\n"
    "   outdir  - directory of output file(s) (out by default)\n"
    "   inifile - options file (textswap.ini by default)\n"
    "\n"
    " Example :\n"
    "   textswap \"*.htm;*.js\" \"C:\\Tmp\" myfile.ini\n"
    "\n"
    " Content of options file ('textswap.ini' or 'inifile'):\n"
    "   [OPTIONS]\n"
    "   Case=1       case sensitive mode\n"
    "   WordsOnly=1  words only mode\n"
    "   Dividers=.,;:%?!|/\\}{][)(-=+*@#`\"'<>  - words dividers\n"
    "   ;...\n"
    "   [REPLACE]\n"
    "   In1=\"1st replaced string\"\n"
    "   In2=\"2nd replaced string\"\n"
    "   ;...\n"
    "   Out=\"default replacing string\"\n"
    "   Out1=\"1st replacing string\"\n"
    "   Out2=\"2nd replacing string\"\n"
    "   ;...\n"
    "\n"
    " Press Enter... ";

}  // namespace test_support
