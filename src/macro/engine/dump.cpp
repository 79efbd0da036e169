/*
 * Writes the processor's working state to the error file without changing it. The buffer regions
 * come first, as ranges between its pointers. Each stack list is then walked from its head through
 * frame_link, printing every frame; FOUND KEYWORDS and ACTIVE SECONDARY KEYWORDS frames also show
 * the record behind them. The dictionary and three counters come last.
 */
#include "macro/engine/dump.h"

#include "macro/base/memory.h"
#include "macro/base/report.h"
#include "macro/dictionary/dump_format.h"
#include "macro/dictionary/dump_records.h"
#include "macro/dictionary/records.h"
#include "macro/dictionary/skips.h"
#include "macro/engine/process.h"
#include "macro/engine/scanner.h"
#include "macro/vq.h"

namespace vq {

namespace {

// The ranges follow the pointers in order from BUFBASE to BUFEND. The COMMENT range, from COMMPTR
// to SCANPTR, is written only in comment mode.
void dump_buffer_regions(Vq& vq) {
  const TextBuffer& b = vq.buf;
  write_word(vq, "\nBUFFER: BEGIN");
  write_range(vq, b.BUFBASE, b.VIEWPTR);
  write_word(vq, "VIEW");
  write_range(vq, b.VIEWPTR, b.OUTPTR);
  if ((current_mode(vq) & kModeComment) != 0) {
    write_word(vq, "COMMENT");
    write_range(vq, b.COMMPTR, b.SCANPTR);
  }
  write_word(vq, "SCAN");
  write_range(vq, b.SCANPTR, b.TEXTEND);
  write_word(vq, "FILL");
  write_range(vq, b.TEXTEND, b.BUFEND);
  write_word(vq, "END\n");
}

void dump_found_keywords(Vq& vq) {
  const TextBuffer& b = vq.buf;
  for (const uint8_t* p = list_head(vq.mem, kFoundKeywords); p != nullptr;
       p = frame_link(p)) {
    dump_frame(vq, p);
    const auto* frame = reinterpret_cast<const FoundFrame*>(p);
    // A found record's secondary frame is shown in preference to its definition; a record with
    // neither prints NULL.
    if (frame->record.sec != nullptr) {
      dump_secondary(vq, frame->record.sec);
    } else if (frame->record.def != nullptr) {
      dump_short_definition(vq, frame->record.def);
    } else {
      write_line(vq, "NULL");
    }
    // The keyword's text where it was copied to; never beyond the buffer.
    const uint8_t* key = found_keyword(frame->record);
    int n = key == nullptr ? 0 : key[0];
    if (frame->pos == nullptr || frame->pos >= b.BUFEND) {
      n = 0;
    } else if (b.BUFEND - frame->pos < n) {
      n = static_cast<int>(b.BUFEND - frame->pos);
    }
    dump_text(vq, frame->pos, n);
  }
}

}  // namespace

void DUMP(Vq& vq) {
  dump_buffer_regions(vq);

  write_word(vq, "ACTUAL ARGUMENTS:\n");
  for (const uint8_t* p = list_head(vq.mem, kActualArguments); p != nullptr;
       p = frame_link(p)) {
    dump_frame(vq, p);
  }
  write_word(vq, "FOUND KEYWORDS:\n");
  dump_found_keywords(vq);
  write_word(vq, "ACTIVE SECONDARY KEYWORDS:\n");
  for (const uint8_t* p = list_head(vq.mem, kActiveSecondaryKeywords);
       p != nullptr; p = frame_link(p)) {
    dump_frame(vq, p);
    dump_secondary(vq, reinterpret_cast<const SecondaryFrame*>(p));
  }
  write_word(vq, "SCANNING MODES:\n");
  for (const uint8_t* p = list_head(vq.mem, kScanningModes); p != nullptr;
       p = frame_link(p)) {
    dump_frame(vq, p);
  }
  write_word(vq, "MARKERS:\n");
  for (const uint8_t* p = list_head(vq.mem, kMarkers); p != nullptr;
       p = frame_link(p)) {
    dump_frame(vq, p);
  }

  dump_dictionary(vq);

  // NLINE and MAXCALLLTH go through dump_number; EOTEXT is written as TRUE or FALSE.
  write_word(vq, "NLINE");
  dump_number(vq, vq.buf.NLINE);
  write_word(vq, "EOTEXT");
  write_word(vq, vq.buf.EOTEXT ? "TRUE\n" : "FALSE\n");
  write_word(vq, "MAXCALLLTH");
  dump_number(vq, vq.dict.MAXCALLLTH);
}

}  // namespace vq
