#pragma once

namespace vq {

struct Vq;

/// Writes the processor's whole state to the error file.
void DUMP(Vq& vq);

}  // namespace vq
