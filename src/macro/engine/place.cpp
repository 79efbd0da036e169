#include "macro/engine/place.h"

#include <cstdio>

#include "macro/base/memory.h"
#include "macro/base/report.h"
#include "macro/dictionary/records.h"
#include "macro/dictionary/skips.h"
#include "macro/engine/scanner.h"
#include "macro/vq.h"

namespace vq {

namespace {

// The keyword of a found record: a definition's first string, or the
// keyword of a secondary frame or skip record.
const uint8_t* keyword_of(const Found& record) {
  if (record.sec != nullptr) return record.sec->keyword;
  if (record.def != nullptr) return def_string(record.def, kKeyword);
  return nullptr;
}

// A delimiter: a secondary frame without the closer bit.
bool is_delimiter(const Found& record) {
  return record.sec != nullptr && (record.sec->flags & kCloserFlag) == 0;
}

const FoundFrame* found_frame(const uint8_t* payload) {
  return reinterpret_cast<const FoundFrame*>(payload);
}

// A range of the buffer followed by the tail of the found keyword, all
// between the brackets; the buffer bytes are left out when start lies beyond
// end.
void write_range_with_tail(Vq& vq, const uint8_t* start, const uint8_t* end,
                           const uint8_t* tail) {
  VqFile& err = vq.front.error_file;
  vq_puts(err, "<==<");
  if (start != nullptr && end != nullptr && start < end) {
    vq_write(err, start, static_cast<std::size_t>(end - start));
  }
  if (tail != nullptr) vq_write(err, tail + 1, tail[0]);
  vq_puts(err, ">==>");
}

// Writes the enclosing constructs: skip regions from the mode cursor down,
// then the open calls of FOUND KEYWORDS, then the buffer context, the line
// number and the file.
void write_context(Vq& vq, const uint8_t* mode, const uint8_t* tail) {
  Front& front = vq.front;
  TextBuffer& buf = vq.buf;
  const Found& found = vq.scan.found;

  const uint8_t* sec = list_head(vq.mem, kActiveSecondaryKeywords);
  while (mode != nullptr && (*mode & kModeSkip) != 0 && sec != nullptr) {
    write_word(vq, kind_name(vq, *mode));
    const auto* frame = reinterpret_cast<const SecondaryFrame*>(sec);
    write_counted_range(vq, frame->owner != nullptr
                                ? def_string(frame->owner, kKeyword)
                                : nullptr);
    mode = frame_link(mode);
    sec = frame_link(sec);
  }

  // Open calls, from the innermost outward.  The current end is a buffer
  // position, followed at first by the found keyword's tail.
  const uint8_t* p = list_head(vq.mem, kFoundKeywords);
  if (found.none()) {
    if (p != nullptr) p = frame_link(p);
  } else if (found.secondary()) {
    // Leave out the innermost call: its delimiters and its definition frame.
    while (p != nullptr && found_frame(p)->record.secondary())
      p = frame_link(p);
    if (p != nullptr) p = frame_link(p);
  }
  const uint8_t* end = buf.OUTPTR;
  const uint8_t* end_tail = tail;
  while (p != nullptr) {
    const FoundFrame* taken = found_frame(p);
    if (!is_delimiter(taken->record)) {
      const uint8_t* key = keyword_of(taken->record);
      end = taken->pos + (key != nullptr ? key[0] : 0);
      end_tail = nullptr;
    }
    while (p != nullptr && is_delimiter(found_frame(p)->record))
      p = frame_link(p);
    if (p == nullptr) break;
    write_word(vq, kind_name(vq, mode != nullptr ? *mode : 0));
    write_range_with_tail(vq, found_frame(p)->pos, end, end_tail);
    if (mode != nullptr) mode = frame_link(mode);
    p = frame_link(p);
  }

  write_word(vq, front.messages[kMsgInContext]);
  write_range(vq, buf.VIEWPTR, buf.OUTPTR);
  write_range(vq, buf.SCANPTR, buf.TEXTEND);
  write_word(vq, front.messages[kMsgLineNumber]);
  char number[16];
  std::snprintf(number, sizeof number, "%d", buf.NLINE);
  write_word(vq, number);
  write_word(vq, front.messages[kMsgFile]);
  if (buf.current_name >= 0 &&
      static_cast<std::size_t>(buf.current_name) <= buf.file_list.size()) {
    write_word(vq, buf.file_list.c_str() + buf.current_name);
  }
}

}  // namespace

void write_report_place(Vq& vq, bool with_context) {
  const Front& front = vq.front;
  const TextBuffer& buf = vq.buf;
  const Found& found = vq.scan.found;
  // The innermost construct: from where its text begins up to OUTPTR,
  // followed by the found keyword (nothing for a delimiter).
  const uint8_t* mode = list_head(vq.mem, kScanningModes);
  const uint8_t* tail = nullptr;
  if (!found.none()) {
    const uint8_t* start = buf.OUTPTR;
    if (found.secondary()) {
      for (const uint8_t* p = list_head(vq.mem, kFoundKeywords); p != nullptr;
           p = frame_link(p)) {
        if (!found_frame(p)->record.secondary()) {
          start = found_frame(p)->pos;
          break;
        }
      }
    }
    if (!is_delimiter(found)) tail = keyword_of(found);
    write_range_with_tail(vq, start, buf.OUTPTR, tail);
    // A closer's own call is passed over in the walk of the modes.
    if (found.secondary() && (found.sec->flags & kCloserFlag) != 0 &&
        mode != nullptr) {
      mode = frame_link(mode);
    }
  } else if (buf.EOTEXT) {
    write_word(vq, front.messages[kMsgAtEof]);
  }

  if (with_context) write_context(vq, mode, tail);
}

}  // namespace vq
