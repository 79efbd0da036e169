#pragma once
// Creation of the tables that directive lines attach to font patterns and
// word lists.  A table that cannot be had ends the reading of the directive
// file, as a full string pool does.

#include <memory>
#include <new>

#include "converter/directives/tables.h"

namespace quorvel {

/// A new zero-filled table of type T, or none when the heap refuses it or
/// when the test-only `table_limit` of `t` is used up.
template <class T>
std::shared_ptr<T> new_table(Tables &t) {
  if (t.table_limit >= 0) {
    if (t.table_limit == 0) return nullptr;
    --t.table_limit;
  }
  try {
    return std::make_shared<T>();
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

}  // namespace quorvel
