#pragma once
// Secondary keyword records and the two skip lists.  A skip record has the
// layout of a secondary frame of the scanner; the active skip list is kept in
// ascending priority and always ends with the static end record.

#include <cstddef>
#include <cstdint>

#include "macro/dictionary/records.h"

namespace vq {

struct Vq;

/// Flag bits of a secondary frame or skip record (besides its owner's flags).
inline constexpr uint8_t kSecondaryFlag =
    0x80;  ///< set in every secondary frame and skip record
inline constexpr uint8_t kCloserFlag = 0x40;  ///< the frame holds a closer

/// A secondary frame (payload of a frame on ACTIVE SECONDARY KEYWORDS) or a
/// skip record.  A set is a chain of them through link; the start-character
/// set and the empty-keyword count cover the record and everything after it.
struct SecondaryFrame {
  SecondaryFrame* link =
      nullptr;        ///< next frame or record of the set; null ends it
  uint8_t flags = 0;  ///< owner's flags | 0x80, plus 0x40 for a closer
  uint8_t count = 0;  ///< owner's parameter count (a skip: its priority)
  Definition* owner = nullptr;  ///< the definition the frame belongs to
  uint8_t starts[32] =
      {};  ///< bit b%8 of byte b/8: some keyword of the set begins with b
  uint16_t empties = 0;  ///< number of empty keywords in the set
  const uint8_t* keyword =
      nullptr;  ///< length-prefixed: delimiter, closer or skip keyword
};

/// A skip record is a secondary frame kept on a skip list.
using SkipRecord = SecondaryFrame;

/// Start-character set operations.
inline bool has_start(const SecondaryFrame* f, uint8_t c) {
  return (f->starts[c / 8] >> (c % 8)) & 1;
}
inline void add_start(SecondaryFrame* f, uint8_t c) {
  f->starts[c / 8] = static_cast<uint8_t>(f->starts[c / 8] | (1u << (c % 8)));
}
inline void drop_start(SecondaryFrame* f, uint8_t c) {
  f->starts[c / 8] = static_cast<uint8_t>(f->starts[c / 8] & ~(1u << (c % 8)));
}

/// Puts r into the active skip list before the first record of its priority
/// or higher, and adds the first byte of its keyword to the start-character
/// sets of the records before it; r takes its successor's set plus that byte.
void SKIPINSERT(Vq& vq, SkipRecord* r);

/// Takes r out of the list whose head is *head (the active or the switched-off
/// list); the first byte of r's keyword leaves the sets of the records before
/// it unless a record's own keyword or a later one still begins with it.
/// A record not in the list changes nothing.
void SKIPUNLINK(SkipRecord* r, SkipRecord** head);

/// The first record of a list whose keyword equals the n bytes at text exactly,
/// or null.
SkipRecord* find_skip_record(SkipRecord* head, const uint8_t* text, size_t n);

}  // namespace vq
