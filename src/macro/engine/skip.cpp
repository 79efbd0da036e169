#include "macro/engine/skip.h"

#include <cstring>

#include "macro/base/memory.h"
#include "macro/base/report.h"
#include "macro/dictionary/skips.h"
#include "macro/dictionary/tree.h"
#include "macro/engine/buffer.h"
#include "macro/engine/call.h"
#include "macro/engine/process.h"
#include "macro/level.h"
#include "macro/vq.h"

namespace vq {

namespace {

// A skip's priority byte: its low digit sets the threshold of the regions it
// opens, in steps of 16.
constexpr uint8_t kPriorityLevelMask = 0x0F;
constexpr int kPriorityLevelStep = 16;
// At the earlier level a priority byte from here on counted as negative.
constexpr uint8_t kSignedPriorityStart = 0x80;

// True when a skip of the given priority may open inside a region whose
// threshold is given.  The earlier level compared the priority as a signed
// byte, so that a priority of 0x80 or more reaches every threshold.
bool reaches(uint8_t priority, int threshold) {
  if (kEarlierLevel && priority >= kSignedPriorityStart) return true;
  return priority >= threshold;
}

// Passes the keyword of a nested region: copied unchanged, or dropped with
// the rest of the text when the region lies inside a comment.
void pass_nested(Vq& vq, int n, uint8_t mode) {
  if ((mode & kModeComment) != 0) {
    vq.buf.SCANPTR += n;
    vq.scan.progress += static_cast<unsigned long long>(n);
  } else {
    copy_scanned(vq, n);
  }
}

}  // namespace

void BEGSKIP(Vq& vq) {
  TextBuffer& b = vq.buf;
  const Found f = vq.scan.found;
  const uint8_t m = current_mode(vq);
  Definition* s = f.sec != nullptr ? f.sec->owner : f.def;
  if (is_system_definition(s)) {
    // The break directive, reached through the end record: everything is
    // abandoned, and its keyword, left in place, is found again as a
    // directive.
    start_of_call(vq, s);
    return;
  }
  const uint8_t* keyword = def_string(s, kSkipBeg);
  uint8_t* mode = PUSH(vq, kScanningModes, 1);
  if (mode == nullptr) {
    copy_scanned(vq, keyword[0]);
    return;
  }
  *mode = 0;
  if ((m & kModeSkip) == 0) {
    // Outermost opener: replaced in the output by the NEWBEG text.
    const uint8_t* newbeg = def_string(s, kSkipNewBeg);
    if (b.SCANPTR - b.OUTPTR < newbeg[0] - keyword[0]) {
      Scanner& sc = vq.scan;
      if (sc.stuck_opener == s && sc.stuck_progress == sc.progress) {
        // The same opener failed here before and nothing has passed since:
        // its region ended where it began (an empty closer, or a closer that
        // matches the opener's own text), and it would fail again for ever.
        // It passes unchanged; the failure has been reported already.
        sc.stuck_opener = nullptr;
        copy_scanned(vq, keyword[0]);
      } else {
        // The opener stays in place to be found again.
        REPORT(vq, Diagnostic::kBufOvfl);
        sc.stuck_opener = s;
        sc.stuck_progress = sc.progress;
      }
    } else {
      MOVTXT(vq, newbeg + 1, b.OUTPTR, newbeg[0]);
      b.OUTPTR += newbeg[0];
      b.SCANPTR += keyword[0];
      vq.scan.progress += keyword[0];
    }
  } else {
    pass_nested(vq, keyword[0], m);
  }
  uint8_t region =
      static_cast<uint8_t>((m & (kModeCall | kModeComment)) | kModeSkip);
  if ((m & (kModeSkip | kModeComment)) == 0 && (s->flags & kLiteralFlag) == 0) {
    region |= kModeComment;
    b.COMMPTR = b.SCANPTR;
  }
  *mode = region;
  // Inside the region: its closer, then every active skip whose priority
  // reaches the threshold that the low digit of its own priority sets.
  const int threshold = (s->nparams & kPriorityLevelMask) * kPriorityLevelStep;
  SkipRecord* r = vq.dict.active_skips;
  while (r != nullptr && !reaches(r->count, threshold)) r = r->link;
  if (!PUSHSEC(vq, r, kSecondaryFlag | kCloserFlag, s,
               def_string(s, kSkipEnd))) {
    POP(vq, kScanningModes);
  }
}

void ENDSKIP(Vq& vq) {
  TextBuffer& b = vq.buf;
  const SecondaryFrame* f = vq.scan.found.sec;
  const uint8_t* closer = f->keyword;
  const Definition* owner = f->owner;
  POP(vq, kActiveSecondaryKeywords);
  POP(vq, kScanningModes);
  const uint8_t outer = current_mode(vq);
  if ((outer & kModeSkip) != 0) {
    pass_nested(vq, closer[0], outer);
    return;
  }
  // Outermost closer: replaced in the input by the NEWEND text, which is
  // scanned next.
  const uint8_t* newend = def_string(owner, kSkipNewEnd);
  if (b.SCANPTR - b.OUTPTR < newend[0] - closer[0]) {
    REPORT(vq, Diagnostic::kBufOvfl);
    return;
  }
  if (newend[0] > 0 && !may_rescan(vq)) {
    // Put back too often without input in between: the closer goes.
    b.SCANPTR += closer[0];
    vq.scan.progress += closer[0];
    return;
  }
  // A closer replaced by its own text leaves the scanner where it was.
  if (newend[0] != closer[0] ||
      std::memcmp(newend + 1, closer + 1, newend[0]) != 0) {
    ++vq.scan.progress;
  }
  uint8_t* start = b.SCANPTR + closer[0] - newend[0];
  MOVTXT(vq, newend + 1, start, newend[0]);
  b.SCANPTR = start;
}

}  // namespace vq
