#pragma once

#include "converter/document/document.h"

namespace quorvel {

struct Converter;

/// True when the current document line begins with `prefix`.
bool line_starts_with(const Document& d, const char* prefix);

/// Reads the next document line into `doc_line`.  When no line can be read,
/// sets `doc_eof` and leaves `doc_line` as it was.
void read_doc_line(Converter& cv);

/// Reads lines up to the one that begins with "\=" (or the end), then one
/// more, so that the line after the "\=" line is current.
void skip_section(Converter& cv);

/// A '\U' line: maps the font code it declares to a font pattern (with a
/// warning when the font's name is not in the directive file).
void declare_font(Converter& cv);

/// Reads one line group (the "\+" lines, the main line, the "\-" lines) into
/// the grid, substitutes the block patterns in it, and hands it to
/// `write_group`.
void read_line_group(Converter& cv, GroupWriter write_group);

}  // namespace quorvel
