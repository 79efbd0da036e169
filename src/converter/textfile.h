#pragma once
// The converter's text-mode file layer.  Files written on DOS machines end
// their lines with CR LF; reading turns each CR LF pair into one LF so that
// such files behave exactly as their LF twins.  Writing writes LF unchanged.

#include <cstdio>

namespace quorvel {

/// Reads one character like getc, with CR LF read as LF.  EOF at the end.
int read_text_char(std::FILE* file);

/// Reads one line like fgets: at most `size` - 1 bytes, up to and including
/// a newline, then a terminating zero.  Returns the number of bytes stored
/// (NUL bytes of the file included); 0 when no byte could be read, and then
/// the buffer is left as it was.
int read_text_line(std::FILE* file, char* buffer, int size);

}  // namespace quorvel
