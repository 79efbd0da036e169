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
  EscapeState& state = out.escape_state;
  if (c == '\\') {
    state = EscapeState::kControlWord;
    return false;
  }
  const bool letter = is_ascii_letter(c);
  switch (state) {
    case EscapeState::kControlWord:
    case EscapeState::kControlWordAgain:
      if (letter) return out.string_just_ended;
      state = (c == es) ? EscapeState::kEscaped : EscapeState::kOutside;
      break;
    case EscapeState::kEscaped:
      if (c == '|') {
        state = EscapeState::kFirstBar;
      } else if (!letter) {
        state = EscapeState::kOutside;
      }
      break;
    case EscapeState::kFirstBar:
      state = (c == es) ? EscapeState::kEscapedAgain : EscapeState::kOutside;
      break;
    case EscapeState::kEscapedAgain:
      if (c == '|') {
        state = EscapeState::kControlWordAgain;
      } else if (!letter) {
        state = EscapeState::kOutside;
      }
      break;
    case EscapeState::kOutside:
      break;
  }
  return false;
}

// Reports the first failing write; nothing is written after it.
void write_failed(Converter& cv) {
  cv.out.output_failed = true;
  std::fprintf(cv.messages, "%s %s\n", "*** ERROR ***", "Disk full.");
}

// Hands the gathered bytes to the file and flushes it.  False when the file
// did not take them all.
bool write_block(Converter& cv) {
  Output& out = cv.out;
  const std::size_t n = out.buffered;
  out.buffered = 0;
  if (n > 0 && std::fwrite(out.block.data(), 1, n, cv.output) != n) {
    return false;
  }
  return std::fflush(cv.output) == 0;
}

// Runs up to this length are searched and copied by a loop of our own.
constexpr std::size_t kShortRun = 16;

// The last backslash of the bytes, or nullptr.
const unsigned char* last_backslash(const unsigned char* p, std::size_t n) {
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
                  const unsigned char* last, std::uint16_t es) {
  if (last != nullptr) {
    out.escape_state = EscapeState::kControlWord;
    n -= static_cast<std::size_t>(last + 1 - p);
    p = last + 1;
  }
  for (; n > 0 && out.escape_state != EscapeState::kOutside; ++p, --n) {
    advance_escape_state(out, *p, es);
  }
}

// Puts one byte into the block; a full block is written out first, and a
// failure shows at the byte that found the block full.
void put_byte(Converter& cv, unsigned char c) {
  Output& out = cv.out;
  if (out.buffered == kOutputBlock && !write_block(cv)) {
    write_failed(cv);
    return;
  }
  out.block[out.buffered++] = c;
}

// Puts the bytes into the block as put_byte would one by one.
void put_bytes(Converter& cv, const unsigned char* p, std::size_t n) {
  Output& out = cv.out;
  while (n > 0) {
    if (out.buffered == kOutputBlock && !write_block(cv)) {
      write_failed(cv);
      return;
    }
    std::size_t room = kOutputBlock - out.buffered;
    if (room > n) room = n;
    unsigned char* to = out.block.data() + out.buffered;
    if (room > kShortRun) {
      std::memcpy(to, p, room);
    } else {
      // Most runs are a few bytes long: a loop costs less than a call.
      for (std::size_t k = 0; k < room; ++k) to[k] = p[k];
    }
    out.buffered += room;
    p += room;
    n -= room;
  }
}

}  // namespace

void emit_char(Converter& cv, std::uint16_t c) {
  Output& out = cv.out;
  // Outside a control word only a backslash changes the state: most bytes
  // leave it where it is without a look at the table.
  if ((out.escape_state != EscapeState::kOutside || c == '\\') &&
      advance_escape_state(out, c, cv.tables.es_character)) {
    emit_char(cv, ' ');
  }
  out.string_just_ended = false;
  if (out.output_failed || cv.output == nullptr) return;
  put_byte(cv, static_cast<unsigned char>(c));
}

void emit_chars(Converter& cv, const char* bytes, std::size_t n,
                Backslashes backslashes) {
  if (n == 0) return;
  Output& out = cv.out;
  std::size_t k = 0;
  if (out.escape_state != EscapeState::kOutside || *bytes == '\\') {
    // The first byte may need a space first (a letter after a string that
    // ended in a control word); the bytes after it never do.
    emit_char(cv, static_cast<unsigned char>(*bytes));
    k = 1;
  } else {
    out.string_just_ended = false;
  }
  const auto* rest = reinterpret_cast<const unsigned char*>(bytes + k);
  if (n > k) {
    advance_from(out, rest, n - k,
                 backslashes == Backslashes::kMaybe
                     ? last_backslash(rest, n - k)
                     : nullptr,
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

bool flush_output(Converter& cv) {
  if (cv.output != nullptr && !write_block(cv) && !cv.out.output_failed) {
    write_failed(cv);
  }
  return !cv.out.output_failed;
}

bool close_output(Converter& cv) {
  std::FILE* file = cv.output;
  if (file != nullptr) {
    // Bytes still gathered are written now; a full disk may show only here,
    // or only when the file is closed.
    const bool flushed = write_block(cv);
    cv.output = nullptr;
    const bool closed = std::fclose(file) == 0;
    if ((!flushed || !closed) && !cv.out.output_failed) write_failed(cv);
  }
  return !cv.out.output_failed;
}

void emit_string(Converter& cv, const char* s) {
  emit_chars(cv, s, std::strlen(s));
  cv.out.string_just_ended = true;
}

}  // namespace quorvel
