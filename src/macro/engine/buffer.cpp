#include "macro/engine/buffer.h"

#include "macro/base/memory.h"
#include "macro/base/report.h"
#include "macro/vq.h"

namespace vq {

void init_buffer(TextBuffer& buf, uint8_t* block, int size) {
  if (block == nullptr) size = 0;
  buf.BUFBASE = block;
  buf.VIEWPTR = block;
  buf.OUTPTR = block;
  buf.BUFEND = block + size;
  buf.mid_ptr = block + size / 2;
  buf.SCANPTR = buf.mid_ptr;
  buf.TEXTEND = buf.mid_ptr;
  buf.quarter_ptr = buf.mid_ptr + (buf.BUFEND - buf.mid_ptr) / 2;
  // Set for real when a comment region opens; until then a harmless place.
  buf.COMMPTR = buf.mid_ptr;
  buf.flush_changed = false;
}

void write_output(Vq& vq, const uint8_t* a, const uint8_t* b) {
  if (a == nullptr || b == nullptr || a >= b) return;
  vq_write(vq.front.output_file, a, static_cast<std::size_t>(b - a));
}

int FLUSH(Vq& vq) {
  TextBuffer& b = vq.buf;
  b.flush_changed = false;
  long freed;
  uint8_t* target;
  if ((current_mode(vq) & kModeCall) != 0) {
    // A call is being collected: nothing is final yet.
    freed = 0;
    target = b.mid_ptr;
    if (b.mid_ptr <= b.OUTPTR || b.mid_ptr >= b.SCANPTR) {
      target = b.OUTPTR + (b.SCANPTR - b.OUTPTR) / 2;
    }
  } else {
    // Everything below VIEWPTR is finished.  Should VIEWPTR lie beyond
    // OUTPTR here, the bytes between them were taken back: only the text up
    // to OUTPTR is written.
    uint8_t* view = b.VIEWPTR < b.OUTPTR ? b.VIEWPTR : b.OUTPTR;
    if (view != b.BUFBASE) {
      write_output(vq, b.BUFBASE, view);
      b.flush_changed = true;
    }
    uint8_t* to = b.BUFBASE;
    for (uint8_t* from = view; from < b.OUTPTR; ++from) *to++ = *from;
    freed = view - b.BUFBASE;
    b.OUTPTR = to;
    b.VIEWPTR = b.BUFBASE;
    target = b.mid_ptr;
    // Past the middle, the scan region follows the bottom by the same
    // distance, so that the gap keeps its size.
    if (b.OUTPTR >= b.mid_ptr) target = b.SCANPTR - freed;
  }

  long moved;
  if (b.SCANPTR > b.quarter_ptr) {
    moved = b.SCANPTR - target;
    if (moved > 0) b.flush_changed = true;
    uint8_t* to = target;
    for (uint8_t* from = b.SCANPTR; from < b.TEXTEND; ++from) *to++ = *from;
    b.TEXTEND = to;
    b.SCANPTR = target;
    b.COMMPTR = target;
  } else {
    moved = 1;
  }
  return static_cast<int>(freed < moved && !b.EOTEXT ? moved : freed);
}

void MOVTXT(Vq& vq, const uint8_t* s, uint8_t* d, int n) {
  if (n < 0) {
    write_line(vq, "NEGATIVE LENGTH AT MOVTXT");
    REPORT(vq, Diagnostic::kInternal);
    return;
  }
  for (int i = 0; i < n; ++i) d[i] = s[i];
}

}  // namespace vq
