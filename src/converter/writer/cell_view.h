#pragma once
// Read-only views of grid cells and of the font pattern tables, as line
// composition and word analysis need them.  Every accessor checks its
// coordinates and pattern numbers, so the walks over the grid may look past
// the columns and patterns in use without reading outside the tables.

#include <cstdint>

#include "converter/directives/tables.h"

namespace quorvel {

struct Converter;

/// Character of the cell (`row`, `col`); 0 outside the grid.
std::uint8_t cell_char(const Converter &cv, int row, int col);
/// Font pattern of the cell (`row`, `col`); 0 outside the grid.
std::uint8_t cell_font(const Converter &cv, int row, int col);
/// A cell is blank when its character is 0 or a space.
bool cell_blank(const Converter &cv, int row, int col);

/// The `pattern_flags` of a font pattern (0 for a number outside the table).
unsigned pattern_flags_of(const Converter &cv, unsigned font);
/// The f flag: the pattern's letters join a word of another pattern.  Always
/// false at the earlier level, which has no such flag.
bool joins_words(const Converter &cv, unsigned font);
/// The pattern's `char_kinds` table (256 entries), or nullptr.
const std::uint8_t *kinds_of(const Converter &cv, unsigned font);

/// Whether the pair (`font`, `ch`) is in the ties list.
bool tie_listed(const Converter &cv, unsigned font, unsigned ch);

/// The group of a pattern's name list for first letter `ch`, or nullptr when
/// the pattern has no list or the list no such group.
const WordGroup *name_group(const Converter &cv, unsigned font, unsigned ch);
/// Whether the pattern has a name list at all.
bool has_name_list(const Converter &cv, unsigned font);
/// The group of the short mathematical word list for first letter `ch`, or
/// nullptr.
const WordGroup *short_word_group(const Converter &cv, unsigned ch);
/// Whether `word` is among the long mathematical words of bucket `hash`.
bool long_word_listed(const Converter &cv, unsigned hash, const char *word);

}  // namespace quorvel
