/*
 * Formats the dump's lines on the error file: 16-bit number lines, areas as octal words with their
 * printable bytes, texts as octal bytes with their printable bytes, and length-prefixed items.
 * dump_area and dump_text print the address prefix, announce and cut an overlong input, then build
 * the rest of the line in a string and write it with one vq_write.
 */
#include "macro/dictionary/dump_format.h"

#include <cstdint>
#include <string>

#include "macro/base/report.h"
#include "macro/vq.h"

namespace vq {

namespace {

// Keeps the low 16 bits, so 0x12345 prints through %06o as 021505.
unsigned dump_address(const void* p) {
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) & 0xFFFFu);
}

// Appends the bytes as their printable characters.
void append_printable(std::string& line, const uint8_t* p, int n) {
  for (int i = 0; i < n; ++i) line += printable_char(p[i]);
}

// Appends value in octal, padded with zeros to width digits, and a space.
// The dump writes thousands of these; formatting them by hand keeps a dump
// at every report affordable.
void append_octal(std::string& line, unsigned value, int width) {
  char digits[12];
  int k = 0;
  // The do-while gives at least one digit, so 0 yields "0"; digits are produced lowest first,
  // padded, then appended in reverse, so 5 at width 3 gives "005 ".
  do {
    digits[k++] = static_cast<char>('0' + (value & 7u));
    value >>= 3;
  } while (value != 0);
  while (k < width) digits[k++] = '0';
  while (k > 0) line += digits[--k];
  line += ' ';
}

}  // namespace

void dump_number(Vq& vq, int value) {
  // 65535 prints as 0177777 and -1; 200 as 0310 and 200.
  const auto bits = static_cast<uint16_t>(value);
  vq_printf(vq.front.error_file, "0%o\t%d\n", static_cast<unsigned>(bits),
            static_cast<int>(static_cast<int16_t>(bits)));
}

char printable_char(uint8_t byte) {
  // Clearing the high bit first makes 0xC1 print as 'A'.
  const int low = byte & 0x7F;
  return low >= 32 && low <= 126 ? static_cast<char>(low) : '.';
}

void dump_area(Vq& vq, const void* p, int n) {
  VqFile& err = vq.front.error_file;
  if (p == nullptr) {
    write_line(vq, "NULL");
    return;
  }
  if (n > kMaxAreaDump || n < 0) {
    write_line(vq, "TOO LONG AREA:");
    n = kMaxAreaDump;
  }
  const auto* bytes = static_cast<const uint8_t*>(p);
  vq_printf(err, "%06o/ ", dump_address(p));
  std::string line;
  line.reserve(static_cast<std::size_t>(n) * 4 + 2);
  // With an odd n the last byte forms no word but still appears in the printable part, so n of 3
  // gives one word and three characters.
  for (int i = 0; i + 1 < n; i += 2) {
    append_octal(line, static_cast<unsigned>(bytes[i] | bytes[i + 1] << 8), 6);
  }
  append_printable(line, bytes, n);
  line += '\n';
  vq_write(err, line.data(), line.size());
}

void dump_text(Vq& vq, const uint8_t* p, int n) {
  VqFile& err = vq.front.error_file;
  vq_printf(err, "%06o/%06o/", dump_address(p),
            static_cast<unsigned>(static_cast<uint16_t>(n)));
  if (n == 0) {
    write_line(vq, "EMPTY TEXT");
    return;
  }
  if (n >= kLongText || n < 0) {
    write_line(vq, "TOO LONG TEXT:");
    n = kMaxTextDump;
  }
  std::string line;
  line.reserve(static_cast<std::size_t>(n) * 5 + 1);
  for (int i = 0; i < n; ++i) append_octal(line, p[i], 3);
  append_printable(line, p, n);
  line += '\n';
  vq_write(err, line.data(), line.size());
}

void dump_item(Vq& vq, const uint8_t* p) {
  if (p == nullptr) {
    write_line(vq, "NULL");
  } else if (p[0] >= 0x80) {
    dump_number(vq, p[0]);
  } else {
    dump_text(vq, p + 1, p[0]);
  }
}

}  // namespace vq
