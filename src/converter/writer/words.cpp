#include "converter/writer/words.h"

#include <cstring>

#include "converter/converter.h"
#include "converter/level.h"
#include "converter/writer/cell_view.h"

namespace quorvel {

namespace {

/// Longest word text kept for the look-up among the mathematical words.
constexpr int kWordScanLimit = 80;

bool is_upper(unsigned c) { return c >= 'A' && c <= 'Z'; }
unsigned to_lower(unsigned c) { return is_upper(c) ? c + ('a' - 'A') : c; }

/// The group holds the letter alone (its flag byte is non-zero).
bool has_letter(const WordGroup *group) { return group && group->flag != 0; }

/// The group's string of second letters holds `x` (never the terminator).
bool has_pair(const WordGroup *group, unsigned x) {
  if (!group || x == 0) return false;
  for (const char c : group->rest) {
    if (static_cast<unsigned char>(c) == x) return true;
  }
  return false;
}

/// Kind in a cell's own pattern table, or Kind::kNone when the cell is blank
/// or the pattern has no kinds.
Kind table_kind(const Converter &cv, int row, int col) {
  if (cell_blank(cv, row, col)) return Kind::kNone;
  const std::uint8_t *kinds = kinds_of(cv, cell_font(cv, row, col));
  return kinds ? kind_of_byte(kinds[cell_char(cv, row, col)]) : Kind::kNone;
}

/// The test after a period: on the main row, whether the cell after the
/// period holds anything; elsewhere whether the period ends the region or is
/// followed by a blank or tied cell.
bool period_ends_word(const Converter &cv, int row, int period_col, int end) {
  if (row == cv.doc.baseline_row) return !cell_blank(cv, row, period_col + 1);
  if (period_col >= end) return true;
  return !is_untied(cv, row, period_col + 1);
}

/// What analyse_word learns about the font of the cells after the letter.
struct Joining {
  unsigned font;
  bool joining;
  bool font_change = false;
  bool word_joined = false;

  /// Takes in the font byte `g` of the next cell of the word.
  void see(const Converter &cv, unsigned g) {
    if (kEarlierLevel || g == 0) return;
    if (g != font) font_change = true;
    if (joining) {
      font_change = false;
      font = g;
      joining = joins_words(cv, g);
      word_joined = true;
    }
    if (joins_words(cv, g)) {
      font_change = false;
      word_joined = true;
    }
  }
};

/// Extends a text word over the letters and apostrophes that follow it in
/// the same pattern (or in a joining one), then returns the state.
RunState finish(Converter &cv, int row, unsigned font, RunState state) {
  if (state != RunState::kTextWord && state != RunState::kOneLetterWord) {
    return state;
  }
  std::int16_t &end_col = cv.comp.word_end_column;
  for (;;) {
    const int c = end_col + 1;
    const unsigned g = cell_font(cv, row, c);
    if (g == 0 || cell_blank(cv, row, c)) break;
    const std::uint8_t *kinds = kinds_of(cv, g);
    if (!kinds) break;
    const Kind k = kind_of_byte(kinds[cell_char(cv, row, c)]);
    if (k != Kind::kLetter && k != Kind::kApostrophe) break;
    if (g != font && !joins_words(cv, g)) break;
    ++end_col;
  }
  return state;
}

/// The kind of character `n` in font pattern `g` as word analysis sees it:
/// the pattern's own kind in a text font (and kinds N and P in any font),
/// else a letter in a text font and an operator in a mathematics font.
inline Kind analysed_kind(const Converter &cv, unsigned g, unsigned n) {
  const bool text = pattern_flags_of(cv, g) & kTFlag;
  const std::uint8_t *kinds = kinds_of(cv, g);
  if (kinds && (text || kind_of_byte(kinds[n]) == Kind::kN ||
                (!kEarlierLevel && kind_of_byte(kinds[n]) == Kind::kP))) {
    return kind_of_byte(kinds[n]);
  }
  return text ? Kind::kLetter : Kind::kOperator;
}

/// following_kind as the rule states it: the slow path of kind_following.
Kind following_kind_by_rule(const Converter &cv, int row, int col) {
  if (cell_blank(cv, row, col)) return Kind::kNone;
  const unsigned g = cell_font(cv, row, col);
  const unsigned n = cell_char(cv, row, col);
  Kind k = analysed_kind(cv, g, n);
  if (k == Kind::kOperator && !is_untied(cv, row, col)) k = Kind::kNone;
  return k;
}

/// The body of following_kind, inlined into word analysis, which asks for
/// the kinds of the two cells after every word start: the blank test and
/// the ties-list test done once each.
inline Kind kind_following(const Converter &cv, int row, int col) {
  if (!cv.fast_paths) return following_kind_by_rule(cv, row, col);
  const unsigned n = cell_char(cv, row, col);
  if (n == 0 || n == ' ') return Kind::kNone;
  const unsigned g = cell_font(cv, row, col);
  Kind k = analysed_kind(cv, g, n);
  // The cell is not blank: it is untied unless the ties list names it.
  if (k == Kind::kOperator && cv.tables.ties_count != 0 &&
      tie_listed(cv, g, n)) {
    k = Kind::kNone;
  }
  return k;
}

}  // namespace

bool is_untied(const Converter &cv, int row, int column) {
  if (cell_blank(cv, row, column)) return false;
  return !tie_listed(cv, cell_font(cv, row, column),
                     cell_char(cv, row, column));
}

Kind kind_at(const Converter &cv, int row, int col, int end) {
  if (col > end || cell_blank(cv, row, col)) return Kind::kNone;
  const unsigned g = cell_font(cv, row, col);
  const bool text = pattern_flags_of(cv, g) & kTFlag;
  const std::uint8_t *kinds = kinds_of(cv, g);
  Kind k = text ? Kind::kLetter : Kind::kOperator;
  if (text && kinds) k = kind_of_byte(kinds[cell_char(cv, row, col)]);
  if (k == Kind::kOperator && !is_untied(cv, row, col)) k = Kind::kNone;
  return k;
}

Kind following_kind(const Converter &cv, int row, int col) {
  return kind_following(cv, row, col);
}

namespace {

/// One call of word analysis: the word starting with `ch` (pattern `font`)
/// at (`row`, `col`), looked at up to column `end`, step by step.
struct WordAnalysis {
  Converter &cv;
  const int row;
  const int col;
  const int end;
  const unsigned ch;
  const unsigned font;
  std::int16_t &word_end;
  Joining join;
  /// The list entries of the letter matter only for words of one or two
  /// letters: they are looked up when one of those steps needs them.
  const WordGroup *name = nullptr;
  const WordGroup *shortw = nullptr;
  bool lowered = false;
  unsigned c1 = 0;  ///< the second character (0 past `end`)
  unsigned c2 = 0;  ///< the third character (0 past `end`)

  void look_up_names() {
    name = name_group(cv, font, ch);
    if (!name && is_upper(ch) && has_name_list(cv, font)) {
      name = name_group(cv, font, to_lower(ch));
      lowered = true;
    }
    shortw = short_word_group(cv, ch);
  }

  /// The word ends after its first letter, followed by a cell of kind `k1`.
  RunState one_letter_word(Kind k1) {
    if (k1 == Kind::kExclamation) {
      word_end = col + 1;
      return finish(cv, row, join.font, RunState::kTextWord);
    }
    Kind s = k1;
    bool one_letter = false;
    if (has_letter(name) && k1 != Kind::kOther && k1 != Kind::kOpen) {
      if (kEarlierLevel || k1 != Kind::kComma) {
        one_letter = true;
      } else {
        // A name followed by a comma: look past the comma (and an ellipsis).
        s = kind_at(cv, row, col + 2, end);
        if (s == Kind::kNone) {
          one_letter = true;
        } else if (s == Kind::kPeriod &&
                   kind_at(cv, row, col + 3, end) == Kind::kPeriod &&
                   kind_at(cv, row, col + 4, end) == Kind::kPeriod) {
          s = kind_at(cv, row, col + 5, end);
          if (s == Kind::kPeriod || s == Kind::kNone) one_letter = true;
        }
      }
    }
    if (!one_letter) {
      if (s == Kind::kClose) {
        one_letter = true;
      } else if (s == Kind::kPeriod &&
                 period_ends_word(cv, row, col + 1, end)) {
        one_letter = true;
      }
    }
    if (!one_letter) {
      if (has_letter(shortw) && s != Kind::kOther && s != Kind::kOpen) {
        word_end = col;
        cv.fonts.name_pending = true;
        return finish(cv, row, join.font, RunState::kMath);
      }
      if (s != Kind::kPeriod)
        return finish(cv, row, join.font, RunState::kMath);
      const Kind k = table_kind(cv, row, col + 2);
      cv.comp.period_follows = true;
      return finish(cv, row, join.font,
                    k == Kind::kLetter ? RunState::kText : RunState::kMath);
    }
    RunState state = RunState::kOneLetterWord;
    word_end = col;
    if (s == Kind::kClose) {
      cv.comp.paren_follows = true;
      state = RunState::kUndecided;
    }
    if (join.font_change) state = RunState::kUndecided;
    return finish(cv, row, join.font, state);
  }

  /// The word ends after its second letter, followed by a cell of kind `k2`.
  RunState two_letter_word(Kind k2) {
    if (k2 == Kind::kExclamation) {
      word_end = col + 2;
      return finish(cv, row, join.font, RunState::kTextWord);
    }
    if (join.word_joined) {
      word_end = col + 1;
      return finish(cv, row, join.font, RunState::kTextWord);
    }
    bool two_letter =
        has_pair(name, c1) || (lowered && has_pair(name, to_lower(c1)));
    if (!two_letter && k2 == Kind::kPeriod &&
        period_ends_word(cv, row, col + 2, end)) {
      two_letter = true;
    }
    if (two_letter) {
      word_end = col + 1;
      return finish(
          cv, row, join.font,
          join.font_change ? RunState::kUndecided : RunState::kTextWord);
    }
    if (has_pair(shortw, c1)) {
      word_end = col + 1;
      cv.fonts.name_pending = true;
      return finish(cv, row, join.font, RunState::kMath);
    }
    if (k2 != Kind::kPeriod) {
      word_end = col + 1;
      return finish(cv, row, join.font, RunState::kMath);
    }
    const Kind k = table_kind(cv, row, col + 3);
    word_end = col + 2;
    return finish(cv, row, join.font,
                  k == Kind::kLetter ? RunState::kText : RunState::kMath);
  }

  /// A word of three letters or more: its letters up to kWordScanLimit, and
  /// whether the long-word list names it.
  RunState longer_word() {
    RunState state = RunState::kTextWord;
    char word[kWordScanLimit + 1];
    int len = 0;
    word[len++] = static_cast<char>(ch);
    word[len++] = static_cast<char>(cell_char(cv, row, col + 1));
    word[len++] = static_cast<char>(cell_char(cv, row, col + 2));
    bool word_open = true;
    int j = 4;
    if (!join.word_joined) {
      Kind kind = Kind::kLetter;
      j = 3;
      do {
        const int c_col = col + j;
        const unsigned c = cell_char(cv, row, c_col);
        const unsigned g = cell_font(cv, row, c_col);
        if (!kEarlierLevel && g != 0) {
          const bool g_joins = joins_words(cv, g);
          if (join.joining) {
            join.font = g;
            join.joining = g_joins;
            join.word_joined = true;
          }
          if (g_joins) join.word_joined = true;
          if (join.word_joined) break;
        }
        const std::uint8_t *kinds = kinds_of(cv, g);
        // At the earlier level a cell of another pattern ends the word
        // outright.
        if (c == 0 || c == ' ' || !kinds || (kEarlierLevel && g != join.font)) {
          kind = Kind::kNone;
        } else {
          kind = kind_of_byte(kinds[c]);
          if (kind == Kind::kOpen) state = RunState::kMath;
        }
        if (word_open && kind == Kind::kLetter && g == join.font &&
            len < kWordScanLimit) {
          word[len++] = static_cast<char>(c);
        } else {
          word_open = false;
        }
        ++j;
      } while (j < kWordScanLimit && kind == Kind::kLetter);
    }
    word[len] = '\0';
    if (!join.word_joined &&
        long_word_listed(cv, long_word_bucket(ch, c1, c2), word))
      state = RunState::kMath;
    if (state == RunState::kMath) cv.fonts.name_pending = true;
    word_end = static_cast<std::int16_t>(col + j - 2);
    return finish(cv, row, join.font, state);
  }
};

}  // namespace

RunState analyse_word(Converter &cv, int row, int col, int end, unsigned ch,
                      unsigned font) {
  cv.fonts.name_pending = false;
  cv.comp.period_follows = false;
  cv.comp.paren_follows = false;

  // A line joined to the next (a divided word) is text up to its last column.
  if (cv.doc.line_join && static_cast<std::uint16_t>(cv.doc.row_length - 2) >=
                              static_cast<std::uint16_t>(col)) {
    return RunState::kText;
  }
  WordAnalysis w{cv,
                 row,
                 col,
                 end,
                 ch,
                 font,
                 cv.comp.word_end_column,
                 Joining{font, joins_words(cv, font)}};
  Joining &join = w.join;
  std::int16_t &word_end = w.word_end;

  // One letter.
  if (col < end) {
    w.c1 = cell_char(cv, row, col + 1);
    join.see(cv, cell_font(cv, row, col + 1));
  }
  const Kind k1 = kind_following(cv, row, col + 1);
  if (k1 != Kind::kLetter || join.font_change) w.look_up_names();
  if (k1 == Kind::kOperator) {
    if (has_letter(w.shortw)) {
      word_end = col;
      if (!kEarlierLevel) cv.fonts.name_pending = true;
    }
    return finish(cv, row, join.font, RunState::kMath);
  }
  if (!(k1 == Kind::kLetter && !join.font_change)) return w.one_letter_word(k1);

  // Two letters.
  if (col + 1 < end) {
    w.c2 = cell_char(cv, row, col + 2);
    join.see(cv, cell_font(cv, row, col + 2));
  }
  const Kind k2 = kind_following(cv, row, col + 2);
  if (k2 != Kind::kLetter || join.font_change) w.look_up_names();
  if (k2 == Kind::kOperator) {
    if (!join.word_joined && has_pair(w.shortw, w.c1)) {
      word_end = col + 1;
      if (!kEarlierLevel) cv.fonts.name_pending = true;
    }
    return finish(cv, row, join.font, RunState::kMath);
  }
  if (!(k2 == Kind::kLetter && !join.font_change)) return w.two_letter_word(k2);
  return w.longer_word();
}

}  // namespace quorvel
