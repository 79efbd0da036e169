#pragma once
// The dump: VQ's whole working state written to the error file after a
// diagnostic at or above the dump threshold.  It changes nothing.

namespace vq {

struct Vq;

/// Writes the buffer regions, the five stack lists, the skip lists, the
/// keyword tree, the node pool, the system definitions, NLINE, EOTEXT and
/// MAXCALLLTH to the error file.
void DUMP(Vq& vq);

}  // namespace vq
