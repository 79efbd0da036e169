#pragma once
// The writer's state that lasts from one call to the next for the whole run:
// the output stream, font switching and composition.  The writer's routines
// live in writer/; the state is here so that the program's state object can
// hold it without depending on them.

#include <array>
#include <cstddef>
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
  bool period_follows = false;
  /// The one-letter word was followed directly by a closing parenthesis.
  bool paren_follows = false;
  /// Base row of the part of a script region right of a cut.
  std::uint16_t cut_row = 0;
  /// The part right of the cut has characters in more than one row.
  bool cut_multi = false;
  /// The cut fell on a blank column (or there was no cut to make).
  bool cut_closed = false;
};

/// Font switching state of the writer, kept for the whole run.
struct FontState {
  /// The font pattern whose begin string was written last.
  std::uint16_t current_font = 0;
  /// Column of the last cell written (or accounted for by spaces) in the row
  /// being composed.
  std::int16_t last_written_column = 0;
  /// The word just examined is a name to be wrapped in the ON strings; set by
  /// word analysis, cleared by write_cells when the wrapping is closed.
  bool name_pending = false;
  /// Composition is deciding the state of a word: a pending name is not
  /// wrapped in the ON strings meanwhile.
  bool on_held = false;
};

/// Where the last characters stand with respect to a TeX control word.
enum class EscapeState : std::uint8_t {
  kOutside,          ///< not in a control word
  kControlWord,      ///< after a backslash and any letters
  kEscaped,          ///< a control word, the ES character, any letters
  kFirstBar,         ///< ... then a vertical bar
  kEscapedAgain,     ///< ... then the ES character again and any letters
  kControlWordAgain  ///< ... then a second bar: behaves as kControlWord
};

/// Bytes gathered before they are handed to the file: the block size that
/// the C library's buffering would use on the usual file systems, so that a
/// full disk shows at the same byte.
inline constexpr std::size_t kOutputBlock = 4096;

/// State of the output stream, kept for the whole run.
struct Output {
  EscapeState escape_state = EscapeState::kOutside;
  /// True when the last thing written was a whole string (emit_string).
  bool string_just_ended = false;
  /// True once a write failed; nothing is written from then on.
  bool output_failed = false;
  /// Bytes in `block` not yet handed to the file.
  std::size_t buffered = 0;
  std::array<unsigned char, kOutputBlock> block;
};

}  // namespace quorvel
