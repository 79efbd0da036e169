#pragma once
// The control directives that switch definitions off and on, remove them,
// and set and check markers on the stack.  Each works on the argument of its
// call (entry 0 of the current argument table).

#include <cstdint>

namespace vq {

struct Vq;
struct Definition;
struct Memory;

/// .MCOFF.: switches the current definition of the keyword NAME off; an older
/// definition of NAME becomes current.  A skip's record moves to the
/// switched-off skip list.
void SWITCHOFF(Vq& vq);

/// .MCON.: switches on the switched-off definition of NAME that sits in its
/// slot or directly above the current one; a skip's record goes back into the
/// active skip list in its priority place.
void SWITCHON(Vq& vq);

/// .MCUND.: removes the current definition of NAME for good; an older
/// definition of NAME becomes current.
void UNDEFINE(Vq& vq);

/// Frees the default values of d's parameters (not for a skip definition,
/// which has no parameter table).
void DROPDEFAULTS(Vq& vq, Definition* d);

/// .MCMARK.: leaves a marker holding the argument's text on the stack, directly
/// above whatever was open when the call began.
void MARK(Vq& vq);

/// .MCCHK.: reports CHECK ERR unless the innermost open construct is the marker
/// with the argument's text, then unwinds the stack down to the nearest such
/// marker (and that marker too), or to its base when there is none.
void CHECK(Vq& vq);

/// The frame directly below (older than) the frame whose payload is given,
/// whatever list either belongs to; none below the oldest frame.
const uint8_t* frame_below(const Memory& mem, const uint8_t* payload);

}  // namespace vq
