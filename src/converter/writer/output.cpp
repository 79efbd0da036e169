#include "converter/writer/output.h"

#include <cstdio>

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
  // One thread writes the file: the unlocked write spares a lock per byte.
  if (putc_unlocked(static_cast<unsigned char>(c), cv.output) == EOF) {
    out.output_failed = 1;
    std::fprintf(cv.messages, "%s %s\n", "*** ERROR ***", "Disk full.");
  }
}

void emit_string(Converter& cv, const char* s) {
  for (; *s != '\0'; ++s) emit_char(cv, static_cast<unsigned char>(*s));
  cv.out.string_just_ended = 1;
}

}  // namespace quorvel
