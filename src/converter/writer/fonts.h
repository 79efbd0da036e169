#pragma once

#include <cstdint>

#include "converter/converter.h"
#include "converter/writer_state.h"

namespace quorvel {

/// True when a pending name is to be wrapped in the ON strings now: a name
/// is pending, the ON directive was given, and composition is not holding
/// the wrapping back.
inline bool wraps_pending_name(const Converter& cv) {
  return cv.fonts.name_pending && cv.tables.on_enabled && !cv.fonts.on_held;
}

/// The two strings around an accented character (empty when absent).
struct AccentPair {
  const char* first = "";
  const char* second = "";
};

/// Which of a font pattern's two strings.
enum class FontString { kEnd, kBegin };

/// Begin or end string of a font pattern, or nullptr when it has none (also
/// for a pattern number outside the table).
const char* font_string(const Converter& cv, unsigned font, FontString which);

/// TeX text of character `ch` in font pattern `font`; falls back to font
/// pattern 0's translation; nullptr when neither has one.
const char* translate_char(const Converter& cv, unsigned font, unsigned ch);

/// Class bits of `ch` in font pattern `font` (0 when the pattern has no
/// class table).
unsigned class_bits(const Converter& cv, unsigned font, unsigned ch);

/// Writes the strings that leave `from` and enter `to` (with the TX strings
/// when a script changes between text and non-text fonts) and makes `to`
/// current.
void switch_font(Converter& cv, unsigned from, unsigned to, bool in_script);

/// The font pattern in which a cell of font `font` on `row` is written in
/// composition state `state`: the substitute font of a pattern with the t and
/// p flags in mathematics (kMath, or kUndecided off the main row).
unsigned effective_font(const Converter& cv, int row, unsigned font,
                        RunState state);

/// The pattern that stands in for a pattern with `flags` (the t and p flags
/// and the substitute font) in mathematics: the substitute font of a pattern
/// with both flags, else the pattern itself.
unsigned substitute_font(unsigned flags, unsigned font);

/// Whether write_cells completes the spaces up to its last column.
enum class Padding { kNone, kToColumn };

/// The accent pair stored after the translation at pool offset `translation`:
/// the B pair for `direction` +1, the P pair for -1.  Never reads past the
/// string pool.
AccentPair split_accent_pair(const Converter& cv, unsigned translation,
                             unsigned class_bits, int direction);

/// Writes the cells of `row` from `after_column`+1 to `to_column`, with the
/// spaces between them, font switches and the ON wrapping of a pending name.
/// `pad` kToColumn completes the spaces up to `to_column` (current level only).
/// `spaces_before` > 0 also writes, in the same run, the spaces of a word
/// boundary before that column (one for each space between the last written
/// column and it, and one more), unless the run ends with the ON string; the
/// spaces written move `last_written_column` to the column before it.
void write_cells(Converter& cv, int row, int after_column, int to_column,
                 RunState state, bool in_script, Padding pad,
                 int spaces_before = 0);

/// Writes the character at (`row`, `column`) with the accents found in the
/// rows below (down to `bottom_row`) or above (up to `top_row`) around it.
/// `flushed_column` is the caller's last column already written (read and
/// updated); `nested` is false on the first call.  Accent cells are cleared.
void write_accents(Converter& cv, int row, int column, int top_row,
                   int bottom_row, bool in_script, RunState state,
                   int& flushed_column, bool nested);

}  // namespace quorvel
