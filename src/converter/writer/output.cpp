#include "converter/writer/output.h"

#include <cstdio>
#include <cstring>

#include "converter/converter.h"

namespace quorvel {

bool is_ascii_letter(std::uint16_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

namespace {

// Advances the control-word state machine for `c`.  Returns true when a space
// must be written before `c` (a letter right after a string that ended inside
// a control word).
bool advance_escape_state(Output& out, std::uint16_t c, std::uint16_t es) {
  std::uint16_t& state = out.escape_state;
  if (c == '\\') {
    state = 1;
    return false;
  }
  const bool letter = is_ascii_letter(c);
  switch (state) {
    case 1:
    case 5:
      if (letter) return out.string_just_ended != 0;
      state = (c == es) ? 2 : 0;
      break;
    case 2:
      if (c == '|') {
        state = 3;
      } else if (!letter) {
        state = 0;
      }
      break;
    case 3:
      state = (c == es) ? 4 : 0;
      break;
    case 4:
      if (c == '|') {
        state = 5;
      } else if (!letter) {
        state = 0;
      }
      break;
    default:
      state = 0;
      break;
  }
  return false;
}

// Reports the first failing write; nothing is written after it.
void write_failed(Converter& cv) {
  cv.out.output_failed = 1;
  std::fprintf(cv.messages, "%s %s\n", "*** ERROR ***", "Disk full.");
}

// Runs up to this length are searched and copied by a loop of our own.
constexpr std::size_t kShortRun = 16;

// The last backslash of the bytes, or nullptr.
const void* last_backslash(const unsigned char* p, std::size_t n) {
  if (n > kShortRun) return memrchr(p, '\\', n);
  // Most runs are a few bytes long: a loop costs less than a call.
  for (std::size_t k = n; k > 0; --k) {
    if (p[k - 1] == '\\') return p + k - 1;
  }
  return nullptr;
}

// Moves the control-word state over bytes none of which can get a space
// first; `last` is their last backslash, or nullptr when they hold none.
// Outside a control word only a backslash changes the state, so the walk
// starts after the last backslash when there is one.
void advance_from(Output& out, const unsigned char* p, std::size_t n,
                  const void* last, std::uint16_t es) {
  if (last != nullptr) {
    const auto* from = static_cast<const unsigned char*>(last);
    out.escape_state = 1;
    n -= static_cast<std::size_t>(from + 1 - p);
    p = from + 1;
  }
  for (; n > 0 && out.escape_state != 0; ++p, --n) {
    advance_escape_state(out, *p, es);
  }
}

// Puts the bytes into the output file's buffer as putc_unlocked would one by
// one: copied whole when the buffer has room for all of them (putc would not
// have called the system either), else byte by byte, so that a failing write
// shows at the byte that found the buffer full.
void put_bytes(Converter& cv, const unsigned char* p, std::size_t n) {
  std::FILE* file = cv.output;
#if defined(__GLIBC__)
  if (static_cast<std::size_t>(file->_IO_write_end - file->_IO_write_ptr) >=
      n) {
    if (n > kShortRun) {
      std::memcpy(file->_IO_write_ptr, p, n);
    } else {
      char* to = file->_IO_write_ptr;
      for (std::size_t k = 0; k < n; ++k) to[k] = static_cast<char>(p[k]);
    }
    file->_IO_write_ptr += n;
    return;
  }
#endif
  for (std::size_t k = 0; k < n; ++k) {
    if (putc_unlocked(p[k], file) == EOF) {
      write_failed(cv);
      return;
    }
  }
}

}  // namespace

void emit_char(Converter& cv, std::uint16_t c) {
  Output& out = cv.out;
  // Outside a control word only a backslash changes the state: most bytes
  // leave it at 0 without a look at the table.
  if ((out.escape_state != 0 || c == '\\') &&
      advance_escape_state(out, c, cv.tables.es_character)) {
    emit_char(cv, ' ');
  }
  out.string_just_ended = 0;
  if (out.output_failed || cv.output == nullptr) return;
  // The byte goes into the file's own buffer; stdio writes the buffer out
  // when it is full, and a failure shows at the byte that found it full.
  if (putc_unlocked(static_cast<unsigned char>(c), cv.output) == EOF) {
    write_failed(cv);
  }
}

void emit_chars(Converter& cv, const char* bytes, std::size_t n,
                bool any_backslash) {
  if (n == 0) return;
  Output& out = cv.out;
  std::size_t k = 0;
  if (out.escape_state != 0 || *bytes == '\\') {
    // The first byte may need a space first (a letter after a string that
    // ended in a control word); the bytes after it never do.
    emit_char(cv, static_cast<unsigned char>(*bytes));
    k = 1;
  } else {
    out.string_just_ended = 0;
  }
  const auto* rest = reinterpret_cast<const unsigned char*>(bytes + k);
  if (n > k) {
    advance_from(out, rest, n - k,
                 any_backslash ? last_backslash(rest, n - k) : nullptr,
                 cv.tables.es_character);
  }
  if (!out.output_failed && cv.output != nullptr) {
    put_bytes(cv, rest, n - k);
  }
}

void emit_spaces(Converter& cv, std::size_t n) {
  static constexpr char kSpaces[] = "                                ";
  constexpr std::size_t kChunk = sizeof kSpaces - 1;
  for (; n > kChunk; n -= kChunk) emit_chars(cv, kSpaces, kChunk);
  emit_chars(cv, kSpaces, n);
}

bool close_output(Converter& cv) {
  std::FILE* file = cv.output;
  cv.output = nullptr;
  if (file != nullptr) {
    // Bytes still in the buffer are written by the flush; a full disk may
    // show only there, or only when the file is closed.
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if ((!flushed || !closed) && !cv.out.output_failed) write_failed(cv);
  }
  return cv.out.output_failed == 0;
}

void emit_string(Converter& cv, const char* s) {
  emit_chars(cv, s, std::strlen(s));
  cv.out.string_just_ended = 1;
}

}  // namespace quorvel
