#pragma once

#include <cstdint>

namespace quorvel {

struct Converter;

/// Rewrites the grid of the current line group wherever it holds the
/// rectangle of a block pattern.  Reports a cell at which `max_block_count`
/// substitutions followed one another.
void substitute_blocks(Converter& cv);

/// Tries the block patterns under one index entry (the head node `entry` in
/// `index_nodes`) with their key letter at (`row`, `column`), where the grid
/// holds `key_char` in `key_font`.  Rewrites the grid with the first pattern
/// that matches and returns true; false when none matches.
bool match_block(Converter& cv, int row, int column, std::int32_t entry,
                 unsigned key_char, unsigned key_font);

}  // namespace quorvel
