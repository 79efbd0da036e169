#pragma once
// Where the processor stands, as a diagnostic line shows it after the code's
// name: the innermost open construct with the keyword just found (or "AT
// EOF"), then, as context, the enclosing skip regions and calls, the text
// around the scan position, the line number and the file.

namespace vq {

struct Vq;

/// Writes the innermost construct and, with_context, the context, to the
/// error file.
void write_report_place(Vq& vq, bool with_context);

}  // namespace vq
