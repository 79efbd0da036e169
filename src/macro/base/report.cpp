/*
 * Writes diagnostics to the error file. REPORT clamps the code to the known range and raises the
 * exit value to it. It then writes the code's name from the message table, lets the optional where
 * writer add context, and ends the line. When the code reaches the thresholds, it also puts the
 * marker-wrapped name into the output file and calls the dump writer. The small writers put words,
 * bracketed byte ranges, counted strings and lines into the same error file.
 */
#include "macro/base/report.h"

#include <cstdio>
#include <cstring>

#include "macro/base/memory.h"
#include "macro/base/mode.h"
#include "macro/vq.h"

namespace vq {

void write_word(Vq& vq, const char* text) {
  vq_puts(vq.front.error_file, text);
  vq_puts(vq.front.error_file, " ");
}

void write_range(Vq& vq, const uint8_t* a, const uint8_t* b) {
  VqFile& err = vq.front.error_file;
  vq_puts(err, "<==<");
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
  // counted[0] is the length: the bytes 3 'a' 'b' 'c' give <==<abc>==>.
  write_range(vq, counted + 1, counted + 1 + counted[0]);
}

void write_line(Vq& vq, const char* text) {
  vq_puts(vq.front.error_file, text);
  vq_puts(vq.front.error_file, "\n");
}

const char* kind_name(const Vq& vq, uint8_t mode) {
  const auto& msg = vq.front.messages;
  if ((mode & kModeSkip) != 0) {
    // The skip bit outranks SET and ALT; the comment bit then chooses COM over LIT.
    return (mode & kModeComment) != 0 ? msg[kMsgKindCom] : msg[kMsgKindLit];
  }
  if ((mode & kModeSet) != 0) return msg[kMsgKindSet];
  if ((mode & kModeAlt) != 0) return msg[kMsgKindAlt];
  return msg[kMsgKindMcall];
}

void REPORT(Vq& vq, Diagnostic diagnostic) {
  int code = code_of(diagnostic);
  // Any other value becomes INTERNAL, so the entry kMsgFirstCode + code stays among the code names
  // (code 19 reads entry 29).
  if (code < code_of(Diagnostic::kNote) ||
      code > code_of(Diagnostic::kInternal))
    code = code_of(Diagnostic::kInternal);
  Front& front = vq.front;
  // The exit value keeps the highest code reported so far.
  if (code > front.exit_value) front.exit_value = static_cast<int16_t>(code);
  write_word(vq, front.messages[kMsgFirstCode + code]);
  if (front.report_writers.where != nullptr)
    front.report_writers.where(vq, code >= front.context_threshold);
  vq_puts(front.error_file, "\n");

  if (code >= front.marker_threshold) {
    VqFile& out = front.output_file;
    vq_puts(out, front.messages[kMsgMarker]);
    vq_puts(out, front.messages[kMsgFirstCode + code]);
    vq_puts(out, front.messages[kMsgMarker]);
  }
  if (code >= front.dump_threshold && front.report_writers.dump != nullptr)
    front.report_writers.dump(vq);
}

}  // namespace vq
