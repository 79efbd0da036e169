#pragma once
// The output stream: every byte of the .TEX file goes through emit_char,
// which inserts a space between a control word that ended a string and a
// letter that follows it, and notices a failing write.  The bytes gather in
// the stream's own buffer and reach the file in blocks, each written with
// fwrite and flushed, so that a failing write shows at the byte that found
// the buffer full, as it would with the C library's own buffering.

#include <cstddef>
#include <cstdint>

#include "converter/writer_state.h"

namespace quorvel {

struct Converter;

/// True exactly for 'A'..'Z' and 'a'..'z'.
bool is_ascii_letter(std::uint16_t c);

/// Writes one byte to the output file (with a space first when a letter
/// follows a string ending in a control word).  Reports "Disk full." once.
void emit_char(Converter& cv, std::uint16_t c);

/// Whether a run of bytes handed to emit_chars may hold a backslash.
enum class Backslashes { kMaybe, kNone };

/// Writes `n` bytes exactly as `n` calls of emit_char would.  For runs of
/// characters that the writer hands over one by one.  A caller that knows
/// the bytes hold no backslash passes Backslashes::kNone, and they are not
/// searched for one.
void emit_chars(Converter& cv, const char* bytes, std::size_t n,
                Backslashes backslashes = Backslashes::kMaybe);

/// Writes `n` spaces as `n` calls of emit_char with a space would.
void emit_spaces(Converter& cv, std::size_t n);

/// Hands every byte gathered so far to the output file and flushes it.  A
/// failure is reported as any failed write ("Disk full.", once).  True when
/// nothing has failed.
bool flush_output(Converter& cv);

/// Flushes and closes the output file.  A write that fails only now is
/// reported as any failed write ("Disk full.", once).  True when every byte
/// reached the file.
bool close_output(Converter& cv);

/// Writes a zero-terminated string byte by byte, then marks that a string
/// ended (also for an empty string).
void emit_string(Converter& cv, const char* s);

}  // namespace quorvel
