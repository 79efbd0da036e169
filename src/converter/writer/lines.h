#pragma once

namespace quorvel {

struct Converter;

/// Writes the current line group (the grid filled by the reader) as TeX.
void write_grid_line(Converter& cv);

}  // namespace quorvel
