#include "converter/writer/compose.h"

#include <algorithm>

#include "converter/converter.h"
#include "converter/level.h"
#include "converter/writer/cell_view.h"
#include "converter/writer/fonts.h"
#include "converter/writer/lines.h"
#include "converter/writer/output.h"
#include "converter/writer/words.h"

namespace quorvel {

namespace {

/// One open script region, below or above the row being walked.
struct Script {
  int start;           ///< first column of the region
  int base = 0;        ///< base row for its nested composition
  bool multi = false;  ///< written as a stack (characters in several rows)
};

/// The cell of the walked row at one column, as the per-column rules read it.
struct Cell {
  unsigned ch;    ///< character
  unsigned font;  ///< font pattern (0: no font)
  unsigned cls;   ///< class bits; M and m only with bracket groups
  bool blank;     ///< 0 or a space
  bool has_c;     ///< class c
};

/// The variables of one composition call.
struct Walk {
  Walk(Converter &converter, int first, int last, int top_row, int bottom_row,
       int base_row, bool in_script)
      : cv(converter),
        start(first),
        end(last),
        top(top_row),
        bottom(bottom_row),
        base(base_row),
        nested(in_script),
        single_row(top_row == bottom_row),
        class_mask(converter.tables.mu.given
                       ? ~0u
                       : ~static_cast<unsigned>(kClassBigM | kClassSmallM)),
        state(in_script ? RunState::kMath : RunState::kUndecided),
        flushed(first - 1),
        saved(first - 1),
        below{first},
        above{first} {}

  Converter &cv;
  int start = 0;              ///< first column of the region
  int end = 0;                ///< last column of the region
  int top = 0;                ///< first row of the region
  int bottom = 0;             ///< last row of the region
  int base = 0;               ///< the row walked
  bool nested = false;        ///< inside a script, stack or bracket group
  bool single_row = false;    ///< the region is one row
  unsigned class_mask = ~0u;  ///< without MU, class bits M and m are off
  RunState state = RunState::kUndecided;
  int flushed = 0;  ///< last column handed to the font layer
  int saved = 0;    ///< last written column after the last flush
  Script below, above;
  bool blank_seen = false;
  bool math_continues = false;
  bool previous_a = false;
  bool previous_c = false;
  bool previous_period = false;
  bool forced_text = false;
  Kind kind = Kind::kLetter;

  /// Hands the pending cells up to `to` to the font layer in state `as`.
  void flush(int to, RunState as) {
    // Nothing pending writes nothing, unless the ON string closes a name.
    if (to <= flushed && !(wraps_pending_name(cv))) {
      flushed = to;
      saved = cv.fonts.last_written_column;
      return;
    }
    write_cells(cv, base, flushed, to, as, nested, Padding::kNone);
    flushed = to;
    saved = cv.fonts.last_written_column;
  }

  /// Writes the spaces between the last written column and column `i`
  /// after a boundary flush: two for each space, one for the gap.
  void space_before(int i) {
    if (i - saved == 1) return;
    std::size_t n = 1;
    for (int c = saved + 1; c <= i - 1; ++c) n += cell_char(cv, base, c) == ' ';
    emit_spaces(cv, n);
    saved = flushed = i - 1;
    cv.fonts.last_written_column = static_cast<std::int16_t>(i - 1);
  }

  /// Ends the word or run before column `i`: a one-letter word is text here.
  void boundary_flush(int i) {
    if (state == RunState::kOneLetterWord) state = RunState::kText;
    // The spaces after the run go out with it when nothing comes between.
    write_cells(cv, base, flushed, i - 1, state, nested, Padding::kNone, i);
    flushed = i - 1;
    saved = cv.fonts.last_written_column;
    state = RunState::kUndecided;
    space_before(i);
  }

  /// After nested output (a script, stack or bracket group): the last
  /// written column is the further of the two.
  void after_nested() {
    saved = std::max<int>(saved, cv.fonts.last_written_column);
    cv.fonts.last_written_column = static_cast<std::int16_t>(saved);
  }

  Cell read_cell(int i) const;
  bool boundary_before(const Cell &cell);
  void flush_at_break(int i, const Cell &cell, bool boundary);
  void end_region();
  void single_row_boundary(int i, const Cell &cell);
  void blank_cell(int i);
  void character_cell(int i, const Cell &cell);
  void examine_character(int i, unsigned ch, unsigned f);
  void note_script_starts(int i);
  int bracket_group(int i);

  int plain_run(int i);
  void script_flush(int i, Script &s, int direction);
  void state_rules(int i, unsigned ch, unsigned f);
  bool period_rule(int i) const;
  /// Enters kTextThenText after a kind P character written as text.
  void after_kind_p() {
    if (!kEarlierLevel && kind == Kind::kP && state == RunState::kText) {
      state = RunState::kTextThenText;
    }
  }
  bool find_script_start(int i, Script &s, int direction) const;
};

bool is_blank_char(unsigned ch) { return ch == 0 || ch == ' '; }

/// Characters that leave an undecided state undecided and keep mathematics
/// going: other, closing and opening parentheses, apostrophe.
bool is_neutral(Kind k) {
  return k == Kind::kOther || k == Kind::kClose || k == Kind::kApostrophe ||
         k == Kind::kOpen;
}

void to_math_font(Converter &cv, bool in_script) {
  const unsigned math = cv.tables.math_font;
  if (cv.fonts.current_font != math) {
    switch_font(cv, cv.fonts.current_font, math, in_script);
  }
}

/// Writes the open script region `s` up to column `i` - 1 (or up to its cut)
/// after flushing the base row before it as mathematics.
void Walk::script_flush(int i, Script &s, int direction) {
  const int first_row = direction > 0 ? base + 1 : top;
  const int last_row = direction > 0 ? bottom : base - 1;
  int cut = i;
  const bool cutting = !kEarlierLevel && cv.tables.bw_flag && i <= end;
  if (cutting) {
    cut = find_script_cut(cv, s.start, i - 1, first_row, last_row);
    if (cut <= s.start && !cv.comp.cut_closed) return;  // the region stays open
    if (cut == i - 1) cut = i;
  }
  if (state == RunState::kOneLetterWord || state == RunState::kUndecided) {
    state = RunState::kMath;
  }
  write_cells(cv, base, flushed, i - 1, state, nested, Padding::kNone);
  state = RunState::kUndecided;
  flushed = i - 1;
  saved = cv.fonts.last_written_column;
  math_continues = true;

  if (s.multi) {
    write_stacked(cv, s.start, cut - 1, first_row, last_row, true, s.base,
                  direction, kEarlierLevel ? nested : true);
    s.multi = false;
  } else {
    to_math_font(cv, nested);
    emit_string(cv, direction > 0 ? "_{" : "^{");
    compose_region(cv, s.start, cut - 1, first_row, last_row, s.base, true);
    to_math_font(cv, true);
    emit_string(cv, "}");
  }
  s.start = i;
  blank_seen = false;
  after_nested();
  if (cut < i) {
    // The part right of the cut column stays open.
    s.start = cut + 1;
    const bool stack_flag =
        direction > 0 ? cv.tables.mb.given : cv.tables.mp.given;
    s.multi = cv.comp.cut_multi && stack_flag;
    s.base = cv.comp.cut_row;
  }
}

/// Passes over the columns from `i` on that lie inside a word already
/// examined by word analysis and need none of the per-column rules: a
/// character with a font and without class bits b, a, c (or M with bracket
/// groups), and nothing in the other rows of the region.  For such a column
/// the rules would only clear previous a and previous c, let an unopened
/// script region start one column later, and find no accent.  Returns the
/// last column passed over (`i` - 1 when none).
int Walk::plain_run(int i) {
  if (blank_seen || previous_a) return i - 1;
  const int stop = std::min<int>(end, cv.comp.word_end_column);
  const unsigned rule_bits =
      kClassB | kClassA | kClassC | (cv.tables.mu.given ? kClassBigM : 0);
  int c = i;
  for (; c <= stop; ++c) {
    const unsigned ch = cell_char(cv, base, c);
    const unsigned f = cell_font(cv, base, c);
    if (is_blank_char(ch) || f == 0 || (class_bits(cv, f, ch) & rule_bits)) {
      break;
    }
    if (!single_row) {
      bool others = false;
      for (int r = top; r <= bottom && !others; ++r) {
        others = r != base && !cell_blank(cv, r, c);
      }
      if (others) break;
    }
  }
  if (c == i) return i - 1;
  after_kind_p();
  previous_c = false;
  previous_a = false;
  if (!single_row) {
    if (bottom != base && below.start >= i && below.start < c) below.start = c;
    if (top != base && above.start >= i && above.start < c) above.start = c;
  }
  return c - 1;
}

/// Looks for the beginning of script region `s` in column `i`: its base row
/// (the lowest non-blank row below, the nearest non-blank row above) and
/// whether other rows of the column hold characters too.  Returns false when
/// the column is blank there.
bool Walk::find_script_start(int i, Script &s, int direction) const {
  if (direction > 0) {
    for (int r = bottom; r >= base + 1; --r) {
      if (cell_blank(cv, r, i)) continue;
      s.base = r;
      if (cv.tables.mb.given) {
        for (int q = base + 1; q <= r - 1; ++q) {
          if (!cell_blank(cv, q, i)) s.multi = true;
        }
      }
      return true;
    }
    return false;
  }
  for (int r = base - 1; r >= top; --r) {
    if (cell_blank(cv, r, i)) continue;
    s.base = r;
    if (cv.tables.mp.given) {
      for (int q = top; q <= r - 1; ++q) {
        if (!cell_blank(cv, q, i)) s.multi = true;
      }
    }
    return true;
  }
  return false;
}

/// The period test: a comma, or a first period, inside the region and
/// directly followed by an untied character keeps the state, except a period
/// before a closing parenthesis.  True when the state is kept.
bool Walk::period_rule(int i) const {
  if (!(kind == Kind::kComma || (kind == Kind::kPeriod && !previous_period))) {
    return false;
  }
  if (i == end || !is_untied(cv, base, i + 1)) return false;
  if (kind == Kind::kPeriod) {
    const std::uint8_t *next_kinds = kinds_of(cv, cell_font(cv, base, i + 1));
    if (next_kinds &&
        kind_of_byte(next_kinds[cell_char(cv, base, i + 1)]) == Kind::kClose) {
      return false;
    }
  }
  return true;
}

/// Decides the state for the character `ch` of pattern `f` at column `i`,
/// flushing the pending run when the new character cannot continue it.
void Walk::state_rules(int i, unsigned ch, unsigned f) {
  const unsigned flags = pattern_flags_of(cv, f);
  const bool t = flags & kTFlag;
  const bool p = flags & kPFlag;
  const bool kind_p = !kEarlierLevel && kind == Kind::kP;  // current level only
  const bool kind_n = kind == Kind::kN;
  switch (state) {
    case RunState::kUndecided:
      if (!t && !p && !kind_n && !kind_p) {
        state = RunState::kMath;
      } else if (kind_n || kind_p) {
        state = RunState::kText;
      } else if (!p) {
        state = RunState::kText;
      } else if (!t) {
        // A font for mathematics only: still undecided.
      } else if (kind == Kind::kExclamation) {
        state = RunState::kText;
      } else if (kind == Kind::kLetter) {
        state = analyse_word(cv, base, i, end, ch, f);
        if (cv.comp.paren_follows && math_continues &&
            state == RunState::kUndecided) {
          state = RunState::kMath;
        }
      } else if (is_neutral(kind)) {
        // Neutral characters leave the state undecided.
      } else if (period_rule(i) || (kind == Kind::kPeriod && previous_period)) {
        // Inside a number or an abbreviation.
      } else if (kind == Kind::kOperator || kind == Kind::kMinus) {
        state = RunState::kMath;
      } else {
        math_continues = false;
        state = RunState::kText;
      }
      break;
    case RunState::kText:
    case RunState::kOneLetterWord:
    case RunState::kTextThenText:
      if (state == RunState::kTextThenText) forced_text = true;
      if ((!t && kind != Kind::kOther && !kind_n && kind != Kind::kOpen &&
           !kind_p) ||
          (p && kind == Kind::kOperator)) {
        flush(i - 1, RunState::kText);
        state = RunState::kMath;
      } else if (kind != Kind::kLetter) {
        state = RunState::kText;
        flush(i - 1, RunState::kText);
        math_continues = false;
      } else {
        state = analyse_word(cv, base, i, end, ch, f);
        if (forced_text ||
            (state == RunState::kMath && cv.comp.period_follows)) {
          state = RunState::kText;
          cv.fonts.name_pending = false;
        }
        if (state != RunState::kText) {
          flush(i - 1, RunState::kText);
          math_continues = false;
        }
      }
      forced_text = false;
      break;
    case RunState::kMath: {
      const bool keeps =
          (!t && !kind_n && !kind_p) ||
          (p && (kind == Kind::kOperator || kind == Kind::kMinus)) ||
          is_neutral(kind) || period_rule(i) ||
          (kind == Kind::kPeriod && previous_period);
      if (keeps) break;
      if (kind == Kind::kLetter) {
        const RunState word = analyse_word(cv, base, i, end, ch, f);
        if (word == RunState::kUndecided || word == RunState::kMath ||
            word == RunState::kOneLetterWord) {
          break;
        }
      }
      flush(i - 1, RunState::kMath);
      math_continues = false;
      state = RunState::kText;
      break;
    }
    case RunState::kTextWord:
      if ((!t && kind != Kind::kOther && !kind_n && !kind_p) ||
          (p && kind == Kind::kOperator)) {
        flush(i - 1, RunState::kText);
        state = RunState::kMath;
      } else {
        flush(i - 1, RunState::kText);
        state = RunState::kText;
        math_continues = false;
      }
      break;
  }
}

/// Kind of `ch` in font pattern `f`: from the pattern's kind table, else
/// other for a font with flag t or p and operator for one without.
Kind kind_in_font(const Converter &cv, unsigned f, unsigned ch) {
  if (const std::uint8_t *kinds = kinds_of(cv, f))
    return kind_of_byte(kinds[ch]);
  return (pattern_flags_of(cv, f) & (kTFlag | kPFlag)) ? Kind::kOther
                                                       : Kind::kOperator;
}

Cell Walk::read_cell(int i) const {
  Cell cell;
  cell.ch = cell_char(cv, base, i);
  cell.font = cell_font(cv, base, i);
  cell.cls = class_bits(cv, cell.font, cell.ch) & class_mask;
  cell.blank = is_blank_char(cell.ch);
  cell.has_c = cell.cls & kClassC;
  return cell;
}

/// Whether a word boundary lies before `cell`: a blank was passed, or the
/// previous cell has class a (unless it and this cell both have class c).
bool Walk::boundary_before(const Cell &cell) {
  const bool boundary =
      blank_seen || (previous_a && !(previous_c && cell.has_c));
  // At the earlier level a boundary lasts like a blank until the next flush.
  if (kEarlierLevel && boundary) blank_seen = true;
  return boundary;
}

/// In a region of several rows, a break before column `i` (a word start, a
/// class b or class M character, or the end of the region) writes the open
/// script regions and then, inside the region, flushes the base row.
void Walk::flush_at_break(int i, const Cell &cell, bool boundary) {
  const bool below_open = bottom != base && below.start != i;
  const bool above_open = top != base && above.start != i;
  const bool breaks = (boundary && !cell.blank && !(cell.cls & kClassBigM)) ||
                      ((cell.cls & kClassB) && !(previous_c && cell.has_c) &&
                       (below_open || above_open)) ||
                      (cell.cls & kClassBigM) || i == end + 1;
  if (!breaks) return;
  if (below_open) script_flush(i, below, +1);
  if (above_open) script_flush(i, above, -1);
  if (i == end + 1) return;
  if (state != RunState::kUndecided) {
    boundary_flush(i);
  } else if (math_continues && i == saved + 1) {
    state = RunState::kMath;
  }
  blank_seen = false;
}

/// At the column after the region: a one-letter word off the main line, or
/// an undecided run that continues mathematics, is mathematics; whatever is
/// pending is flushed.
void Walk::end_region() {
  if ((state == RunState::kOneLetterWord && base != cv.doc.baseline_row) ||
      (state == RunState::kUndecided && math_continues)) {
    state = RunState::kMath;
  }
  flush(end, state);
}

/// In a one-row region the first character after a blank starts a new run.
void Walk::single_row_boundary(int i, const Cell &cell) {
  if (!single_row || !blank_seen || cell.blank) return;
  if (state != RunState::kUndecided) boundary_flush(i);
  blank_seen = false;
}

/// A blank at column `i`: mathematics goes on across it, text ends with it.
void Walk::blank_cell(int i) {
  blank_seen = true;
  if (state == RunState::kUndecided && math_continues) {
    state = RunState::kMath;
  }
  math_continues = state == RunState::kMath;
  if (state == RunState::kText) {
    flush(i, RunState::kText);
    state = RunState::kUndecided;
  }
}

/// A character with a font at column `i`: the state rules (unless word
/// analysis has examined it already), then its accents.
void Walk::character_cell(int i, const Cell &cell) {
  if (i > cv.comp.word_end_column) examine_character(i, cell.ch, cell.font);
  if (cv.tables.accent_pairs_defined && !single_row && !(cell.cls & kClassN)) {
    write_accents(cv, base, i, top, bottom, nested, state, flushed, false);
    if (flushed == i) saved = cv.fonts.last_written_column;
  }
}

/// Takes the kind of the character `ch` of pattern `f` at column `i` and
/// applies the state rules when it is untied; a pending name is flushed
/// before it and after the rules, with the ON wrapping held back meanwhile.
void Walk::examine_character(int i, unsigned ch, unsigned f) {
  if (cv.fonts.name_pending) flush(i - 1, state);
  cv.fonts.on_held = true;
  kind = kind_in_font(cv, f, ch);
  // The cell is not blank here: without a ties list it is untied.
  if (cv.tables.ties_count == 0 || is_untied(cv, base, i)) {
    state_rules(i, ch, f);
  }
  if (cv.fonts.name_pending && flushed != i - 1) {
    flush(i - 1, state);
    state = RunState::kMath;
  }
  cv.fonts.on_held = false;
  previous_period = kind == Kind::kPeriod;
}

/// A script region that has not begun at column `i` begins one column later
/// when the column is blank below (or above) the base row.
void Walk::note_script_starts(int i) {
  if (single_row) return;
  if (bottom != base && below.start == i && !find_script_start(i, below, +1)) {
    below.start = i + 1;
  }
  if (top != base && above.start == i && !find_script_start(i, above, -1)) {
    above.start = i + 1;
  }
}

/// Writes the bracket group opened by the class M character at column `i`.
/// Returns the column where the walk goes on: that of the class m character
/// that closes the group, or `i` when none does.
int Walk::bracket_group(int i) {
  flush(i, state);
  blank_seen = false;
  const int r = write_bracket_group(cv, base, top, bottom, i + 1, end,
                                    kEarlierLevel ? nested : true);
  if (r != 0) i = r;
  below.start = above.start = i + 1;
  after_nested();
  flushed = i;
  return i;
}

}  // namespace

int find_script_cut(Converter &cv, int region_start, int last, int first_row,
                    int last_row) {
  Composition &comp = cv.comp;
  comp.cut_multi = false;
  comp.cut_closed = true;
  int found = -1;
  for (int r = first_row; r <= last_row && found < 0; ++r) {
    if (cell_blank(cv, r, last) || cell_blank(cv, r, last + 1)) continue;
    const unsigned ch = cell_char(cv, r, last);
    const unsigned f = cell_font(cv, r, last);
    // A repeated accent stroke does not continue the script.
    if (ch == cell_char(cv, r, last + 1) && f == cell_font(cv, r, last + 1) &&
        (class_bits(cv, f, ch) & (kClassBigB | kClassP))) {
      continue;
    }
    found = r;
  }
  if (found < 0) return last;
  comp.cut_row = static_cast<std::uint16_t>(found);
  comp.cut_closed = false;
  int col = last - 1;
  while (col > region_start) {
    int row = -1;
    for (int r = first_row; r <= last_row; ++r) {
      if (!cell_blank(cv, r, col)) {
        row = r;
        break;
      }
    }
    if (row < 0) {
      comp.cut_closed = true;
      break;
    }
    comp.cut_row = static_cast<std::uint16_t>(row);
    --col;
  }
  if (col <= region_start) return col;
  for (int r = comp.cut_row + 1; r <= last_row; ++r) {
    if (!cell_blank(cv, r, col + 1)) comp.cut_multi = true;
  }
  return col;
}

void compose_region(Converter &cv, int start, int end, int top, int bottom,
                    int base, bool nested) {
  Walk w(cv, start, end, top, bottom, base, nested);
  cv.fonts.last_written_column = static_cast<std::int16_t>(start - 1);
  cv.comp.word_end_column = static_cast<std::int16_t>(start - 1);

  for (int i = start; i <= end + 1; ++i) {
    if (i <= cv.comp.word_end_column && cv.fast_paths) {
      const int passed = w.plain_run(i);
      if (passed >= i) {
        i = passed;
        continue;
      }
    }
    const Cell cell = w.read_cell(i);
    const bool boundary = w.boundary_before(cell);
    if (!w.single_row) w.flush_at_break(i, cell, boundary);
    if (i == end + 1) {
      w.end_region();
      break;
    }
    w.single_row_boundary(i, cell);
    if (cell.blank) {
      w.blank_cell(i);
    } else if (cell.font != 0) {
      w.character_cell(i, cell);
    }
    w.after_kind_p();
    w.previous_c = cell.has_c;
    w.note_script_starts(i);
    w.previous_a = cell.cls & kClassA;
    if (cell.cls & kClassBigM) i = w.bracket_group(i);
  }
  cv.fonts.last_written_column = static_cast<std::int16_t>(w.saved);
}

}  // namespace quorvel
