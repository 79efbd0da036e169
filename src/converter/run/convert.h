#pragma once

#include "converter/document/document.h"

namespace quorvel {

struct Converter;

/// Converts the whole document: reads the input file, writes through the
/// output stream.  Each line group goes to the document's `write_group`, or
/// to write_grid_line when none is set.
void convert_document(Converter& cv);

/// Reads and writes line groups (each through `write_group`) up to a line
/// that begins with "\=" (which it consumes), the end of the document, or a
/// failed write.
void read_paragraphs(Converter& cv, GroupWriter write_group);

}  // namespace quorvel
