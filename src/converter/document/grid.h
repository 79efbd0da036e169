#pragma once

namespace quorvel {

struct Converter;

/// Reads `doc_line` into grid row `row` (escapes, font codes, blanks), then
/// reads the next document line.  `main_row` is 1 for the group's main line.
/// Returns 1 when the row received no character cell, 0 otherwise.
int read_grid_row(Converter& cv, int row, int main_row);

/// Font code of a ChiWriter font character: '1'..'9' are 1..9, '0' is 10,
/// '!'..'*' are 11..20, anything else 0.
int font_code(unsigned char c);

}  // namespace quorvel
