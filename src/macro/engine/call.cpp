#include "macro/engine/call.h"

#include <cstring>
#include <new>

#include "macro/base/memory.h"
#include "macro/base/report.h"
#include "macro/dictionary/skips.h"
#include "macro/dictionary/system.h"
#include "macro/dictionary/tree.h"
#include "macro/engine/buffer.h"
#include "macro/engine/execute.h"
#include "macro/engine/process.h"
#include "macro/vq.h"

namespace vq {

namespace {

// The length of an argument text frame and its bytes.
uint16_t arg_length(const uint8_t* frame) {
  uint16_t n;
  std::memcpy(&n, frame, sizeof n);
  return n;
}

// Pushes the call's argument texts, last argument first, by going down the
// FOUND KEYWORDS frames of the call: each delimiter ends one argument, the
// frame of d itself (keyword and opener) begins the first.  p enters as
// OUTPTR and leaves as the start of the call's text.  Result: the number of
// texts pushed.
int push_arguments(Vq& vq, const Definition* d, uint8_t*& p) {
  int pushed = 0;
  const int head = def_string(d, kKeyword)[0] + def_string(d, kOpener)[0];
  for (uint8_t* fr = list_head(vq.mem, kFoundKeywords); fr != nullptr;
       fr = frame_link(fr)) {
    const auto* frame = reinterpret_cast<const FoundFrame*>(fr);
    const bool own = frame->record.def == d;
    const int skip = own ? head : found_keyword(frame->record)[0];
    if (PUSHARG(vq, frame->pos + skip, p)) ++pushed;
    p = frame->pos;
    if (own) break;
  }
  return pushed;
}

// Binds the argument texts (below the table, first argument nearest) to the
// parameters: by parameter keyword when the text begins with one, else by
// position.  Inside .MCSET. each bound parameter also gets the text as its
// new default value.
void bind_arguments(Vq& vq, Definition* d, ArgEntry* table,
                    uint8_t* table_frame, int texts, bool set_mode) {
  const int nparams = d->nparams;
  int positional = 0;
  uint8_t* t = frame_link(table_frame);
  for (int k = 0; k < texts && t != nullptr; ++k, t = frame_link(t)) {
    const uint16_t len = arg_length(t);
    const uint8_t* text = t + kArgTextHeader;
    int bound = -1;
    for (int i = 0; i < nparams && bound < 0; ++i) {
      const uint8_t* word = d->params[i].keyword;
      if (word[0] != 0 && word[0] <= len &&
          std::memcmp(text, word + 1, word[0]) == 0) {
        bound = i;
        table[i].length = static_cast<uint16_t>(len - word[0]);
        table[i].text = text + word[0];
      }
    }
    if (bound < 0) {
      if (positional >= nparams) continue;
      bound = positional++;
      table[bound].length = len;
      table[bound].text = text;
    }
    if (set_mode) SETDEFAULT(vq, d->params[bound], table[bound]);
  }
}

// Builds the expansion of d from its compiled body in the gap at OUTPTR and
// puts it in front of the scanner (or, for a macro made by .MCDEFS., makes it
// finished text).  A piece that does not fit stops the expansion with BUF
// OVFL; what was built stays.
void expand(Vq& vq, const Definition* d, const ArgEntry* table) {
  TextBuffer& b = vq.buf;
  const bool rescan = (d->flags & kNoRescanFlag) == 0;
  if (rescan && !may_rescan(vq)) return;
  uint8_t* q = b.OUTPTR;
  for (const uint8_t* body = body_of(d); *body != kBodyEnd;) {
    const uint8_t item = *body++;
    const uint8_t* src;
    int n;
    if (item <= kMaxLiteralRun) {
      src = body;
      n = item;
      body += item;
    } else {
      const int i = param_of_ref(item);
      if (table == nullptr || i >= d->nparams) continue;
      src = table[i].text;
      n = table[i].length;
    }
    if (b.SCANPTR - q < n) {
      REPORT(vq, Diagnostic::kBufOvfl);
      break;
    }
    MOVTXT(vq, src, q, n);
    q += n;
  }
  if (!rescan) {
    b.OUTPTR = q;
    return;
  }
  // Move the expansion up to end just below SCANPTR, last byte first.
  uint8_t* to = b.SCANPTR;
  while (q > b.OUTPTR) *--to = *--q;
  b.SCANPTR = to;
}

}  // namespace

void start_of_call(Vq& vq, const Definition* d) {
  uint8_t* mode = current_mode_frame(vq);
  switch (d->flags & kCodeMask) {
    case kCodeAlt:
      if (mode != nullptr) *mode |= kModeAlt;
      break;
    case kCodeSet:
      if (mode != nullptr) *mode |= kModeSet;
      break;
    case kCodeBrk:
      ABORTALL(vq);
      break;
    default:
      break;
  }
}

void BEGCALL(Vq& vq) {
  Definition* d = vq.scan.found.def;
  TextBuffer& b = vq.buf;
  const uint8_t* keyword = def_string(d, kKeyword);
  const uint8_t* opener = def_string(d, kOpener);
  if (d->nparams == 0 || !keyword_matches(vq, opener, b.SCANPTR + keyword[0])) {
    ENDCALL(vq);
    return;
  }
  const uint8_t outer = current_mode(vq);
  uint8_t* mode = PUSH(vq, kScanningModes, 1);
  if (mode != nullptr) {
    *mode = static_cast<uint8_t>(outer | kModeCall);
    if (PUSHSEC(vq, nullptr, kSecondaryFlag | kCloserFlag, d,
                def_string(d, kCloser))) {
      bool started = true;
      if (d->nparams > 1) {
        started = PUSHSEC(vq, current_set(vq), kSecondaryFlag, d,
                          def_string(d, kDelimiter));
      }
      started = started && PUSHFOUND(vq);
      if (!started) {
        // Without its delimiter frame or its FOUND KEYWORDS frame the call
        // could not find its arguments again: it is not started, and its
        // keyword and opener stay plain text.
        PURGE(vq, mode);
      } else if (is_system_definition(d)) {
        start_of_call(vq, d);
      }
    } else {
      POP(vq, kScanningModes);
    }
  }
  copy_scanned(vq, keyword[0] + opener[0]);
}

void ENDCALL(Vq& vq) {
  TextBuffer& b = vq.buf;
  const Found f = vq.scan.found;
  Definition* d;
  uint8_t* purge_mark = nullptr;
  uint8_t outer;
  if (f.sec != nullptr) {
    d = f.sec->owner;
    purge_mark = current_mode_frame(vq);
    const uint8_t* below =
        purge_mark == nullptr ? nullptr : frame_link(purge_mark);
    outer = below == nullptr ? 0 : *below;
  } else {
    d = f.def;
    outer = current_mode(vq);
  }
  const bool set_mode = (outer & kModeSet) != 0;
  uint8_t* p = b.OUTPTR;
  ArgEntry* table = nullptr;
  if (d->nparams > 0) {
    const int texts = f.sec != nullptr ? push_arguments(vq, d, p) : 0;
    uint8_t* table_frame =
        PUSH(vq, kActualArguments, d->nparams * sizeof(ArgEntry));
    if (table_frame == nullptr) {
      // No room for the argument table: the call is not carried out.  Its
      // text stays in the output side as plain text, its closer too.
      copy_scanned(vq, found_keyword(f)[0]);
      PURGE(vq, purge_mark);
      return;
    }
    if (purge_mark == nullptr) purge_mark = table_frame;
    table = reinterpret_cast<ArgEntry*>(table_frame);
    for (int i = 0; i < d->nparams; ++i) {
      new (&table[i]) ArgEntry();
      const uint8_t* value = d->params[i].defval;
      if (value != nullptr) {
        table[i].length = arg_length(value);
        table[i].text = value + kArgTextHeader;
      }
    }
    bind_arguments(vq, d, table, table_frame, texts, set_mode);
  }
  vq.scan.args = table;
  vq.scan.nargs = table == nullptr ? 0 : d->nparams;
  vq.scan.purge_mark = purge_mark;
  const int k = found_keyword(f)[0];
  const bool system = is_system_definition(d);
  // A directive acts while the call's text is still in the buffer, so that
  // its reports can show it.
  if (!set_mode && system) EXECUTE(vq, d);
  b.OUTPTR = p;
  b.SCANPTR += k;
  ++vq.scan.progress;
  if (!system && !set_mode) expand(vq, d, table);
  PURGE(vq, vq.scan.purge_mark);
  vq.scan.purge_mark = nullptr;
  vq.scan.args = nullptr;
  vq.scan.nargs = 0;
}

bool PUSHARG(Vq& vq, const uint8_t* a, const uint8_t* b) {
  const int n = b > a ? static_cast<int>(b - a) : 0;
  uint8_t* frame =
      PUSH(vq, kActualArguments, static_cast<unsigned>(n) + kArgTextHeader);
  if (frame == nullptr) return false;
  const uint16_t len = static_cast<uint16_t>(n);
  std::memcpy(frame, &len, sizeof len);
  MOVTXT(vq, a, frame + kArgTextHeader, n);
  return true;
}

bool SETDEFAULT(Vq& vq, ParamEntry& p, const ArgEntry& a) {
  if (p.defval != nullptr) {
    FREE(vq, p.defval);
    p.defval = nullptr;
  }
  if (a.length == 0) return true;
  auto* block = static_cast<uint8_t*>(ALLOC(vq, a.length + kArgTextHeader));
  if (block == nullptr) {
    REPORT(vq, Diagnostic::kDefOvfl);
    return false;
  }
  std::memcpy(block, &a.length, sizeof a.length);
  MOVTXT(vq, a.text, block + kArgTextHeader, a.length);
  p.defval = block;
  return true;
}

}  // namespace vq
