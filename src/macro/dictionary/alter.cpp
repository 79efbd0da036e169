// .MCALT.: renaming the strings of the system directives in place.

#include <cstring>

#include "macro/base/memory.h"
#include "macro/base/report.h"
#include "macro/dictionary/define.h"
#include "macro/dictionary/dictionary.h"
#include "macro/dictionary/skips.h"
#include "macro/dictionary/tree.h"
#include "macro/vq.h"

namespace vq {

namespace {

// Equality of a length-prefixed string with n bytes at p.
bool equals(const uint8_t* counted, const uint8_t* p, int n) {
  return counted[0] == n && (n == 0 || std::memcmp(counted + 1, p, n) == 0);
}

// True when d occupies, or lies in, the chain of its keyword's slot.
bool in_tree(Vq& vq, Definition* d) {
  const uint8_t* key = def_string(d, kKeyword);
  if (key[0] == 0) return false;
  const InsertPoint at = LOOKUP(vq, key + 1, key[0], Purpose::kInsert);
  Vertex* v = at.vertex;
  if (v == nullptr || is_node(v) || at.outcome != LookupOutcome::kKeyIsPrefix)
    return false;
  auto* occupant = static_cast<Definition*>(v);
  if (def_string(occupant, kKeyword)[0] != key[0]) return false;
  for (Definition* x = occupant; x != nullptr; x = x->back) {
    if (x == d) return true;
  }
  for (Vertex* x = occupant->link; x != nullptr && !is_node(x); x = x->link) {
    if (x == d) return true;
  }
  return false;
}

// The secondary frames of calls still open point at the strings of their
// owner; after a rewrite they are pointed at the string of the same place
// again, so that none of them reads shifted bytes.
void retarget_frames(Vq& vq, const Definition* d) {
  for (uint8_t* p = list_head(vq.mem, kActiveSecondaryKeywords); p != nullptr;
       p = frame_link(p)) {
    auto* f = reinterpret_cast<SecondaryFrame*>(p);
    if (f->owner != d) continue;
    f->keyword =
        def_string(d, (f->flags & kCloserFlag) != 0 ? kCloser : kDelimiter);
  }
}

}  // namespace

void ALTER(Vq& vq) {
  const ArgEntry none;
  const ArgEntry& old_arg = vq.scan.nargs > 0 ? vq.scan.args[0] : none;
  const ArgEntry& new_arg = vq.scan.nargs > 1 ? vq.scan.args[1] : none;
  const int old_n = old_arg.length;
  const int new_n = new_arg.length;
  if (new_n == 0) {
    REPORT(vq, Diagnostic::kEmptyKey);
    return;
  }
  if (new_n > kSystemStringMax) {
    REPORT(vq, Diagnostic::kLongKey);
    return;
  }
  Dictionary& dict = vq.dict;
  for (const Definition& d : dict.sys) {
    for (int i = 0; i < 4; ++i) {
      if (equals(def_string(&d, i), new_arg.text, new_n)) {
        REPORT(vq, Diagnostic::kSysKey);
        return;
      }
    }
  }
  // NEW is copied aside: it may lie in a default value that nothing here
  // changes, but the copy keeps the rewrite independent of where it lies.
  uint8_t neu[kSystemStringMax];
  std::memcpy(neu, new_arg.text, new_n);
  uint8_t old[kSystemArea];
  if (old_n > 0)
    std::memcpy(old, old_arg.text, old_n > kSystemArea ? kSystemArea : old_n);
  bool renamed = false;
  for (Definition& d : dict.sys) {
    uint8_t saved[kSystemArea];
    std::memcpy(saved, d.strings, kSystemArea);
    const bool keyword = old_n <= kSystemStringMax && equals(saved, old, old_n);
    const bool entered = keyword && in_tree(vq, &d);
    if (entered) REMOVE(vq, &d);
    const uint8_t* from = saved;
    uint8_t* to = d.strings;
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
      const bool match = old_n <= kSystemStringMax && equals(from, old, old_n);
      if (match) {
        *to++ = static_cast<uint8_t>(new_n);
        std::memcpy(to, neu, new_n);
        to += new_n;
        changed = true;
      } else {
        std::memmove(to, from, 1 + from[0]);
        to += 1 + from[0];
      }
      from += 1 + from[0];
    }
    if (changed) {
      renamed = true;
      retarget_frames(vq, &d);
    }
    if (keyword) ENTER(vq, &d);
  }
  if (!renamed) REPORT(vq, Diagnostic::kNoSysKey);
}

}  // namespace vq
