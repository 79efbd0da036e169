#pragma once
// Carrying out a system directive once its call is complete.

namespace vq {

struct Vq;
struct Definition;

/// Runs the action of the system definition d, whose call is ending, with
/// the current argument table in place: the definition directives, the
/// control directives, and .MCNOTE., which reports its call as a NOTE.
void EXECUTE(Vq& vq, Definition* d);

}  // namespace vq
