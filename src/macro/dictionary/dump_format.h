#pragma once
// The output forms the dump is built from: number lines, the printable form
// of a byte, and the area, text and item dumps.  All write to the error file.
// Addresses print as their low 16 bits in octal.

#include <cstdint>

namespace vq {

struct Vq;

/// Byte count up to which an area dump shows everything.
inline constexpr int kMaxAreaDump = 256;
/// Byte count from which a text dump is cut to kMaxTextDump bytes.
inline constexpr int kLongText = 256;
inline constexpr int kMaxTextDump = 255;

/// A 16-bit value as "0%o\t%d\n": octal with a leading 0, a tab, signed
/// decimal, a line end.
void dump_number(Vq& vq, int value);

/// The byte with its high bit cleared when that is printable (32..126),
/// otherwise '.'.
char printable_char(uint8_t byte);

/// "NULL" for no area.  Otherwise the address as "%06o/", a blank, n/2
/// 16-bit words (low byte first) each as "%06o ", the n bytes in printable
/// form and a line end; an area above 256 bytes (or negative) is announced
/// by "TOO LONG AREA:" and cut to 256.
void dump_area(Vq& vq, const void* p, int n);

/// The address and the count as "%06o/%06o/", then "EMPTY TEXT" for no
/// bytes, or the bytes as "%03o " each followed by their printable form; a
/// text of 256 bytes or more (or negative) is announced by "TOO LONG TEXT:"
/// and cut to 255.
void dump_text(Vq& vq, const uint8_t* p, int n);

/// A length-prefixed string as a text dump of its bytes; a byte of 0x80 or
/// more (a parameter reference of a compiled body) as its number line.
void dump_item(Vq& vq, const uint8_t* p);

}  // namespace vq
