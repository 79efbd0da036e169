#pragma once
// The converter's text-mode file layer.  Files written on DOS machines end
// their lines with CR LF; reading turns each CR LF pair into one LF so that
// such files behave exactly as their LF twins.  Writing writes LF unchanged.

#include <cstddef>
#include <cstdio>

namespace quorvel {

/// Reads one character like getc, with CR LF read as LF.  EOF at the end.
int read_text_char(std::FILE* file);

/// Reads one line like fgets: at most `size` - 1 bytes, up to and including
/// a newline, then a terminating zero.  Returns the number of bytes stored
/// (NUL bytes of the file included); 0 when no byte could be read, and then
/// the buffer is left as it was.
int read_text_line(std::FILE* file, char* buffer, int size);

/// Bytes read from the file at a time by a TextReader.
inline constexpr std::size_t kTextBlockSize = 64 * 1024;

/// Reads a long text file in big blocks instead of a call per byte.  The
/// reader holds bytes read ahead of the lines handed out, so one reader
/// serves one file from its current position on: `reset` it before it reads
/// another file.
struct TextReader {
  std::FILE* file = nullptr;  ///< the file the block came from
  std::size_t pos = 0;        ///< next unread byte of `block`
  std::size_t end = 0;        ///< bytes held in `block`
  unsigned char block[kTextBlockSize];
};

/// Forgets the bytes read ahead (also for a new file).
void reset(TextReader& reader);

/// read_text_line over `file` through `reader`: the same lines, the same
/// results.
int read_text_line(TextReader& reader, std::FILE* file, char* buffer, int size);

}  // namespace quorvel
