#pragma once

#include <cstdint>

namespace quorvel {

/// How composition writes the run of cells it is gathering.
enum class RunState : std::uint8_t {
  kUndecided = 0,      ///< nothing decides yet between text and mathematics
  kText = 1,           ///< text
  kMath = 2,           ///< mathematics
  kOneLetterWord = 3,  ///< a one-letter word: text unless a script follows
  kTextWord = 5,       ///< a text word of two letters or more
  kTextThenText = 6,   ///< text, and the next word is text whatever it is
};

/// True for the states whose runs are written as text.
inline bool is_text_state(RunState s) {
  return s == RunState::kText || s == RunState::kOneLetterWord ||
         s == RunState::kTextWord || s == RunState::kTextThenText;
}

/// State that line composition and word analysis share across calls: how far
/// the last examined word reaches, what followed it, and where the last
/// script cut fell.  Per-call variables of a composition live on its stack.
struct Composition {
  /// Last column of the word examined last; composition skips the word
  /// analysis for letters up to here.  Reset by every composition call.
  std::int16_t word_end_column = 0;
  /// The one- or two-letter word was followed by a period (set by
  /// analyse_word; composition then keeps a mathematical word as text).
  std::uint16_t period_follows = 0;
  /// The one-letter word was followed directly by a closing parenthesis.
  std::uint16_t paren_follows = 0;
  /// Base row of the part of a script region right of a cut.
  std::uint16_t cut_row = 0;
  /// The part right of the cut has characters in more than one row.
  std::uint16_t cut_multi = 0;
  /// The cut fell on a blank column (or there was no cut to make).
  std::uint16_t cut_closed = 0;
};

}  // namespace quorvel
