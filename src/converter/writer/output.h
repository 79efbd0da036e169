#pragma once
// The output stream: every byte of the .TEX file goes through emit_char,
// which inserts a space between a control word that ended a string and a
// letter that follows it, and notices a failing write.

#include <cstddef>
#include <cstdint>

namespace quorvel {

struct Converter;

/// State of the output stream, kept for the whole run.
struct Output {
  /// Where the last characters stand with respect to a control word (0..5).
  std::uint16_t escape_state = 0;
  /// 1 when the last thing written was a whole string (emit_string).
  std::uint16_t string_just_ended = 0;
  /// 1 once a write failed; nothing is written from then on.
  std::uint16_t output_failed = 0;
};

/// True exactly for 'A'..'Z' and 'a'..'z'.
bool is_ascii_letter(std::uint16_t c);

/// Writes one byte to the output file (with a space first when a letter
/// follows a string ending in a control word).  Reports "Disk full." once.
void emit_char(Converter& cv, std::uint16_t c);

/// Writes `n` bytes exactly as `n` calls of emit_char would, in one write.
/// For runs of characters that the writer hands over one by one.  A caller
/// that knows the bytes hold no backslash passes `any_backslash` false, and
/// they are not searched for one.
void emit_chars(Converter& cv, const char* bytes, std::size_t n,
                bool any_backslash = true);

/// Writes `n` spaces as `n` calls of emit_char with a space would.
void emit_spaces(Converter& cv, std::size_t n);

/// Flushes and closes the output file.  A write that fails only now is
/// reported as any failed write ("Disk full.", once).  True when every byte
/// reached the file.
bool close_output(Converter& cv);

/// Writes a zero-terminated string byte by byte, then marks that a string
/// ended (also for an empty string).
void emit_string(Converter& cv, const char* s);

}  // namespace quorvel
