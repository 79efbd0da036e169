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
enum Diagnostic {
  NOTE = 0,
  NO_KEY = 1,
  SYS_KEY = 2,
  NO_SYS_KEY = 3,
  LONG_KEY = 4,
  EMPTY_KEY = 5,
  LONG_MARK = 6,
  LONG_NAME = 7,
  EMPTY_NAME = 8,
  NAMELESS_ARG = 9,
  MANY_ARGS = 10,
  BAD_MCALL = 11,
  CHECK_ERR = 12,
  NOT_ENDED = 13,
  TREE_OVFL = 14,
  DEF_OVFL = 15,
  BUF_OVFL = 16,
  LONG_CALL = 17,
  STACK_OVFL = 18,
  INTERNAL = 19,
};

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

/// The names under which the message file is looked for, in order: the -T
/// name (or VQ.MSG), then, without -T at the current level, the same name in
/// the program's directory.
std::vector<std::string> message_file_names(const Front& front);

/// Loads the message file named by -T (or VQ.MSG), falling back to the
/// program's directory when -T was not given.  False when no file could be
/// read; the built-in texts then stay.
bool load_messages(Vq& vq);

/// Reports a diagnostic: raises the exit value, writes the diagnostic line
/// to the error file, and, by the thresholds, the marker to the output file
/// and the dump to the error file.  Never fails.
void REPORT(Vq& vq, int code);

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
