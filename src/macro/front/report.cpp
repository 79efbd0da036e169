/*
 * Diagnostics go out through REPORT and the small writers around it. REPORT keeps the highest code
 * as the exit value and writes the code's name to the error file. The thresholds in Front then
 * decide whether context follows, whether a marker goes into the output and whether the dictionary
 * is dumped. All texts come from the message table, so a message file can rename them.
 */
#include "macro/front/report.h"

#include <cstdio>
#include <cstring>

#include "macro/dictionary/dump.h"
#include "macro/front/memory.h"
#include "macro/vq.h"

namespace vq {

void write_word(Vq& vq, const char* text) {
  vq_puts(vq.front.error_file, text);
  vq_puts(vq.front.error_file, " ");
}

void write_range(Vq& vq, const uint8_t* a, const uint8_t* b) {
  VqFile& err = vq.front.error_file;
  vq_puts(err, "<==<");
  // The brackets are always written; the bytes only when both pointers are set and a lies below b.
  if (a != nullptr && b != nullptr && a < b) {
    vq_write(err, a, static_cast<std::size_t>(b - a));
  }
  vq_puts(err, ">==>");
}

void write_counted_range(Vq& vq, const uint8_t* counted) {
  if (counted == nullptr) {
    write_range(vq, nullptr, nullptr);
    return;
  }
  // The first byte is the length: a counted string with byte 5 writes the five bytes after it.
  write_range(vq, counted + 1, counted + 1 + counted[0]);
}

void write_line(Vq& vq, const char* text) {
  vq_puts(vq.front.error_file, text);
  vq_puts(vq.front.error_file, "\n");
}

const char* kind_name(const Vq& vq, uint8_t mode) {
  const auto& msg = vq.front.messages;
  // The tests run in this order, so 0x20 wins over the other bits: 0x60 gives COM, 0x30 gives LIT,
  // 0x18 gives SET.
  if ((mode & 0x20) != 0) {
    return (mode & 0x40) != 0 ? msg[kMsgKindCom] : msg[kMsgKindLit];
  }
  if ((mode & 0x10) != 0) return msg[kMsgKindSet];
  if ((mode & 0x08) != 0) return msg[kMsgKindAlt];
  return msg[kMsgKindMcall];
}

void REPORT(Vq& vq, int code) {
  // Clamping keeps the table index within its 30 entries: INTERNAL (19) reads entry 29.
  if (code < NOTE || code > INTERNAL) code = INTERNAL;
  Front& front = vq.front;
  TextBuffer& buf = vq.buf;
  // The exit value only rises: a NOTE after a BUF OVFL leaves 16.
  if (code > front.exit_value) front.exit_value = static_cast<int16_t>(code);
  write_word(vq, front.messages[kMsgFirstCode + code]);

  if (buf.EOTEXT) write_word(vq, front.messages[kMsgAtEof]);

  // With the default thresholds 1, 2, 14, a NOTE writes only its name, while a BUF OVFL (16) adds
  // context, the marker and the dump.
  if (code >= front.context_threshold) {
    write_word(vq, front.messages[kMsgInContext]);
    // The context is the text already output from VIEWPTR, then the text still to scan up to
    // TEXTEND.
    write_range(vq, buf.VIEWPTR, buf.OUTPTR);
    write_range(vq, buf.SCANPTR, buf.TEXTEND);
    write_word(vq, front.messages[kMsgLineNumber]);
    char number[16];
    std::snprintf(number, sizeof number, "%d", buf.NLINE);
    write_word(vq, number);
    write_word(vq, front.messages[kMsgFile]);
    // current_name is -1 before the first file is opened; the name is written only for an offset
    // inside file_list.
    if (buf.current_name >= 0 &&
        static_cast<std::size_t>(buf.current_name) <= buf.file_list.size()) {
      write_word(vq, buf.file_list.c_str() + buf.current_name);
    }
  }
  vq_puts(front.error_file, "\n");

  if (code >= front.marker_threshold) {
    VqFile& out = front.output_file;
    vq_puts(out, front.messages[kMsgMarker]);
    vq_puts(out, front.messages[kMsgFirstCode + code]);
    vq_puts(out, front.messages[kMsgMarker]);
  }
  if (code >= front.dump_threshold) DUMP(vq);
}

}  // namespace vq
