/*
 * Writes one line group as TeX, along with the regions that span several rows. write_grid_line
 * composes the whole grid from its baseline and then ends the output line. write_stacked splits a
 * region into bands of rows separated by blank rows. It composes each band through compose_region
 * between the MB, MP or MU strings and recurses on the rest. choose_middle_row picks a band's base
 * row when several rows begin in its leftmost column, and write_bracket_group finds the character
 * closing a bracket group on the base row and hands the columns before it to write_stacked.
 */
#include "converter/writer/lines.h"

#include "converter/converter.h"
#include "converter/directives/directives.h"
#include "converter/level.h"
#include "converter/writer/cell_view.h"
#include "converter/writer/compose.h"
#include "converter/writer/fonts.h"
#include "converter/writer/output.h"

namespace quorvel {

namespace {

void to_math_font(Converter &cv, bool in_script) {
  const unsigned math = cv.tables.math_font;
  if (cv.fonts.current_font != math) {
    switch_font(cv, cv.fonts.current_font, math, in_script);
  }
}

/// Writes one string of a stack triple (an empty one when never given).
void emit_pool_string(Converter &cv, unsigned offset) {
  emit_string(cv, pool_string(cv.tables, offset));
}

/// The first band of a stacked region and where the scan stopped.
struct Bands {
  int stop_row = -1;  ///< first row of the second band, -1 for one band
  int leftmost = 0;   ///< leftmost first-cell column of the first band
  int band_row = -1;  ///< first row that has its first cell there
  bool tie = false;   ///< two or more rows begin in that column
};

/// First non-blank column of `row` among `start` .. `last`, or 0.
int first_cell(const Converter &cv, int row, int start, int last) {
  for (int c = start; c <= last; ++c) {
    if (!cell_blank(cv, row, c)) return c;
  }
  return 0;
}

// Rows before the first one with a cell are skipped; after a blank row, the next row with a cell
// becomes stop_row. A row beginning further left takes over band_row and clears tie.
Bands scan_bands(const Converter &cv, int start, int last, int first_row,
                 int last_row) {
  Bands b;
  bool seen_cells = false;
  bool gap = false;
  for (int r = first_row; r <= last_row; ++r) {
    const int c = first_cell(cv, r, start, last);
    if (c == 0) {
      if (seen_cells) gap = true;
      continue;
    }
    if (gap) {
      b.stop_row = r;
      break;
    }
    seen_cells = true;
    if (b.band_row < 0 || c < b.leftmost) {
      b.leftmost = c;
      b.band_row = r;
      b.tie = false;
    } else if (c == b.leftmost) {
      b.tie = true;
    }
  }
  return b;
}

}  // namespace

void write_grid_line(Converter &cv) {
  const Document &doc = cv.doc;
  // Starting at 0 means a first cell in column 1 gets no leading spaces, while a first cell
  // further right gets one space per blank column before it, plus one.
  cv.fonts.last_written_column = 0;
  compose_region(cv, 1, doc.row_length - 1, 0, doc.last_row, doc.baseline_row,
                 false);
  end_grid_line(cv);
}

void end_grid_line(Converter &cv) {
  const Document &doc = cv.doc;
  if (doc.line_join) {
    emit_string(cv, "%\n");
  } else if (doc.paragraph_end) {
    const unsigned ordinary = cv.tables.ordinary_font;
    if (cv.fonts.current_font != ordinary) {
      switch_font(cv, cv.fonts.current_font, ordinary, false);
    }
    emit_string(cv, "\n\n");
  } else {
    emit_string(cv, "\n");
  }
}

void write_stacked(Converter &cv, int start, int last, int first_row,
                   int last_row, bool opening, int base, int direction,
                   bool in_script) {
  const StringGroup &strings = direction < 0   ? cv.tables.mp
                               : direction > 0 ? cv.tables.mb
                                               : cv.tables.mu;
  const Bands bands = scan_bands(cv, start, last, first_row, last_row);
  const bool middle = !kEarlierLevel && bands.tie;

  if (bands.stop_row >= 0) {
    // The first band ends two rows above the second, which leaves out the blank row just before
    // it.
    const int band_last = bands.stop_row - 2;
    to_math_font(cv, in_script);
    if (opening) emit_pool_string(cv, strings.strings[0]);
    const int band_base =
        middle ? choose_middle_row(cv, bands.leftmost, first_row, band_last)
               : bands.band_row;
    compose_region(cv, start, last, first_row, band_last, band_base, true);
    to_math_font(cv, true);
    emit_pool_string(cv, strings.strings[1]);
    // Later bands are written with opening false, so n bands come out as strings[0], band,
    // strings[1], …, band, strings[2]. A single band on the opening call writes none of these and
    // becomes an ordinary script.
    write_stacked(cv, start, last, bands.stop_row, last_row, false, 0,
                  direction, true);
    return;
  }

  to_math_font(cv, in_script);
  int band_base = base;
  if (opening) {
    if (direction > 0) emit_string(cv, "_{");
    if (direction < 0) emit_string(cv, "^{");
  } else {
    band_base = bands.band_row >= 0 ? bands.band_row : first_row;
  }
  if (middle) {
    band_base = choose_middle_row(cv, bands.leftmost, first_row, last_row);
  }
  // Only the opening call keeps the caller's in-script flag, since every later band lies inside
  // the stack.
  const bool nested = opening ? in_script : true;
  compose_region(cv, start, last, first_row, last_row, band_base, nested);
  to_math_font(cv, nested);
  if (!opening) {
    emit_pool_string(cv, strings.strings[2]);
  } else if (direction != 0) {
    emit_string(cv, "}");
  }
}

int choose_middle_row(const Converter &cv, int column, int first_row,
                      int last_row) {
  int count = 0;
  int last_pos = 0;   // last cell that is not an accent below
  int first_pos = 0;  // first cell that is not an accent above
  for (int r = first_row; r <= last_row; ++r) {
    if (cell_blank(cv, r, column)) continue;
    ++count;
    unsigned f = cell_font(cv, r, column);
    const unsigned flags = pattern_flags_of(cv, f);
    f = substitute_font(flags, f);
    const unsigned cls = class_bits(cv, f, cell_char(cv, r, column));
    if (!(cls & kClassBigB)) last_pos = count;
    if (!(cls & kClassP) && first_pos == 0) first_pos = count;
  }
  if (first_pos == 0) first_pos = count;
  if (last_pos == 0) last_pos = 1;
  // Rounds up. For cells P-accent, X, B-accent: first_pos 2, last_pos 2, middle (2+2+1)/2 = 2, so
  // X is chosen. With no cells, middle is 1, nothing matches, and first_row is returned.
  const int middle = (first_pos + last_pos + 1) / 2;
  int seen = 0;
  for (int r = first_row; r <= last_row; ++r) {
    if (cell_blank(cv, r, column)) continue;
    if (++seen == middle) return r;
  }
  return first_row;
}

int write_bracket_group(Converter &cv, int base, int top, int bottom, int from,
                        int end, bool in_script) {
  int depth = 0;
  for (int col = from; col <= end; ++col) {
    const unsigned cls =
        class_bits(cv, cell_font(cv, base, col), cell_char(cv, base, col));
    // The depth-0 test comes before the depth update, so the first class m character outside any
    // nested group closes this one. A class M character opens a nested group that its matching
    // class m then closes.
    if ((cls & kClassSmallM) && depth == 0) {
      write_stacked(cv, from, col - 1, top, bottom, true, base, 0, in_script);
      return col - 1;
    }
    if (cls & kClassSmallM) --depth;
    if (cls & kClassBigM) ++depth;
  }
  return 0;
}

}  // namespace quorvel
