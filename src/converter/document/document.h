#pragma once

#include <cstdint>

#include "converter/textfile.h"

namespace quorvel {

struct Converter;

/// Size of the document line buffer: 799 characters (newline included) and
/// the terminating zero.  Longer lines are read in pieces of this size.
inline constexpr int kDocLineSize = 800;
/// Rows of the line grid: 0..28 serve the lines above and below the main
/// line, row 29 only a main line.
inline constexpr int kGridRows = 30;
/// Cells that a document line can fill: columns 1 to 254 (column 0 unused).
inline constexpr int kGridWidth = 255;
/// Storage per grid row: one more than kGridWidth, so that column 255 exists
/// and stays empty.  The writer looks at the column right of the last one in
/// use (`row_length` may reach 255) and must find an empty cell there.
inline constexpr int kGridStride = kGridWidth + 1;
/// Entries of `doc_font_map`, indexed by ChiWriter font code (1..20 used).
inline constexpr int kFontCodes = 51;

/// Writes one line group; the reader calls it once per group.  Tests replace
/// it by a recording writer.
using GroupWriter = void (*)(Converter&);

/// The ChiWriter reader's state and the line grid of the current line group.
struct Document {
  /// The current document line, zero-terminated, with its newline when it had
  /// one.  Unsigned so that bytes 128..255 are ordinary characters.
  unsigned char doc_line[kDocLineSize] = {};
  /// Reads the document in big blocks; reset when a conversion starts.
  TextReader reader;
  /// Set once a read finds no further line; never cleared during a run.
  std::uint16_t doc_eof = 0;
  /// Font pattern of each ChiWriter font code, from the '\U' lines.
  std::uint8_t doc_font_map[kFontCodes] = {};

  /// Character of each cell (0 = empty).  Indexed [row][column].
  std::uint8_t char_grid[kGridRows][kGridStride] = {};
  /// Font pattern of each cell (0 = blank, empty or no font).
  std::uint8_t font_grid[kGridRows][kGridStride] = {};
  /// Font pattern of the characters now being read; carried from line to line.
  std::uint16_t current_doc_font = 0;
  /// Row of the group's main line.
  std::uint16_t baseline_row = 0;
  /// Last row in use: the main row or the last non-empty "\-" row.
  std::uint16_t last_row = 0;
  /// Largest column reached in the group plus one (at most kGridWidth).
  std::uint16_t row_length = 1;
  /// A cell of the group can be the key letter of a block pattern.
  std::uint16_t has_block_keys = 0;
  /// The group's main line ends a paragraph ("\," escape).
  std::uint16_t paragraph_end = 0;
  /// The group's line is joined to the next ("\A" escape).
  std::uint16_t line_join = 0;

  /// Writes each line group in place of the program's writer
  /// (write_grid_line) when set.
  GroupWriter write_group = nullptr;
};

}  // namespace quorvel
