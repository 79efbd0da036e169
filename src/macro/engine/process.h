#pragma once
// The main loop and the scanner: PROCESS runs over the input of one file
// list; NEXTKEY copies plain text to the output side of the buffer until a
// keyword starts at the scan position; DISPATCH hands the keyword to the call
// and skip machinery.

#include <cstdint>

#include "macro/engine/scanner.h"

namespace vq {

struct Vq;
struct Definition;
struct SecondaryFrame;

/// Processes the current input (a file list or one command line) to its end
/// and writes everything processed to the output file.
void PROCESS(Vq& vq);

/// Scans from SCANPTR to the first position where a keyword starts: the
/// longest secondary keyword of the set from s (none: no set), and, when
/// primaries is true, the longest active keyword of the tree, which wins only
/// when strictly longer.  Plain bytes on the way are copied to OUTPTR (or
/// dropped in comment mode).  Result (also left in the scanner's found
/// keyword): the record found, or none when no further text can be had.
Found NEXTKEY(Vq& vq, SecondaryFrame* s, bool primaries);

/// Acts on the found keyword: starts or ends a call or a skip region, or
/// records a delimiter of the call being collected.
void DISPATCH(Vq& vq);

/// Pushes a secondary frame for owner's keyword k onto ACTIVE SECONDARY
/// KEYWORDS, chained to chain (its start-character set and empty-keyword
/// count carried over).  bits: 0x80, or 0xC0 for a closer.  False after
/// STACK OVFL.
bool PUSHSEC(Vq& vq, SecondaryFrame* chain, uint8_t bits, Definition* owner,
             const uint8_t* k);

/// Pushes a FOUND KEYWORDS frame holding the found keyword and OUTPTR.
/// False after STACK OVFL.
bool PUSHFOUND(Vq& vq);

/// Reports NOT ENDED when anything is open and discards every open call,
/// skip, recorded keyword, argument and marker; the text already copied
/// stays where it is.
void ABORTALL(Vq& vq);

/// The current set of secondary keywords: the newest secondary frame, or none.
SecondaryFrame* current_set(const Vq& vq);

/// The mode frame on top of SCANNING MODES (its one byte), or none.
uint8_t* current_mode_frame(const Vq& vq);

/// The keyword of a found record as a length-prefixed string (none: none).
const uint8_t* found_keyword(const Found& f);

/// True when the length-prefixed keyword k matches the text at p: all its
/// bytes lie before TEXTEND and equal those at p.  An empty keyword matches
/// everywhere.
bool keyword_matches(const Vq& vq, const uint8_t* k, const uint8_t* p);

/// Copies n bytes from SCANPTR to OUTPTR, both advancing.
void copy_scanned(Vq& vq, int n);

/// Called before text is put back in front of SCANPTR to be scanned again.
/// Counts the texts put back since the scanner last passed input text;
/// false (after BUF OVFL) when that count passes its limit, so that a
/// macro that names itself cannot keep the run going for ever.
bool may_rescan(Vq& vq);

}  // namespace vq
