#pragma once
// The converter's program-wide state, in one object, so that many independent
// conversions can run in one process (the tests do).

#include <cstdio>

#include "converter/directives/tables.h"
#include "converter/document/document.h"
#include "converter/writer_state.h"

namespace quorvel {

struct Converter {
  std::FILE* input = nullptr;   ///< the ChiWriter document
  std::FILE* output = nullptr;  ///< the .TEX file, written only through Output
  /// Where every message but the banner goes (standard output; tests
  /// redirect it).
  std::FILE* messages = stdout;
  Tables tables;     ///< filled once from the directive file
  Document doc;      ///< reader and line grid
  Output out;        ///< output stream
  FontState fonts;   ///< font switching
  Composition comp;  ///< composition and word analysis
  /// The writer's shortcuts, which reach the result of its rules in fewer
  /// steps (the plain columns of a word already examined, the inline kind
  /// lookup of word analysis).  Only tests turn them off, to compare both
  /// ways.
  bool fast_paths = true;
};

}  // namespace quorvel
