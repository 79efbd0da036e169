#pragma once

namespace quorvel {

struct Converter;

/// Converts the whole document: reads the input file, writes through the
/// output stream.
void convert_document(Converter& cv);

/// Reads the next document line into `doc_line`.  When no line can be read,
/// sets `doc_eof` and leaves `doc_line` as it was.
void read_doc_line(Converter& cv);

/// Reads lines up to the one that begins with "\=" (or the end), then one
/// more, so that the line after the "\=" line is current.
void skip_section(Converter& cv);

/// Reads and writes line groups up to a line that begins with "\=" (which it
/// consumes), the end of the document, or a failed write.
void read_paragraphs(Converter& cv);

}  // namespace quorvel
