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

/// The variables of one composition call.
struct Walk {
  Converter &cv;
  int start, end, top, bottom, base, nested;
  bool single_row;
  int state;
  int flushed;
  int saved;
  Script below, above;
  bool blank_seen = false;
  bool math_continues = false;
  bool previous_a = false;
  bool previous_c = false;
  bool previous_period = false;
  bool forced_text = false;
  int kind = 0;

  /// Hands the pending cells up to `to` to the font layer in state `as`.
  void flush(int to, int as) {
    // Nothing pending writes nothing, unless the ON string closes a name.
    if (to <= flushed && !(cv.fonts.name_pending && cv.tables.on_active)) {
      flushed = to;
      saved = cv.fonts.last_written_column;
      return;
    }
    write_cells(cv, base, flushed, to, as, nested, 0);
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
    if (state == 3) state = 1;
    // The spaces after the run go out with it when nothing comes between.
    write_cells(cv, base, flushed, i - 1, state, nested, 0, i);
    flushed = i - 1;
    saved = cv.fonts.last_written_column;
    state = 0;
    space_before(i);
  }

  int plain_run(int i);
  void script_flush(int i, Script &s, int direction);
  void state_rules(int i, unsigned ch, unsigned f);
  int period_rule(int i) const;
  bool find_script_start(int i, Script &s, int direction) const;
};

bool is_blank_char(unsigned ch) { return ch == 0 || ch == ' '; }

void to_math_font(Converter &cv, int in_script) {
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
  if (state == 3 || state == 0) state = 2;
  write_cells(cv, base, flushed, i - 1, state, nested, 0);
  state = 0;
  flushed = i - 1;
  saved = cv.fonts.last_written_column;
  math_continues = true;

  if (s.multi) {
    write_stacked(cv, s.start, cut - 1, first_row, last_row, 1, s.base,
                  direction, kEarlierLevel ? nested : 1);
    s.multi = false;
  } else {
    to_math_font(cv, nested);
    emit_string(cv, direction > 0 ? "_{" : "^{");
    compose_region(cv, s.start, cut - 1, first_row, last_row, s.base, 1);
    to_math_font(cv, 1);
    emit_string(cv, "}");
  }
  s.start = i;
  blank_seen = false;
  saved = std::max<int>(saved, cv.fonts.last_written_column);
  cv.fonts.last_written_column = static_cast<std::int16_t>(saved);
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
  if (!kEarlierLevel && kind == 11 && state == 1) state = 6;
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
/// before a closing parenthesis.  Returns 1 when the state is kept.
int Walk::period_rule(int i) const {
  if (!(kind == 1 || (kind == 4 && !previous_period))) return 0;
  if (i == end || !is_untied(cv, base, i + 1)) return 0;
  if (kind == 4) {
    const std::uint8_t *next_kinds = kinds_of(cv, cell_font(cv, base, i + 1));
    if (next_kinds && next_kinds[cell_char(cv, base, i + 1)] == 5) return 0;
  }
  return 1;
}

/// Decides the state for the character `ch` of pattern `f` at column `i`,
/// flushing the pending run when the new character cannot continue it.
void Walk::state_rules(int i, unsigned ch, unsigned f) {
  const unsigned flags = pattern_flags_of(cv, f);
  const bool t = flags & kTFlag;
  const bool p = flags & kPFlag;
  const bool kind_p = !kEarlierLevel && kind == 11;  // kind P, current level
  switch (state) {
    case 0:
      if (!t && !p && kind != 6 && !kind_p) {
        state = 2;
      } else if (kind == 6 || kind_p) {
        state = 1;
      } else if (!p) {
        state = 1;
      } else if (!t) {
        // A font for mathematics only: still undecided.
      } else if (kind == 7) {
        state = 1;
      } else if (kind == 0) {
        state = analyse_word(cv, base, i, end, ch, f);
        if (cv.comp.paren_follows && math_continues && state == 0) state = 2;
      } else if (kind == 2 || kind == 5 || kind == 8 || kind == 10) {
        // Neutral characters leave the state undecided.
      } else if (period_rule(i) || (kind == 4 && previous_period)) {
        // Inside a number or an abbreviation.
      } else if (kind == 3 || kind == 9) {
        state = 2;
      } else {
        math_continues = false;
        state = 1;
      }
      break;
    case 1:
    case 3:
    case 6:
      if (state == 6) forced_text = true;
      if ((!t && kind != 2 && kind != 6 && kind != 10 && !kind_p) ||
          (p && kind == 3)) {
        flush(i - 1, 1);
        state = 2;
      } else if (kind != 0) {
        state = 1;
        flush(i - 1, 1);
        math_continues = false;
      } else {
        state = analyse_word(cv, base, i, end, ch, f);
        if (forced_text || (state == 2 && cv.comp.period_follows)) {
          state = 1;
          cv.fonts.name_pending = 0;
        }
        if (state != 1) {
          flush(i - 1, 1);
          math_continues = false;
        }
      }
      forced_text = false;
      break;
    case 2: {
      const bool keeps = (!t && kind != 6 && !kind_p) ||
                         (p && (kind == 3 || kind == 9)) || kind == 2 ||
                         kind == 5 || kind == 8 || kind == 10 ||
                         period_rule(i) || (kind == 4 && previous_period);
      if (keeps) break;
      if (kind == 0) {
        const int word = analyse_word(cv, base, i, end, ch, f);
        if (word == 0 || word == 2 || word == 3) break;
      }
      flush(i - 1, 2);
      math_continues = false;
      state = 1;
      break;
    }
    case 5:
      if ((!t && kind != 2 && kind != 6 && !kind_p) || (p && kind == 3)) {
        flush(i - 1, 1);
        state = 2;
      } else {
        flush(i - 1, 1);
        state = 1;
        math_continues = false;
      }
      break;
    default:
      break;
  }
}

}  // namespace

int find_script_cut(Converter &cv, int region_start, int last, int first_row,
                    int last_row) {
  Composition &comp = cv.comp;
  comp.cut_multi = 0;
  comp.cut_closed = 1;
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
  comp.cut_closed = 0;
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
      comp.cut_closed = 1;
      break;
    }
    comp.cut_row = static_cast<std::uint16_t>(row);
    --col;
  }
  if (col <= region_start) return col;
  for (int r = comp.cut_row + 1; r <= last_row; ++r) {
    if (!cell_blank(cv, r, col + 1)) comp.cut_multi = 1;
  }
  return col;
}

void compose_region(Converter &cv, int start, int end, int top, int bottom,
                    int base, int nested) {
  Walk w{cv,           start,         end,
         top,          bottom,        base,
         nested,       top == bottom, nested ? 2 : 0,
         start - 1,    start - 1,     Script{start},
         Script{start}};
  cv.fonts.last_written_column = static_cast<std::int16_t>(start - 1);
  cv.comp.word_end_column = static_cast<std::int16_t>(start - 1);
  const bool bracket_groups = cv.tables.mu.given;

  for (int i = start; i <= end + 1; ++i) {
    if (i <= cv.comp.word_end_column) {
      const int passed = w.plain_run(i);
      if (passed >= i) {
        i = passed;
        continue;
      }
    }
    const unsigned ch = cell_char(cv, base, i);
    const unsigned f = cell_font(cv, base, i);
    unsigned cls = class_bits(cv, f, ch);
    if (!bracket_groups) cls &= ~(kClassBigM | kClassSmallM);
    const bool blank = is_blank_char(ch);
    const bool has_c = cls & kClassC;

    const bool boundary =
        w.blank_seen || (w.previous_a && !(w.previous_c && has_c));
    // At the earlier level a boundary lasts like a blank until the next flush.
    if (kEarlierLevel && boundary) w.blank_seen = true;

    if (!w.single_row) {
      const bool below_open = bottom != base && w.below.start != i;
      const bool above_open = top != base && w.above.start != i;
      if ((boundary && !blank && !(cls & kClassBigM)) ||
          ((cls & kClassB) && !(w.previous_c && has_c) &&
           (below_open || above_open)) ||
          (cls & kClassBigM) || i == end + 1) {
        if (below_open) w.script_flush(i, w.below, +1);
        if (above_open) w.script_flush(i, w.above, -1);
        if (i != end + 1) {
          if (w.state != 0) {
            w.boundary_flush(i);
          } else if (w.math_continues && i == w.saved + 1) {
            w.state = 2;
          }
          w.blank_seen = false;
        }
      }
    }

    if (i == end + 1) {
      if ((w.state == 3 && base != cv.doc.baseline_row) ||
          (w.state == 0 && w.math_continues)) {
        w.state = 2;
      }
      w.flush(i - 1, w.state);
      break;
    }

    if (w.single_row && w.blank_seen && !blank) {
      if (w.state != 0) w.boundary_flush(i);
      w.blank_seen = false;
    }

    if (blank) {
      w.blank_seen = true;
      if (w.state == 0 && w.math_continues) w.state = 2;
      w.math_continues = w.state == 2;
      if (w.state == 1) {
        w.flush(i, 1);
        w.state = 0;
      }
    } else if (f != 0) {
      if (i > cv.comp.word_end_column) {
        if (cv.fonts.name_pending) w.flush(i - 1, w.state);
        cv.tables.on_active = 0;
        const std::uint8_t *kinds = kinds_of(cv, f);
        if (kinds) {
          w.kind = kinds[ch];
        } else {
          w.kind = (pattern_flags_of(cv, f) & (kTFlag | kPFlag)) ? 2 : 3;
        }
        // The cell is not blank here: without a ties list it is untied.
        if (cv.tables.ties_count == 0 || is_untied(cv, base, i)) {
          w.state_rules(i, ch, f);
        }
        if (cv.fonts.name_pending && w.flushed != i - 1) {
          w.flush(i - 1, w.state);
          w.state = 2;
        }
        cv.tables.on_active = cv.tables.on_enabled;
        w.previous_period = w.kind == 4;
      }
      if (cv.tables.accent_pairs_defined && !w.single_row && !(cls & kClassN)) {
        write_accents(cv, base, i, top, bottom, nested, w.state, w.flushed, 0);
        if (w.flushed == i) w.saved = cv.fonts.last_written_column;
      }
    }

    if (!kEarlierLevel && w.kind == 11 && w.state == 1) w.state = 6;
    w.previous_c = has_c;
    if (!w.single_row) {
      if (bottom != base && w.below.start == i &&
          !w.find_script_start(i, w.below, +1)) {
        w.below.start = i + 1;
      }
      if (top != base && w.above.start == i &&
          !w.find_script_start(i, w.above, -1)) {
        w.above.start = i + 1;
      }
    }
    w.previous_a = cls & kClassA;

    if (cls & kClassBigM) {
      w.flush(i, w.state);
      w.blank_seen = false;
      const int r = write_bracket_group(cv, base, top, bottom, i + 1, end,
                                        kEarlierLevel ? nested : 1);
      if (r != 0) i = r;
      w.below.start = w.above.start = i + 1;
      w.saved = std::max<int>(w.saved, cv.fonts.last_written_column);
      cv.fonts.last_written_column = static_cast<std::int16_t>(w.saved);
      w.flushed = i;
    }
  }
  cv.fonts.last_written_column = static_cast<std::int16_t>(w.saved);
}

}  // namespace quorvel
