#pragma once
// The dictionary's state: the keyword tree with its first-character table and
// node pool, the skip lists with their end record, and the fourteen system
// definitions with their fixed string areas.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "macro/dictionary/records.h"
#include "macro/dictionary/skips.h"

namespace vq {

/// Number of built-in directives.
inline constexpr int kSystemCount = 14;
/// Fixed room of a system definition's four strings, each with its length byte.
inline constexpr int kSystemArea = 4 * (1 + kSystemStringMax);
/// Parameter table entries of all system definitions together.
inline constexpr int kSystemParamEntries = 29;
/// Longest system keyword: the lookahead MAXCALLLTH starts with.
inline constexpr int kInitialMaxCallLength = 8;

/// Keyword tree, node pool, first-character table, skip lists, system
/// definitions. Records point into this object, so it is never copied or moved.
struct Dictionary {
  Dictionary();
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  /// 256 vertex pointers indexed by the first byte of a key; null until set-up.
  Vertex** first = nullptr;
  /// Free nodes linked through their parent field.
  Node* pool = nullptr;
  /// The heap blocks the nodes were carved from, released at the end of the
  /// run.
  std::vector<void*> node_blocks;

  /// Lookahead length of the scanner: the longest keyword or string defined.
  int MAXCALLLTH = kInitialMaxCallLength;

  /// Active skip list (ascending priority, end record last) and switched-off
  /// skip list.
  SkipRecord* active_skips = nullptr;
  SkipRecord* off_skips = nullptr;
  /// Head of the list shown as NONACTIVE MACROS in the dump; nothing ever joins
  /// it.
  Definition* off_macros = nullptr;
  /// The end record: priority 255, owner the .MCBRK. definition, start set ".".
  SkipRecord end_record;

  /// The fourteen built-in directives in table order, their string areas and
  /// parameter tables (default values belong to the run).
  Definition sys[kSystemCount];
  uint8_t sys_strings[kSystemCount][kSystemArea] = {};
  ParamEntry sys_params[kSystemParamEntries];
};

}  // namespace vq
