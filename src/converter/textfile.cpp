#include "converter/textfile.h"

#include <cstring>

namespace quorvel {

// The converter has one thread: the unlocked reads spare a lock per byte.
int read_text_char(std::FILE* file) {
  int c = getc_unlocked(file);
  if (c != '\r') return c;
  int next = getc_unlocked(file);
  if (next == '\n') return '\n';
  if (next != EOF) std::ungetc(next, file);
  return '\r';
}

int read_text_line(std::FILE* file, char* buffer, int size) {
  if (size <= 1) return 0;
  int n = 0;
  while (n < size - 1) {
    int c = read_text_char(file);
    if (c == EOF) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  // Like fgets, a read that finds nothing leaves the buffer as it was.
  if (n > 0) buffer[n] = '\0';
  return n;
}

namespace {

// Reads the next block when every held byte was handed out.  False at the
// end of the file (or on a read error, which ends the reading the same way).
bool fill(TextReader& r) {
  if (r.pos < r.end) return true;
  r.pos = 0;
  r.end = std::fread(r.block, 1, kTextBlockSize, r.file);
  return r.end > 0;
}

// read_text_char over the block.
int next_char(TextReader& r) {
  if (!fill(r)) return EOF;
  const int c = r.block[r.pos++];
  if (c != '\r') return c;
  if (fill(r) && r.block[r.pos] == '\n') {
    ++r.pos;
    return '\n';
  }
  return '\r';
}

}  // namespace

void reset(TextReader& reader) {
  reader.file = nullptr;
  reader.pos = reader.end = 0;
}

int read_text_line(TextReader& r, std::FILE* file, char* buffer, int size) {
  if (size <= 1) return 0;
  if (r.file != file) {
    reset(r);
    r.file = file;
  }
  // Runs without CR or LF are copied whole; a CR goes through next_char,
  // which looks at the byte after it (in the next block if need be).
  std::size_t n = 0;
  const std::size_t limit = static_cast<std::size_t>(size) - 1;
  while (n < limit && fill(r)) {
    const unsigned char* p = r.block + r.pos;
    std::size_t take = r.end - r.pos;
    if (take > limit - n) take = limit - n;
    const void* nl = std::memchr(p, '\n', take);
    std::size_t run =
        nl ? static_cast<std::size_t>(static_cast<const unsigned char*>(nl) - p)
           : take;
    const void* cr = std::memchr(p, '\r', run);
    if (cr != nullptr) {
      run = static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - p);
      std::memcpy(buffer + n, p, run);
      n += run;
      r.pos += run;
      const int c = next_char(r);
      buffer[n++] = static_cast<char>(c);
      if (c == '\n') break;
      continue;
    }
    std::memcpy(buffer + n, p, run);
    n += run;
    r.pos += run;
    if (nl != nullptr) {
      buffer[n++] = '\n';
      ++r.pos;
      break;
    }
  }
  // Like fgets, a read that finds nothing leaves the buffer as it was.
  if (n > 0) buffer[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace quorvel
