#pragma once
// Diagnostics: the twenty codes, REPORT, the message file that names them,
// and the small writers that other parts use for the error file.

#include <cstdint>
#include <string>
#include <vector>

namespace vq {

struct Vq;
struct Front;

/// Diagnostic codes.  The code is also the severity and the exit value.
enum class Diagnostic {
  kNote = 0,
  kNoKey = 1,
  kSysKey = 2,
  kNoSysKey = 3,
  kLongKey = 4,
  kEmptyKey = 5,
  kLongMark = 6,
  kLongName = 7,
  kEmptyName = 8,
  kNamelessArg = 9,
  kManyArgs = 10,
  kBadMcall = 11,
  kCheckErr = 12,
  kNotEnded = 13,
  kTreeOvfl = 14,
  kDefOvfl = 15,
  kBufOvfl = 16,
  kLongCall = 17,
  kStackOvfl = 18,
  kInternal = 19,
};

/// The number of a diagnostic code: its severity and exit value.
inline constexpr int code_of(Diagnostic d) { return static_cast<int>(d); }

/// Message table entries that are not code names.
enum MessageEntry {
  kMsgAtEof = 0,
  kMsgInContext = 1,
  kMsgLineNumber = 2,
  kMsgFile = 3,
  kMsgMarker = 4,
  kMsgKindMcall = 5,
  kMsgKindLit = 6,
  kMsgKindCom = 7,
  kMsgKindSet = 8,
  kMsgKindAlt = 9,
  kMsgFirstCode = 10,  ///< entry of code c is kMsgFirstCode + c
};

/// Reports a diagnostic: raises the exit value, writes the diagnostic line
/// to the error file, and, by the thresholds, the marker to the output file
/// and the dump to the error file.  Never fails.
void REPORT(Vq& vq, Diagnostic code);

/// The kind name of a mode byte: COM, LIT, SET, ALT or MCALL.
const char* kind_name(const Vq& vq, uint8_t mode);

/// Writes text and one blank to the error file.
void write_word(Vq& vq, const char* text);

/// Writes "<==<", the bytes [a, b), ">==>" to the error file (the bytes are
/// left out when a is not below b).
void write_range(Vq& vq, const uint8_t* a, const uint8_t* b);

/// Writes a length-prefixed string's bytes as a range.
void write_counted_range(Vq& vq, const uint8_t* counted);

/// Writes text and a line end to the error file.
void write_line(Vq& vq, const char* text);

}  // namespace vq
