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

// Runs up to this length are written byte by byte.
constexpr std::size_t kShortWrite = 32;

// Writes the bytes to the output file unless a write already failed.  The
// bytes go into the file's own buffer (putc_unlocked and fwrite_unlocked only
// copy into it and call the system when it is full), so a failing write shows
// at the same byte as when every byte is handed over one by one: the one that
// finds the buffer full.
void write_bytes(Converter& cv, const char* bytes, std::size_t n) {
  Output& out = cv.out;
  if (out.output_failed || cv.output == nullptr) return;
  bool ok = true;
  if (n <= kShortWrite) {
    // A short run costs less byte by byte than through fwrite.
    for (std::size_t k = 0; k < n && ok; ++k) {
      ok = putc_unlocked(static_cast<unsigned char>(bytes[k]), cv.output) != EOF;
    }
  } else {
    ok = fwrite_unlocked(bytes, 1, n, cv.output) == n;
  }
  if (!ok) {
    out.output_failed = 1;
    std::fprintf(cv.messages, "%s %s\n", "*** ERROR ***", "Disk full.");
  }
}

// Moves the control-word state over bytes that follow the first byte of a
// string: none of them can get a space first, since the flag of a finished
// string is cleared by the byte before.  Outside a control word only a
// backslash changes the state, so the walk starts at the last backslash when
// there is one.
void advance_over(Output& out, const unsigned char* p, std::size_t n,
                  std::uint16_t es) {
  if (n == 0) return;
  const void* last = memrchr(p, '\\', n);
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
  const char byte = static_cast<char>(c);
  write_bytes(cv, &byte, 1);
}

void emit_chars(Converter& cv, const char* bytes, std::size_t n) {
  if (n == 0) return;
  // Only the first byte can follow the end of a string: the ones after it
  // never get a space first.
  emit_char(cv, static_cast<unsigned char>(*bytes));
  advance_over(cv.out, reinterpret_cast<const unsigned char*>(bytes + 1),
               n - 1, cv.tables.es_character);
  if (n > 1) write_bytes(cv, bytes + 1, n - 1);
}

void emit_string(Converter& cv, const char* s) {
  emit_chars(cv, s, std::strlen(s));
  cv.out.string_just_ended = 1;
}

}  // namespace quorvel
