#pragma once
// The macro processor's program-wide state, in one object, so that many
// independent runs can happen in one process (the tests do).

#include "macro/base/front.h"
#include "macro/base/memory.h"
#include "macro/dictionary/dictionary.h"
#include "macro/dictionary/retire.h"
#include "macro/engine/buffer.h"
#include "macro/engine/dump.h"
#include "macro/engine/place.h"
#include "macro/engine/scanner.h"

namespace vq {

struct Vq {
  Vq() { front.report_writers = {write_report_place, DUMP}; }

  Front front;      ///< options, files, messages, exit value
  Memory mem;       ///< allocator and stack
  TextBuffer buf;   ///< text buffer and input
  Scanner scan;     ///< scanner and call state
  Dictionary dict;  ///< keyword tree, skip lists, system definitions
  Retired retired;  ///< definitions taken away while a call was open
};

}  // namespace vq
