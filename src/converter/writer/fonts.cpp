#include "converter/writer/fonts.h"

#include <cstring>

#include "converter/converter.h"
#include "converter/directives/directives.h"
#include "converter/level.h"
#include "converter/writer/output.h"

namespace quorvel {

namespace {

// The record of a font pattern, or nullptr for a number outside the table
// (cells and options can name patterns up to 255).
const FontPattern* pattern(const Converter& cv, unsigned font) {
  if (font >= static_cast<unsigned>(kFontPatterns)) return nullptr;
  return &cv.tables.font_patterns[font];
}

unsigned flags_of(const Converter& cv, unsigned font) {
  const FontPattern* p = pattern(cv, font);
  return p ? p->pattern_flags : 0;
}

// Cells outside the grid read as empty, so that callers' column arithmetic
// can never reach past a row.
bool in_grid(int row, int column) {
  // One unsigned comparison each also rejects negative numbers.
  return static_cast<unsigned>(row) < static_cast<unsigned>(kGridRows) &&
         static_cast<unsigned>(column) < static_cast<unsigned>(kGridStride);
}
unsigned char_at(const Converter& cv, int row, int column) {
  return in_grid(row, column) ? cv.doc.char_grid[row][column] : 0;
}
unsigned font_at(const Converter& cv, int row, int column) {
  return in_grid(row, column) ? cv.doc.font_grid[row][column] : 0;
}

// Pool offset of the translation of `ch` in `font`, with pattern 0's as the
// fallback; 0 when neither has one.
std::uint16_t translation_offset(const Converter& cv, unsigned font,
                                 unsigned ch) {
  for (const FontPattern* p : {pattern(cv, font), pattern(cv, 0)}) {
    if (p && p->translations && (*p->translations)[ch & 0xFF] != 0) {
      return (*p->translations)[ch & 0xFF];
    }
  }
  return 0;
}

void switch_if_not_current(Converter& cv, unsigned to, bool in_script) {
  if (cv.fonts.current_font != to) {
    switch_font(cv, cv.fonts.current_font, to, in_script);
  }
}

unsigned math_font(const Converter& cv) {
  return static_cast<std::uint16_t>(cv.tables.math_font);
}

// Writes one space for each column strictly between `from` and `to` whose
// character is a space, then one more.
void write_spaces(Converter& cv, int row, int from, int to) {
  std::size_t n = 1;
  for (int k = from + 1; k < to; ++k) n += char_at(cv, row, k) == ' ';
  emit_spaces(cv, n);
}

}  // namespace

const char* font_string(const Converter& cv, unsigned font, FontString which) {
  const FontPattern* p = pattern(cv, font);
  if (!p) return nullptr;
  const std::uint16_t offset =
      which == FontString::kBegin ? p->begin_string : p->end_string;
  return offset ? pool_string(cv.tables, offset) : nullptr;
}

const char* translate_char(const Converter& cv, unsigned font, unsigned ch) {
  const std::uint16_t offset = translation_offset(cv, font, ch);
  return offset ? pool_string(cv.tables, offset) : nullptr;
}

unsigned class_bits(const Converter& cv, unsigned font, unsigned ch) {
  const FontPattern* p = pattern(cv, font);
  if (!p || !p->char_class_bits) return 0;
  return (*p->char_class_bits)[ch & 0xFF];
}

void switch_font(Converter& cv, unsigned from, unsigned to, bool in_script) {
  if (const char* end = font_string(cv, from, FontString::kEnd))
    emit_string(cv, end);
  const unsigned from_text = flags_of(cv, from) & kTFlag;
  const unsigned to_text = flags_of(cv, to) & kTFlag;
  if (in_script && from_text != to_text) {
    // Written even when TX was never given: an empty string still ends a
    // string for the output stream.
    if (from_text)
      emit_string(cv, pool_string(cv.tables, cv.tables.tx.strings[1]));
    if (to_text)
      emit_string(cv, pool_string(cv.tables, cv.tables.tx.strings[0]));
  }
  if (const char* begin = font_string(cv, to, FontString::kBegin))
    emit_string(cv, begin);
  cv.fonts.current_font = static_cast<std::uint16_t>(to);
}

unsigned substitute_font(unsigned flags, unsigned font) {
  if ((flags & kTFlag) && (flags & kPFlag)) return flags & kSubstituteFontMask;
  return font;
}

unsigned effective_font(const Converter& cv, int row, unsigned font,
                        RunState state) {
  const bool math =
      state == RunState::kMath ||
      (state == RunState::kUndecided && row != cv.doc.baseline_row);
  return math ? substitute_font(flags_of(cv, font), font) : font;
}

AccentPair split_accent_pair(const Converter& cv, unsigned translation,
                             unsigned class_bits, int direction) {
  // The strings after the translation: the B pair (when the character has
  // class B), then the P pair.  Step k makes string k-1 the first and string
  // k the second of the pair.
  const int steps = (class_bits & kClassBigB) ? 3 - direction : 2;
  const Tables& t = cv.tables;
  AccentPair pair;
  unsigned offset = translation;
  for (int step = 0; step <= steps; ++step) {
    const char* s =
        offset > 0 && offset < t.pool_next ? pool_string(t, offset) : "";
    if (step == steps - 1) pair.first = s;
    if (step == steps) pair.second = s;
    // The next string starts after this one's terminator; past the strings
    // of the pool there is nothing.
    offset = (offset > 0 && offset < t.pool_next)
                 ? offset + static_cast<unsigned>(std::strlen(s)) + 1
                 : 0;
  }
  return pair;
}

namespace {

// The translation table of a font pattern, or nullptr when it has none.
const TranslationTable* translations_of(const Converter& cv, unsigned font) {
  const FontPattern* p = pattern(cv, font);
  return p && p->translations ? p->translations.get() : nullptr;
}

/// The variables of one write_cells call: the characters gathered for one
/// write and the font of the last cell written, with its translations.
struct CellRun {
  CellRun(Converter& converter, int run_row, RunState run_state,
          bool run_in_script)
      : cv(converter),
        row(run_row),
        state(run_state),
        in_script(run_in_script),
        common(translations_of(converter, 0)) {}

  Converter& cv;
  int row = 0;
  RunState state = RunState::kUndecided;
  bool in_script = false;
  bool on_begun = false;  ///< the ON begin string is written in this run
  // Characters written as themselves are gathered and written together; any
  // other output first writes what is gathered, so the order stays.
  // Room for every cell of the row and the spaces of a boundary after them.
  char plain[2 * kGridStride];
  std::size_t plain_count = 0;
  bool plain_backslash = false;  ///< a backslash among the gathered characters
  // The effective font and the translation tables of the last cell's font
  // serve the next cell of the same font.
  unsigned seen_font = ~0u;
  unsigned eff = 0;
  const TranslationTable* own = nullptr;
  const TranslationTable* common = nullptr;  ///< pattern 0's, the fallback

  /// Writes the characters gathered so far.
  void write_plain() {
    emit_chars(cv, plain, plain_count,
               plain_backslash ? Backslashes::kMaybe : Backslashes::kNone);
    plain_count = 0;
    plain_backslash = false;
  }

  /// Writes the spaces of the gap before a cell at `column` that does not
  /// follow the last written one: one for each space in it, and one more.
  void space_before(int column) {
    if (column == cv.fonts.last_written_column + 1) return;
    write_plain();
    write_spaces(cv, row, cv.fonts.last_written_column, column);
    cv.fonts.last_written_column = static_cast<std::int16_t>(column - 1);
  }

  /// Writes the ON begin string, in the mathematics font, before the first
  /// cell of a pending name.
  void open_name_wrapping() {
    if (!wraps_pending_name(cv) || on_begun) return;
    write_plain();
    switch_if_not_current(cv, math_font(cv), in_script);
    emit_string(cv, pool_string(cv.tables, cv.tables.on_begin));
    on_begun = true;
  }

  /// Switches to the effective font of a cell of `font`.
  void enter_font(unsigned font) {
    if (font != seen_font) {
      seen_font = font;
      eff = effective_font(cv, row, font, state);
      own = translations_of(cv, eff);
    }
    if (eff != 0 && eff != cv.fonts.current_font) {
      write_plain();
      switch_font(cv, cv.fonts.current_font, eff, in_script);
    }
  }

  /// Writes the cell at `column`, and then the cells right after it in the
  /// same `font` up to `last`: for them the spacing, the ON wrapping and the
  /// font are settled already.  Returns the last column written.
  int write_same_font(int column, int last, unsigned font) {
    const std::uint8_t* chars = cv.doc.char_grid[row];
    const std::uint8_t* fonts = cv.doc.font_grid[row];
    // The loop works on local copies: a character stored in the buffer
    // could otherwise, for the compiler, change any member.
    const TranslationTable* const own_table = own;
    const TranslationTable* const common_table = common;
    std::size_t count = plain_count;
    bool backslash = plain_backslash;
    int c = column;
    for (;;) {
      const unsigned ch = chars[c];
      std::uint16_t text = own_table ? (*own_table)[ch] : 0;
      if (text == 0 && common_table) text = (*common_table)[ch];
      if (text != 0) {
        plain_count = count;
        plain_backslash = backslash;
        write_plain();
        count = 0;
        backslash = false;
        emit_string(cv, pool_string(cv.tables, text));
      } else {
        plain[count++] = static_cast<char>(ch);
        backslash |= ch == '\\';
      }
      if (c == last || fonts[c + 1] != font) break;
      ++c;
    }
    plain_count = count;
    plain_backslash = backslash;
    cv.fonts.last_written_column = static_cast<std::int16_t>(c);
    return c;
  }

  /// A tab cell at `column` is written as it is.
  void write_tab(int column) {
    write_plain();
    emit_char(cv, '\t');
    cv.fonts.last_written_column = static_cast<std::int16_t>(column);
  }

  /// Gathers the spaces of a word boundary before `column` (`column` > 0)
  /// with the run, unless the run ends with the ON string: the same bytes as
  /// written after it, in one write.
  void join_boundary_spaces(int column) {
    if (column <= 0 || wraps_pending_name(cv) ||
        column - cv.fonts.last_written_column == 1) {
      return;
    }
    std::size_t n = 1;
    for (int k = cv.fonts.last_written_column + 1; k < column; ++k) {
      n += char_at(cv, row, k) == ' ';
    }
    if (plain_count + n <= sizeof plain) {
      std::memset(plain + plain_count, ' ', n);
      plain_count += n;
      cv.fonts.last_written_column = static_cast<std::int16_t>(column - 1);
    }
  }

  /// Writes the ON end string of a pending name, whether or not this run
  /// wrote its begin string.
  void close_name_wrapping() {
    if (!wraps_pending_name(cv)) return;
    cv.fonts.name_pending = false;
    switch_if_not_current(cv, math_font(cv), in_script);
    emit_string(cv, pool_string(cv.tables, cv.tables.on_end));
  }

  /// Completes the spaces up to `to_column` when its cell has no font.
  void pad_to(int to_column) {
    if (cv.fonts.last_written_column >= to_column ||
        font_at(cv, row, to_column) != 0) {
      return;
    }
    write_spaces(cv, row, cv.fonts.last_written_column, to_column + 1);
    cv.fonts.last_written_column = static_cast<std::int16_t>(to_column);
  }
};

}  // namespace

void write_cells(Converter& cv, int row, int after_column, int to_column,
                 RunState state, bool in_script, Padding pad,
                 int spaces_before) {
  CellRun run(cv, row, state, in_script);
  const int last = to_column < kGridStride - 1 ? to_column : kGridStride - 1;
  // A row outside the grid has no cells to write.
  if (row >= 0 && row < kGridRows) {
    const std::uint8_t* chars = cv.doc.char_grid[row];
    const std::uint8_t* fonts = cv.doc.font_grid[row];
    for (int c = after_column + 1 < 0 ? 0 : after_column + 1; c <= last; ++c) {
      const unsigned font = fonts[c];
      if (font != 0) {
        run.space_before(c);
        run.open_name_wrapping();
        run.enter_font(font);
        c = run.write_same_font(c, last, font);
      } else if (chars[c] == '\t') {
        run.write_tab(c);
      }
    }
  }
  run.join_boundary_spaces(spaces_before);
  run.write_plain();
  run.close_name_wrapping();
  if (!kEarlierLevel && pad == Padding::kToColumn) run.pad_to(to_column);
}

void write_accents(Converter& cv, int row, int column, int top_row,
                   int bottom_row, bool in_script, RunState state,
                   int& flushed_column, bool nested) {
  Document& d = cv.doc;
  FontState& fs = cv.fonts;
  // Below first, then above; of several accents the farthest is used.
  int accent_row = -1;
  int direction = 0;
  for (int pass = 0; pass < 2 && accent_row < 0; ++pass) {
    direction = pass == 0 ? 1 : -1;
    const unsigned wanted = pass == 0 ? kClassBigB : kClassP;
    const int end = pass == 0 ? bottom_row : top_row;
    for (int r = row + direction; direction > 0 ? r <= end : r >= end;
         r += direction) {
      if (!in_grid(r, column)) break;
      const unsigned ch = d.char_grid[r][column];
      if (ch == 0 || ch == ' ') continue;
      const unsigned eff =
          effective_font(cv, row, d.font_grid[r][column], state);
      if (!(class_bits(cv, eff, ch) & wanted)) break;
      accent_row = r;
      d.font_grid[r][column] = static_cast<std::uint8_t>(eff);
    }
  }

  if (accent_row < 0) {
    if (nested) {
      write_cells(cv, row, flushed_column, column, state, in_script,
                  Padding::kNone);
      flushed_column = column;
    }
    return;
  }

  if (flushed_column < column - 1 ||
      (!kEarlierLevel && fs.last_written_column < column - 1)) {
    write_cells(cv, row, flushed_column, column - 1, state, in_script,
                Padding::kToColumn);
    flushed_column = column - 1;
  }

  const unsigned math = math_font(cv);
  if (!kEarlierLevel && (is_text_state(state) || fs.current_font == math)) {
    const unsigned base =
        effective_font(cv, row, font_at(cv, row, column), state);
    if (base != 0) switch_if_not_current(cv, base, in_script);
  } else {
    switch_if_not_current(cv, math, in_script);
  }

  const unsigned accent_char = d.char_grid[accent_row][column];
  const unsigned accent_font = d.font_grid[accent_row][column];
  const std::uint16_t translation =
      translation_offset(cv, accent_font, accent_char);
  AccentPair pair;
  if (translation != 0) {
    pair = split_accent_pair(
        cv, translation, class_bits(cv, accent_font, accent_char), direction);
    emit_string(cv, pair.first);
  }
  d.char_grid[accent_row][column] = 0;
  d.font_grid[accent_row][column] = 0;

  write_accents(cv, row, column, top_row, bottom_row, true, state,
                flushed_column, true);

  if (kEarlierLevel) {
    switch_if_not_current(cv, math, true);
  } else if (!is_text_state(state)) {
    switch_if_not_current(cv, math, in_script);
  }
  if (translation != 0) emit_string(cv, pair.second);
}

}  // namespace quorvel
