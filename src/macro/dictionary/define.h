#pragma once
// The definition directives: .MCDEF. and .MCDEFS. make macros, .MCLIT. and
// .MCCOM. make skips, .MCALT. renames the strings of the system directives.
// Each reads its arguments from the current argument table and reports its
// failures; processing always goes on.

#include <cstdint>

namespace vq {

struct Vq;
struct ArgEntry;

/// Makes a macro from CALL, EXT, BEG, DLM, END: splits the call pattern into
/// keyword and parameter names, compiles the body, enters the definition.
/// flags: 0 for .MCDEF., 0x10 (no rescanning) for .MCDEFS.
void DEFINE(Vq& vq, uint8_t flags);

/// Makes a skip from BEG, NEWBEG, END, NEWEND, PRIO and puts its record on
/// the active skip list.  flags: 0x04 for .MCLIT., 0 for .MCCOM.
void DEFSKIP(Vq& vq, uint8_t flags);

/// Replaces the system string OLD by NEW in every system definition.
void ALTER(Vq& vq);

/// The priority that a PRIO= text gives: leading white space skipped, then
/// hexadecimal digits of either case, at most one when the text is one byte
/// long and at most two otherwise; no digit gives 0.
uint8_t read_priority(const ArgEntry& prio);

}  // namespace vq
