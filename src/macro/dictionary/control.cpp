// .MCOFF., .MCON., .MCUND., .MCMARK. and .MCCHK.

#include "macro/dictionary/control.h"

#include <cstring>

#include "macro/dictionary/records.h"
#include "macro/dictionary/retire.h"
#include "macro/dictionary/skips.h"
#include "macro/dictionary/tree.h"
#include "macro/front/memory.h"
#include "macro/front/report.h"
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

Argument TheArgument(const Vq& vq) {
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
Definition* FindKeyword(Vq& vq, const Argument& name, bool inactive_too) {
  Definition* d = nullptr;
  if (name.length > 0) {
    const size_t n = static_cast<size_t>(name.length);
    d = inactive_too ? lookup_match_switched_off(vq, name.bytes, n)
                     : lookup_match(vq, name.bytes, n);
  }
  if (d == nullptr || DefString(d, kKeyword)[0] != name.length) {
    REPORT(vq, NO_KEY);
    return nullptr;
  }
  return d;
}

// The older definition below d in its chain, or null at the chain's bottom.
Definition* OlderOf(Definition* d) {
  if (d->link == nullptr || IsNode(d->link)) return nullptr;
  return static_cast<Definition*>(d->link);
}

// The skip record of a list that belongs to d, or null.
SkipRecord* RecordOwnedBy(SkipRecord* head, const Definition* d) {
  for (SkipRecord* r = head; r != nullptr; r = r->link) {
    if (r->owner == d) return r;
  }
  return nullptr;
}

// Pushes a record on the switched-off skip list (most recent first).
void PushSwitchedOff(Vq& vq, SkipRecord* r) {
  r->link = vq.dict.off_skips;
  vq.dict.off_skips = r;
}

// A marker frame or a copied marker: a length byte, then the text.
bool SameMarker(const uint8_t* frame, const uint8_t* marker) {
  return frame[0] == marker[0] &&
         std::memcmp(frame + 1, marker + 1, marker[0]) == 0;
}

// Stack layout (see memory.h): a chunk begins with its successor and a
// pointer to its tail record; the tail record is a frame header whose link
// is the previous chunk, followed by the stack top in that chunk.  Payloads
// take a multiple of 8 bytes of room.
const uint8_t* LoadPointer(const uint8_t* at) {
  const uint8_t* p;
  std::memcpy(&p, at, sizeof p);
  return p;
}

}  // namespace

const uint8_t* FrameBelow(const Memory& mem, const uint8_t* payload) {
  const std::size_t room = (frame_size(payload) + 7u) & ~std::size_t{7};
  const uint8_t* next = payload + room;
  for (const uint8_t* chunk = mem.chunk; chunk != nullptr;) {
    const uint8_t* tail = LoadPointer(chunk + sizeof(uint8_t*));
    if (payload > chunk && payload < tail) {
      if (next != tail) return next + kFrameHeaderSize;
      const uint8_t* previous_top = LoadPointer(tail + kFrameHeaderSize);
      return previous_top == nullptr ? nullptr
                                     : previous_top + kFrameHeaderSize;
    }
    chunk = LoadPointer(tail);
  }
  return nullptr;
}

void SWITCHOFF(Vq& vq) {
  const Argument name = TheArgument(vq);
  Definition* d = FindKeyword(vq, name, false);
  if (d == nullptr) return;
  if (IsSystemDefinition(d)) {
    REPORT(vq, SYS_KEY);
    return;
  }
  d->active = 0;
  if (Definition* older = OlderOf(d)) TakeSlot(vq, d, older);
  if (IsSkipDefinition(d)) {
    // The first record of the keyword, whichever skip of that keyword it
    // belongs to.
    SkipRecord* r = FindSkipRecord(vq.dict.active_skips, name.bytes,
                                   static_cast<size_t>(name.length));
    if (r != nullptr) {
      SKIPUNLINK(r, &vq.dict.active_skips);
      PushSwitchedOff(vq, r);
    }
  }
}

void SWITCHON(Vq& vq) {
  const Argument name = TheArgument(vq);
  Definition* d = FindKeyword(vq, name, true);
  if (d == nullptr) return;
  Definition* e = d->active == 0 ? d : d->back;
  if (e == nullptr) {
    REPORT(vq, NO_KEY);
    return;
  }
  e->active = 1;
  if (e != d) TakeSlot(vq, d, e);
  if (IsSkipDefinition(e)) {
    SkipRecord* r = FindSkipRecord(vq.dict.off_skips, name.bytes,
                                   static_cast<size_t>(name.length));
    if (r != nullptr) {
      SKIPUNLINK(r, &vq.dict.off_skips);
      SKIPINSERT(vq, r);
    }
  }
}

void UNDEFINE(Vq& vq) {
  const Argument name = TheArgument(vq);
  Definition* d = FindKeyword(vq, name, false);
  if (d == nullptr) return;
  if (IsSystemDefinition(d)) {
    REPORT(vq, SYS_KEY);
    return;
  }
  if (IsSkipDefinition(d)) {
    Dictionary& dict = vq.dict;
    SkipRecord** list = &dict.active_skips;
    SkipRecord* r = FindSkipRecord(dict.active_skips, name.bytes,
                                   static_cast<size_t>(name.length));
    if (r == nullptr) {
      // Not on the active list: d's own record, wherever it is.
      r = RecordOwnedBy(dict.active_skips, d);
      if (r == nullptr) {
        r = RecordOwnedBy(dict.off_skips, d);
        list = &dict.off_skips;
      }
    }
    if (r != nullptr && r->owner != d) {
      // Two skips share the keyword and the first record found is the other
      // one's.  It goes; d's own record, which would be left pointing at a
      // freed definition, takes over its owner.
      SkipRecord* own = RecordOwnedBy(dict.active_skips, d);
      if (own == nullptr) own = RecordOwnedBy(dict.off_skips, d);
      if (own != nullptr) {
        own->owner = r->owner;
        own->keyword = r->keyword;
        own->flags = r->flags;
      }
    }
    if (r != nullptr) {
      SKIPUNLINK(r, list);
      DiscardSkipRecord(vq, r);
    }
  }
  REMOVE(vq, d);
  DiscardDefinition(vq, d);
}

void DROPDEFAULTS(Vq& vq, Definition* d) {
  if (IsSkipDefinition(d) || d->params == nullptr) return;
  for (int i = 0; i < d->nparams; ++i) {
    FREE(vq, d->params[i].defval);
    d->params[i].defval = nullptr;
  }
}

void MARK(Vq& vq) {
  const Argument text = TheArgument(vq);
  if (text.length > kMaxMarkLength) {
    REPORT(vq, LONG_MARK);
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
  const Argument text = TheArgument(vq);
  // A text too long for a marker matches none.
  const bool can_match = text.length <= kMaxMarkLength;
  uint8_t marker[1 + kMaxMarkLength];
  marker[0] = static_cast<uint8_t>(can_match ? text.length : 0);
  if (can_match && text.length > 0)
    std::memcpy(marker + 1, text.bytes, text.length);

  Memory& mem = vq.mem;
  const uint8_t* own = vq.scan.purge_mark;
  const uint8_t* below =
      own != nullptr ? FrameBelow(mem, own) : newest_frame(mem);
  const uint8_t* innermost = list_head(mem, kMarkers);
  if (!can_match || below == nullptr || below != innermost ||
      !SameMarker(innermost, marker)) {
    REPORT(vq, CHECK_ERR);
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
        can_match && f == list_head(mem, kMarkers) && SameMarker(f, marker);
    PURGE(vq, f);
    if (newest_frame(mem) == f) break;  // the stack is broken (reported)
    if (found) break;
  }
}

}  // namespace vq
