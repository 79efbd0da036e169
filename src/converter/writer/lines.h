#pragma once
// The outer end of composition: one line group, and the writers for material
// spread over several rows (stacked scripts, bracket groups).

namespace quorvel {

struct Converter;

/// Writes the current line group (the grid filled by the reader) as TeX and
/// ends its output line (end_grid_line).
void write_grid_line(Converter &cv);

/// Ends the output line of the current line group: "%\n" when the line is
/// joined to the next, "\n\n" at a paragraph end (back in the ordinary font),
/// else "\n".
void end_grid_line(Converter &cv);

/// Writes columns `start` to `last` of rows `first_row` to `last_row` as
/// bands of rows separated by blank rows, with the MB (`direction` +1), MP
/// (-1) or MU (0) strings around and between them.  `opening` is true on the
/// first call for a region; `base` is the base row when the region is one
/// band.  A single band falls back to an ordinary script.
void write_stacked(Converter &cv, int start, int last, int first_row,
                   int last_row, bool opening, int base, int direction,
                   bool in_script);

/// Picks the base row of a band whose rows begin in the same `column`: the
/// middle one of the column's non-blank cells, leaving out accents above the
/// top entry and below the bottom entry.
int choose_middle_row(const Converter &cv, int column, int first_row,
                      int last_row);

/// Finds the class m character that closes the bracket group opened before
/// column `from` on row `base` (not past `end`) and writes what lies between.
/// Returns the column before that character, or 0 when there is none.
int write_bracket_group(Converter &cv, int base, int top, int bottom, int from,
                        int end, bool in_script);

}  // namespace quorvel
