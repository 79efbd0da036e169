#pragma once
// The control directives that switch definitions off and on, remove them,
// and set and check markers on the stack.  Each works on the argument of its
// call (entry 0 of the current argument table).

namespace vq {

struct Vq;

/// .MCOFF.: switches the definition of the keyword NAME off.
void SWITCHOFF(Vq& vq);

/// .MCON.: switches the switched-off definition of NAME on again.
void SWITCHON(Vq& vq);

/// .MCUND.: removes the current definition of NAME.
void UNDEFINE(Vq& vq);

/// .MCMARK.: leaves a marker with the argument's text on the stack.
void MARK(Vq& vq);

/// .MCCHK.: checks the innermost marker and unwinds the stack to it.
void CHECK(Vq& vq);

}  // namespace vq
