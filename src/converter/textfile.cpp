#include "converter/textfile.h"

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

}  // namespace quorvel
