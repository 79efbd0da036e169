#pragma once
// Word analysis: whether the letters starting at a cell form a text word or
// mathematics, and how far the word reaches.

#include "converter/directives/tables.h"
#include "converter/writer_state.h"

namespace quorvel {

struct Converter;

/// Decides the composition state for the letter `ch` of font pattern `font`
/// at (`row`, `col`); `end` is the last column of the region being composed.
/// Returns kUndecided, kText, kMath, kOneLetterWord or kTextWord.  Sets
/// `word_end_column`, `name_pending`, `period_follows` and `paren_follows` for
/// composition.
RunState analyse_word(Converter &cv, int row, int col, int end, unsigned ch,
                      unsigned font);

/// True when the cell is not blank and its (font pattern, character) pair is
/// not in the ties list.
bool is_untied(const Converter &cv, int row, int column);

/// Kind of the cell at (`row`, `col`) for the look-ahead of word analysis:
/// Kind::kNone past `end`, for a blank cell, or for a tied operator.
Kind kind_at(const Converter &cv, int row, int col, int end);

/// Kind of a cell that follows a word: like kind_at without the end limit,
/// but honouring kinds N (and P) from a pattern without the t flag.
Kind following_kind(const Converter &cv, int row, int col);

}  // namespace quorvel
