#include <string>

#include "macro/engine/buffer.h"
#include "macro/vq.h"

namespace vq {

bool NEXTFILE(Vq& vq) {
  TextBuffer& b = vq.buf;
  vq_close(b.input);
  b.NLINE = 0;
  const int size = static_cast<int>(b.file_list.size());
  while (b.cursor >= 0 && b.cursor < size) {
    b.current_name = b.cursor;
    std::string::size_type comma = b.file_list.find(',', b.cursor);
    std::string name;
    if (comma == std::string::npos) {
      name = b.file_list.substr(b.cursor);
      b.cursor = size;
    } else {
      name = b.file_list.substr(b.cursor, comma - b.cursor);
      b.cursor = static_cast<int>(comma) + 1;
    }
    // A name that opens but cannot be read (a directory) is skipped as one
    // that does not open.
    if (vq_open_readable(b.input, name, vq.front.read_mode)) return true;
    vq_printf(vq.front.std_err, "%s: CAN'T OPEN %s\n", vq.front.program.c_str(),
              name.c_str());
  }
  return false;
}

int read_input_byte(Vq& vq) {
  TextBuffer& b = vq.buf;
  for (;;) {
    if (b.input.fp != nullptr) {
      int c = vq_getc(b.input);
      if (c != EOF) return c;
    }
    if (!NEXTFILE(vq)) return -1;
  }
}

int READLINE(Vq& vq, uint8_t* d, int n) {
  TextBuffer& b = vq.buf;
  if (b.EOTEXT) return 0;
  int stored = 0;
  bool at_end = false;
  // A line is read from the current file in one piece; at its end the next
  // file of the list goes on with the same line.
  while (stored < n) {
    if (b.input.fp != nullptr) {
      bool line_end = false;
      stored += static_cast<int>(vq_read_line(
          b.input, d + stored, static_cast<std::size_t>(n - stored), line_end));
      if (line_end) {
        ++b.NLINE;
        break;
      }
      if (stored >= n) break;
    }
    if (!NEXTFILE(vq)) {
      at_end = true;
      break;
    }
  }
  b.EOTEXT = at_end;
  return stored;
}

int fill_buffer(Vq& vq) {
  TextBuffer& b = vq.buf;
  long room = b.BUFEND - b.TEXTEND;
  if (room <= 0) return 0;
  int count = READLINE(vq, b.TEXTEND, static_cast<int>(room));
  b.TEXTEND += count;
  return count;
}

}  // namespace vq
