// .MCOFF., .MCON., .MCUND., .MCMARK. and .MCCHK.

#include "macro/dictionary/control.h"

#include <cstring>

#include "macro/base/memory.h"
#include "macro/base/report.h"
#include "macro/dictionary/records.h"
#include "macro/dictionary/retire.h"
#include "macro/dictionary/skips.h"
#include "macro/dictionary/tree.h"
#include "macro/vq.h"

namespace vq {

namespace {

/// Longest marker text: its length has to fit the marker's length byte.
constexpr int kMaxMarkLength = 127;

/// The argument of the directive now ending: entry 0 of the argument table.
struct Argument {
  const uint8_t* bytes = nullptr;
  int length = 0;
};

Argument the_argument(const Vq& vq) {
  Argument a;
  if (vq.scan.args != nullptr && vq.scan.nargs > 0) {
    a.bytes = vq.scan.args[0].text;
    a.length = vq.scan.args[0].length;
  }
  return a;
}

// The definition in NAME's slot whose keyword is exactly NAME, switched on
// (or also switched off with inactive_too).  Reports NO KEY when there is
// none, also when a shorter keyword is the longest match.
Definition* find_keyword(Vq& vq, const Argument& name, bool inactive_too) {
  Definition* d = nullptr;
  if (name.length > 0) {
    const size_t n = static_cast<size_t>(name.length);
    d = inactive_too ? lookup_match_switched_off(vq, name.bytes, n)
                     : lookup_match(vq, name.bytes, n);
  }
  if (d == nullptr || def_string(d, kKeyword)[0] != name.length) {
    REPORT(vq, Diagnostic::kNoKey);
    return nullptr;
  }
  return d;
}

// The older definition below d in its chain, or null at the chain's bottom.
Definition* older_of(Definition* d) {
  if (d->link == nullptr || is_node(d->link)) return nullptr;
  return static_cast<Definition*>(d->link);
}

// The skip record of a list that belongs to d, or null.
SkipRecord* record_owned_by(SkipRecord* head, const Definition* d) {
  for (SkipRecord* r = head; r != nullptr; r = r->link) {
    if (r->owner == d) return r;
  }
  return nullptr;
}

// Pushes a record on the switched-off skip list (most recent first).
void push_switched_off(Vq& vq, SkipRecord* r) {
  r->link = vq.dict.off_skips;
  vq.dict.off_skips = r;
}

// A marker frame or a copied marker: a length byte, then the text.
bool same_marker(const uint8_t* frame, const uint8_t* marker) {
  return frame[0] == marker[0] &&
         std::memcmp(frame + 1, marker + 1, marker[0]) == 0;
}

// Stack layout (see memory.h): a chunk begins with its successor and a
// pointer to its tail record; the tail record is a frame header whose link
// is the previous chunk, followed by the stack top in that chunk.  Payloads
// take a multiple of 8 bytes of room.
const uint8_t* load_pointer(const uint8_t* at) {
  const uint8_t* p;
  std::memcpy(&p, at, sizeof p);
  return p;
}

}  // namespace

const uint8_t* frame_below(const Memory& mem, const uint8_t* payload) {
  const std::size_t room = (frame_size(payload) + 7u) & ~std::size_t{7};
  const uint8_t* next = payload + room;
  for (const uint8_t* chunk = mem.chunk; chunk != nullptr;) {
    const uint8_t* tail = load_pointer(chunk + sizeof(uint8_t*));
    if (payload > chunk && payload < tail) {
      if (next != tail) return next + kFrameHeaderSize;
      const uint8_t* previous_top = load_pointer(tail + kFrameHeaderSize);
      return previous_top == nullptr ? nullptr
                                     : previous_top + kFrameHeaderSize;
    }
    chunk = load_pointer(tail);
  }
  return nullptr;
}

void SWITCHOFF(Vq& vq) {
  const Argument name = the_argument(vq);
  Definition* d = find_keyword(vq, name, false);
  if (d == nullptr) return;
  if (is_system_definition(d)) {
    REPORT(vq, Diagnostic::kSysKey);
    return;
  }
  d->active = 0;
  if (Definition* older = older_of(d)) take_slot(vq, d, older);
  if (is_skip_definition(d)) {
    // The first record of the keyword, whichever skip of that keyword it
    // belongs to.
    SkipRecord* r = find_skip_record(vq.dict.active_skips, name.bytes,
                                     static_cast<size_t>(name.length));
    if (r != nullptr) {
      SKIPUNLINK(r, &vq.dict.active_skips);
      push_switched_off(vq, r);
    }
  }
}

void SWITCHON(Vq& vq) {
  const Argument name = the_argument(vq);
  Definition* d = find_keyword(vq, name, true);
  if (d == nullptr) return;
  Definition* e = d->active == 0 ? d : d->back;
  if (e == nullptr) {
    REPORT(vq, Diagnostic::kNoKey);
    return;
  }
  e->active = 1;
  if (e != d) take_slot(vq, d, e);
  if (is_skip_definition(e)) {
    SkipRecord* r = find_skip_record(vq.dict.off_skips, name.bytes,
                                     static_cast<size_t>(name.length));
    if (r != nullptr) {
      SKIPUNLINK(r, &vq.dict.off_skips);
      SKIPINSERT(vq, r);
    }
  }
}

void UNDEFINE(Vq& vq) {
  const Argument name = the_argument(vq);
  Definition* d = find_keyword(vq, name, false);
  if (d == nullptr) return;
  if (is_system_definition(d)) {
    REPORT(vq, Diagnostic::kSysKey);
    return;
  }
  if (is_skip_definition(d)) {
    Dictionary& dict = vq.dict;
    SkipRecord** list = &dict.active_skips;
    SkipRecord* r = find_skip_record(dict.active_skips, name.bytes,
                                     static_cast<size_t>(name.length));
    if (r == nullptr) {
      // Not on the active list: d's own record, wherever it is.
      r = record_owned_by(dict.active_skips, d);
      if (r == nullptr) {
        r = record_owned_by(dict.off_skips, d);
        list = &dict.off_skips;
      }
    }
    if (r != nullptr && r->owner != d) {
      // Two skips share the keyword and the first record found is the other
      // one's.  It goes; d's own record, which would be left pointing at a
      // freed definition, takes over its owner.
      SkipRecord* own = record_owned_by(dict.active_skips, d);
      if (own == nullptr) own = record_owned_by(dict.off_skips, d);
      if (own != nullptr) {
        own->owner = r->owner;
        own->keyword = r->keyword;
        own->flags = r->flags;
      }
    }
    if (r != nullptr) {
      SKIPUNLINK(r, list);
      discard_skip_record(vq, r);
    }
  }
  REMOVE(vq, d);
  discard_definition(vq, d);
}

void DROPDEFAULTS(Vq& vq, Definition* d) {
  if (is_skip_definition(d) || d->params == nullptr) return;
  for (int i = 0; i < d->nparams; ++i) {
    FREE(vq, d->params[i].defval);
    d->params[i].defval = nullptr;
  }
}

void MARK(Vq& vq) {
  const Argument text = the_argument(vq);
  if (text.length > kMaxMarkLength) {
    REPORT(vq, Diagnostic::kLongMark);
    return;
  }
  // The text lies in the call's own frames, which go first.
  uint8_t marker[1 + kMaxMarkLength];
  marker[0] = static_cast<uint8_t>(text.length);
  if (text.length > 0) std::memcpy(marker + 1, text.bytes, text.length);
  PURGE(vq, vq.scan.purge_mark);
  vq.scan.purge_mark = nullptr;
  vq.scan.args = nullptr;
  vq.scan.nargs = 0;
  uint8_t* frame = PUSH(vq, kMarkers, 1u + marker[0]);
  if (frame != nullptr) std::memcpy(frame, marker, 1u + marker[0]);
}

void CHECK(Vq& vq) {
  const Argument text = the_argument(vq);
  // A text too long for a marker matches none.
  const bool can_match = text.length <= kMaxMarkLength;
  uint8_t marker[1 + kMaxMarkLength];
  marker[0] = static_cast<uint8_t>(can_match ? text.length : 0);
  if (can_match && text.length > 0)
    std::memcpy(marker + 1, text.bytes, text.length);

  Memory& mem = vq.mem;
  const uint8_t* own = vq.scan.purge_mark;
  const uint8_t* below =
      own != nullptr ? frame_below(mem, own) : newest_frame(mem);
  const uint8_t* innermost = list_head(mem, kMarkers);
  if (!can_match || below == nullptr || below != innermost ||
      !same_marker(innermost, marker)) {
    REPORT(vq, Diagnostic::kCheckErr);
  }
  PURGE(vq, vq.scan.purge_mark);
  vq.scan.purge_mark = nullptr;
  vq.scan.args = nullptr;
  vq.scan.nargs = 0;

  // Unwind frame by frame.  Only a frame of the MARKERS list can end the
  // unwinding: any other frame whose first bytes happen to read as the text
  // is no marker.
  while (mem.top != nullptr && mem.top != mem.base) {
    uint8_t* f = newest_frame(mem);
    const bool found =
        can_match && f == list_head(mem, kMarkers) && same_marker(f, marker);
    PURGE(vq, f);
    if (newest_frame(mem) == f) break;  // the stack is broken (reported)
    if (found) break;
  }
}

}  // namespace vq
