#pragma once
// The scanner's and the call machinery's state: the keyword found last, the
// current argument table, the purge mark, and the layouts of the frames that
// the scanner and the calls keep on the stack.

#include <cstdint>

#include "macro/base/mode.h"

namespace vq {

struct Definition;
struct SecondaryFrame;

/// The record behind a found keyword: a definition found in the keyword tree
/// (a primary keyword) or a secondary frame or skip record (a secondary
/// keyword).  At most one of the two is set; neither: nothing was found.
struct Found {
  Definition* def = nullptr;
  SecondaryFrame* sec = nullptr;

  bool none() const { return def == nullptr && sec == nullptr; }
  bool secondary() const { return sec != nullptr; }
};

/// Payload of a FOUND KEYWORDS frame: the record found and OUTPTR at that
/// moment, where the keyword's text begins in the output side of the buffer.
struct FoundFrame {
  Found record;
  uint8_t* pos = nullptr;
};

/// One entry of an argument table: the text bound to a parameter (into an
/// argument text, into a default value, or none with length 0).
struct ArgEntry {
  uint16_t length = 0;
  const uint8_t* text = nullptr;
};

/// An argument text frame on ACTUAL ARGUMENTS holds a 16-bit length and then
/// that many bytes; an argument table frame holds one ArgEntry per parameter.
inline constexpr unsigned kArgTextHeader = 2;

/// How many texts may be put back in front of the scanner, one inside the
/// other, before it passes a byte of input text again.
inline constexpr long kMaxRescans = 1000000;

/// Scanner and call state: found keyword, current argument table, purge mark.
struct Scanner {
  /// The record returned by the latest NEXTKEY (none after a scan that found
  /// nothing).  REPORT reads it to show the innermost construct.
  Found found;
  /// The current argument table (parameter-count entries), read by the
  /// directive actions while EXECUTE runs; none outside a call's end.
  ArgEntry* args = nullptr;
  /// Number of entries of the current argument table.
  int nargs = 0;
  /// The stack position down to which ENDCALL purges the current call's
  /// frames (a frame payload), or none.  Directives that leave a frame on the
  /// stack after the call purge down to it themselves and clear it.
  uint8_t* purge_mark = nullptr;

  // Text put back in front of the scanner (expansions, closer replacements)
  // is scanned again; a macro that names itself would be put back for ever.
  /// Input bytes between the end of the text put back and TEXTEND; -1: the
  /// scanner has passed input text since anything was put back.
  long pending_tail = -1;
  /// Texts put back since the scanner last passed a byte of input text.
  long rescans = 0;
  /// Texts that may be put back without a byte of input text passed in
  /// between; the next one is refused (BUF OVFL).  Tests lower it.
  long max_rescans = kMaxRescans;
  /// Texts the whole run may still put back, or -1 for no bound (the
  /// program's own setting).  A harness that runs many arbitrary texts sets
  /// it, so that a macro program that expands without end while it writes
  /// output at every step (which the program runs until stopped) ends after a
  /// bounded amount of work: the put-back that finds it spent is refused
  /// (BUF OVFL) and the run halts.
  long rescan_budget = -1;
  /// The scanner passes a run of bytes that can begin no keyword at once
  /// instead of one byte per step.  Tests turn this off to check that both
  /// ways give the same result.
  bool pass_plain_runs = true;
  /// Set when the budget ran out: PROCESS stops scanning and abandons what
  /// is open, as at the end of the text.
  bool halted = false;

  /// Counts the steps that pass text or change the text ahead of SCANPTR:
  /// bytes passed or dropped, keywords passed over, a closer replaced by a
  /// different text.  Unchanged between two moments, the scanner stands at
  /// the same place of the same text.
  unsigned long long progress = 0;
  /// The skip opener whose replacement did not fit last, and the progress
  /// count then.  Found again with the count unchanged, it would fail at the
  /// same place for ever: it is then passed as text.
  const Definition* stuck_opener = nullptr;
  unsigned long long stuck_progress = 0;
};

}  // namespace vq
