// The replacement table in each kind of text: the options file's strings
// put into the ANSI code page for ANSI files and into UTF-8 for UTF-8 and
// UTF-16 files, each spelled once, before any file is read.
#pragma once

#include "replace/engine/replace_table.h"
#include "replace/engine/text_encoding.h"
#include "replace/run/text_input.h"

namespace textswap {

struct TextTables {
  // A search string that a kind of text cannot spell is left out of its
  // table (it can never match there); a replacement it cannot spell is in
  // its UnspellableList.
  ReplaceTable Ansi;
  ReplaceTable Utf8;
  // How files without a mark are taken: the key Encoding=.
  EncodingChoice Choice = EncodingChoice::kAuto;

  const ReplaceTable& For(Encoding encoding) const {
    return KindOf(encoding) == TextKind::kAnsi ? Ansi : Utf8;
  }
  // No pair in either table.
  bool Empty() const {
    return Ansi.SearchList.empty() && Utf8.SearchList.empty();
  }
};

}  // namespace textswap
