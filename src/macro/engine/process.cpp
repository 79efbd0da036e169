#include "macro/engine/process.h"

#include <cstring>
#include <new>

#include "macro/base/memory.h"
#include "macro/base/report.h"
#include "macro/dictionary/skips.h"
#include "macro/dictionary/tree.h"
#include "macro/engine/buffer.h"
#include "macro/engine/call.h"
#include "macro/engine/skip.h"
#include "macro/vq.h"

namespace vq {

namespace {

// The longest keyword of the set from s that matches at SCANPTR; on equal
// lengths the earlier frame of the chain wins.
SecondaryFrame* longest_secondary(const Vq& vq, SecondaryFrame* s) {
  SecondaryFrame* taken = nullptr;
  for (SecondaryFrame* f = s; f != nullptr; f = f->link) {
    if (!keyword_matches(vq, f->keyword, vq.buf.SCANPTR)) continue;
    if (taken == nullptr || f->keyword[0] > taken->keyword[0]) taken = f;
  }
  return taken;
}

// Reads input into FILL; the text put back in front of the scanner keeps
// its place relative to TEXTEND.
int fill(Vq& vq) {
  const int n = fill_buffer(vq);
  if (vq.scan.pending_tail >= 0) vq.scan.pending_tail += n;
  return n;
}

// Brings input into the buffer until MAXCALLLTH bytes lie ahead of SCANPTR
// or a fill reads nothing.
void look_ahead(Vq& vq) {
  TextBuffer& b = vq.buf;
  while (b.SCANPTR + vq.dict.MAXCALLLTH > b.TEXTEND) {
    if (fill(vq) == 0) break;
  }
}

// Makes sure that at least one byte lies at SCANPTR, reading (and making room)
// as needed; false when no byte can be had.
bool ensure_byte(Vq& vq) {
  TextBuffer& b = vq.buf;
  for (int tries = 0; b.SCANPTR == b.TEXTEND && tries < 2; ++tries) {
    if (fill(vq) > 0) break;
    if (b.EOTEXT) break;
    FLUSH(vq);
  }
  return b.SCANPTR < b.TEXTEND;
}

// Passes, in one stretch, the bytes from SCANPTR at which no keyword can
// start: while the lookahead holds, a byte that begins no keyword of the set
// and has no entry in the first-character table would be passed one at a
// time by the scanner with the same effect.  This is where plain text spends
// its time, so it tests two tables per byte and copies the run at once.
void pass_plain_run(Vq& vq, const SecondaryFrame* s, bool primaries,
                    uint8_t mode) {
  TextBuffer& b = vq.buf;
  Dictionary& dict = vq.dict;
  const long ahead = (b.TEXTEND - b.SCANPTR) - dict.MAXCALLLTH;
  if (ahead < 0) return;
  if (s != nullptr && s->empties != 0) return;
  Vertex* const* first = primaries ? dict.first : nullptr;
  const uint8_t* p = b.SCANPTR;
  const uint8_t* const end = p + ahead + 1;
  if (s == nullptr) {
    if (first == nullptr) {
      p = end;
    } else {
      while (p != end && first[*p] == nullptr) ++p;
    }
  } else {
    while (p != end && !has_start(s, *p) &&
           (first == nullptr || first[*p] == nullptr)) {
      ++p;
    }
  }
  const long n = p - b.SCANPTR;
  if (n == 0) return;
  if ((mode & kModeComment) == 0) {
    // OUTPTR never lies above SCANPTR: a forward move is safe.
    std::memmove(b.OUTPTR, b.SCANPTR, static_cast<size_t>(n));
    b.OUTPTR += n;
  }
  b.SCANPTR += n;
  vq.scan.progress += static_cast<unsigned long long>(n);
  b.VIEWPTR = b.OUTPTR;
}

// Empties the stack down to its base after the scanner found nothing where
// something had to be found; the text stays where it is and becomes final.
void abort_open(Vq& vq) {
  ABORTALL(vq);
  vq.buf.VIEWPTR = vq.buf.OUTPTR;
}

}  // namespace

const uint8_t* found_keyword(const Found& f) {
  if (f.sec != nullptr) return f.sec->keyword;
  if (f.def != nullptr) return def_string(f.def, kKeyword);
  return nullptr;
}

bool keyword_matches(const Vq& vq, const uint8_t* k, const uint8_t* p) {
  const int n = k[0];
  return n <= vq.buf.TEXTEND - p && std::memcmp(p, k + 1, n) == 0;
}

bool may_rescan(Vq& vq) {
  Scanner& sc = vq.scan;
  const TextBuffer& b = vq.buf;
  if (sc.pending_tail < 0 || b.SCANPTR > b.TEXTEND - sc.pending_tail) {
    // Input text has been passed since: the new text ends at SCANPTR.
    sc.pending_tail = b.TEXTEND - b.SCANPTR;
    sc.rescans = 0;
  }
  if (sc.rescan_budget == 0) {
    if (!sc.halted) REPORT(vq, Diagnostic::kBufOvfl);
    sc.halted = true;
    return false;
  }
  if (++sc.rescans > sc.max_rescans) {
    REPORT(vq, Diagnostic::kBufOvfl);
    sc.rescans = 0;
    return false;
  }
  if (sc.rescan_budget > 0) --sc.rescan_budget;
  return true;
}

void copy_scanned(Vq& vq, int n) {
  TextBuffer& b = vq.buf;
  for (int i = 0; i < n; ++i) *b.OUTPTR++ = *b.SCANPTR++;
  if (n > 0) vq.scan.progress += static_cast<unsigned long long>(n);
}

SecondaryFrame* current_set(const Vq& vq) {
  return reinterpret_cast<SecondaryFrame*>(
      list_head(vq.mem, kActiveSecondaryKeywords));
}

uint8_t* current_mode_frame(const Vq& vq) {
  return list_head(vq.mem, kScanningModes);
}

Found NEXTKEY(Vq& vq, SecondaryFrame* s, bool primaries) {
  TextBuffer& b = vq.buf;
  const uint8_t mode = current_mode(vq);
  Found found;
  look_ahead(vq);
  vq.scan.found = Found();
  for (;;) {
    if (vq.scan.pass_plain_runs) pass_plain_run(vq, s, primaries, mode);
    // Is there text enough to match at SCANPTR?
    bool can_match = b.SCANPTR + vq.dict.MAXCALLLTH <= b.TEXTEND ||
                     fill(vq) > 0 || (b.EOTEXT && b.SCANPTR < b.TEXTEND);
    if (!can_match) {
      // No further text can be brought in: make room.  When the room made
      // changed nothing (a buffer too small for the lookahead), match with
      // the bytes present rather than ask for room for ever.
      if (FLUSH(vq) != 0) {
        if (b.flush_changed) {
          look_ahead(vq);
          continue;
        }
        can_match = b.SCANPTR < b.TEXTEND;
      }
      if (!can_match) {
        if ((b.OUTPTR == b.BUFBASE || (mode & kModeCall) != 0) &&
            (mode & kModeComment) == 0 && !b.EOTEXT) {
          REPORT(vq, Diagnostic::kLongCall);
        }
        break;
      }
    }
    // Match at SCANPTR: the longest secondary keyword of the set, then the
    // tree; on equal lengths the secondary keyword stays.
    if (s != nullptr && (s->empties != 0 || has_start(s, *b.SCANPTR))) {
      found.sec = longest_secondary(vq, s);
    }
    if (primaries) {
      Definition* d = lookup_match(vq, b.SCANPTR,
                                   static_cast<size_t>(b.TEXTEND - b.SCANPTR));
      if (d != nullptr && (found.none() || def_string(d, kKeyword)[0] >
                                               found.sec->keyword[0])) {
        found.sec = nullptr;
        found.def = d;
      }
    }
    if (!found.none()) break;
    // Pass one byte: copy it, or drop it inside a comment.
    if ((mode & kModeComment) != 0) {
      ++b.SCANPTR;
    } else {
      *b.OUTPTR++ = *b.SCANPTR++;
    }
    ++vq.scan.progress;
    b.VIEWPTR = b.OUTPTR;
  }
  if ((b.OUTPTR != b.BUFBASE && (mode & kModeCall) == 0) ||
      (mode & kModeComment) != 0) {
    FLUSH(vq);
  }
  vq.scan.found = found;
  return found;
}

void PROCESS(Vq& vq) {
  TextBuffer& b = vq.buf;
  vq.scan.pending_tail = -1;
  vq.scan.rescans = 0;
  vq.scan.stuck_opener = nullptr;
  while (!(b.EOTEXT && b.SCANPTR == b.TEXTEND) && !vq.scan.halted) {
    const uint8_t mode = current_mode(vq);
    if ((mode & (kModeSkip | kModeSet | kModeAlt)) == kModeAlt) {
      // Inside .MCALT.: the first byte is text whatever it is.
      if (ensure_byte(vq)) copy_scanned(vq, 1);
      if (!NEXTKEY(vq, current_set(vq), false).none()) {
        DISPATCH(vq);
      } else {
        abort_open(vq);
      }
    } else if ((mode & (kModeSkip | kModeSet | kModeAlt)) == kModeSkip) {
      if (!NEXTKEY(vq, current_set(vq), false).none()) {
        DISPATCH(vq);
      } else {
        abort_open(vq);
      }
    } else if (!NEXTKEY(vq, current_set(vq), true).none()) {
      DISPATCH(vq);
    } else if (vq.mem.top != vq.mem.base) {
      abort_open(vq);
    }
  }
  // The input can end right after a keyword that opened a call or a region:
  // the loop then stops before a scan finds nothing.  What is still open is
  // abandoned as at the end of any other text, so that its text is written
  // and the next run starts at the base.
  if (vq.mem.top != vq.mem.base) {
    vq.scan.found = Found();
    ABORTALL(vq);
  }
  b.VIEWPTR = b.OUTPTR;
  FLUSH(vq);
}

void DISPATCH(Vq& vq) {
  const Found f = vq.scan.found;
  const uint8_t mode = current_mode(vq);
  if (f.sec != nullptr) {
    SecondaryFrame* sec = f.sec;
    const bool skip_keyword =
        (mode & kModeSkip) != 0 ||
        ((sec->flags & kSystemFlag) == 0 && (sec->flags & kSkipFlag) != 0);
    if (skip_keyword) {
      if ((sec->flags & kCloserFlag) != 0) {
        ENDSKIP(vq);
      } else {
        BEGSKIP(vq);
      }
    } else if ((sec->flags & kCloserFlag) != 0) {
      ENDCALL(vq);
    } else {
      // A delimiter of the call being collected: recorded while the count
      // allows, plain text of the last argument afterwards.
      if (sec->count > 1 && PUSHFOUND(vq)) --sec->count;
      copy_scanned(vq, sec->keyword[0]);
    }
  } else if (f.def != nullptr) {
    if ((f.def->flags & kSystemFlag) != 0 || (f.def->flags & kSkipFlag) == 0) {
      BEGCALL(vq);
    } else {
      BEGSKIP(vq);
    }
  }
  if ((current_mode(vq) & (kModeCall | kModeComment)) == 0) {
    vq.buf.VIEWPTR = vq.buf.OUTPTR;
  }
}

bool PUSHSEC(Vq& vq, SecondaryFrame* chain, uint8_t bits, Definition* owner,
             const uint8_t* k) {
  uint8_t* payload = PUSH(vq, kActiveSecondaryKeywords, sizeof(SecondaryFrame));
  if (payload == nullptr) return false;
  auto* f = new (payload) SecondaryFrame();
  f->link = chain;
  f->flags = static_cast<uint8_t>(owner->flags | bits);
  f->count = owner->nparams;
  f->owner = owner;
  f->keyword = k;
  if (chain != nullptr) {
    std::memcpy(f->starts, chain->starts, sizeof f->starts);
    f->empties = chain->empties;
  }
  if (k[0] == 0) {
    ++f->empties;
  } else {
    add_start(f, k[1]);
  }
  return true;
}

bool PUSHFOUND(Vq& vq) {
  uint8_t* payload = PUSH(vq, kFoundKeywords, sizeof(FoundFrame));
  if (payload == nullptr) return false;
  auto* frame = new (payload) FoundFrame();
  frame->record = vq.scan.found;
  frame->pos = vq.buf.OUTPTR;
  return true;
}

void ABORTALL(Vq& vq) {
  const Found saved = vq.scan.found;
  if (saved.sec != nullptr) {
    vq.scan.found = Found();
    vq.scan.found.def = saved.sec->owner;
  }
  Memory& mem = vq.mem;
  if (mem.top != mem.base) {
    REPORT(vq, Diagnostic::kNotEnded);
    // The base mode frame's payload: PURGE stops at the base before it.
    PURGE(vq, mem.base + kFrameHeaderSize);
  }
  vq.scan.found = saved;
}

}  // namespace vq
